#pragma once

// Marks a ByteArray as held by a native API that must never see its bytes
// shared with another worker (the sound natives), for the length of one
// call: the array cannot become shareable meanwhile. A script error leaves
// a call by long jump, past every destructor, so the scope is a call that
// puts the mark back on that way out too. The mark is put back as it was,
// so that a scope inside an outer holder's keeps that holder's mark.

#include <csetjmp>

#include "vm/builtins/bytes/ByteArray.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"

namespace razuvez {

class ByteArrayInUseScope {
public:
    // ArgumentError 3735, before the body runs, for a shareable array.
    template <typename Body>
    static void run(ByteArray& array, Body body)
    {
        const bool wasInUse = array.isInUse();
        enter(array);
        VmCore* core = array.toplevel()->core();
        TryFrame frame;
        frame.enter(core);
        frame.setKind(TryFrame::kTransparent);
        if (setjmp(frame.jmpbuf()) == 0) {
            body();
            frame.leave();
            array.setInUse(wasInUse);
            return;
        }
        ExceptionRecord* raised = core->currentException();
        frame.resumeInCatch();
        array.setInUse(wasInUse);
        core->raiseException(raised);
    }

private:
    static void enter(ByteArray& array);
};

} // namespace razuvez
