#pragma once

// What the extension interface's functions share: the thread's current
// call, the checks each function makes first, and script work run so that
// nothing it raises reaches the extension.

#include <csetjmp>
#include <cstdint>

#include "api/external/ExtensionContextObject.h"
#include "api/external/ZREInterface.h"
#include "player/core/vm/CodeContextScope.h"
#include "vm/core/Atom.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

class InterfaceCall {
public:
    // The thread's current call; null outside one.
    static ExtensionContextObject* current();

    // The builtin class the value is an instance of (or of a subclass).
    static bool isInstanceOf(ExtensionContextObject* context, razuvez::Atom value, uint32_t classId);
    // The thrown value's errorID as uint32; false when it cannot be read.
    static bool errorIdOf(ExtensionContextObject* context, razuvez::Atom thrown, uint32_t& id);

    // Runs the body in the context's code context; false with the thrown
    // value when it raised.
    template <typename Body>
    static bool run(ExtensionContextObject* context, Body body, razuvez::Atom& thrown)
    {
        razuvez::VmCore* core = context->vmCore();
        CodeContextScope scope(core, context->interfaceCodeContext());
        razuvez::TryFrame frame;
        frame.enter(core);
        frame.setKind(razuvez::TryFrame::kCatchesAll);
        if (setjmp(frame.jmpbuf()) == 0) {
            body();
            frame.leave();
            return true;
        }
        thrown = core->currentException()->value();
        frame.resumeInCatch();
        frame.leave();
        return false;
    }
};

} // namespace coreplayer::api
