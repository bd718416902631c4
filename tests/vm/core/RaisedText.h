#pragma once

// What a body raised on a core, as text: the test fixtures' way to look at a
// script error without a script catching it.

#include <csetjmp>
#include <string>

#include "vm/core/ExceptionRecord.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"

namespace razuvez {

// The string form of the value the body raised (an error object's text), or
// "" when it returned.
template <typename Body>
std::string raisedText(VmCore* core, Body body)
{
    TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        body();
        frame.leave();
        return "";
    }
    ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    String* text = core->convertToString(record->value());
    return text ? StringUtf8View(text).c_str() : "(null)";
}

} // namespace razuvez
