/*
 * Ties a stream object to a running AMF3 call for one script function and clears all four pointers
 * however that function ends, so script that keeps the object finds null there and not a dead
 * stack object.
 */
#include "vm/builtins/bytes/ObjectStreamObject.h"

#include <csetjmp>

#include "vm/core/ExceptionRecord.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {

void ObjectStreamObject::bindInput(Amf3Session* session, DataInput* input)
{
    m_session = session;
    m_input = input;
}

void ObjectStreamObject::bindOutput(Amf3Session* session, DataOutput* output)
{
    m_session = session;
    m_output = output;
}

void ObjectStreamObject::unbind()
{
    m_session = nullptr;
    m_input = nullptr;
    m_output = nullptr;
    m_propertySink = nullptr;
}

Atom ObjectStreamObject::callWhileBound(Atom function, int32_t argc, Atom* argv)
{
    VmCore* core = this->core();
    TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        const Atom result = callAtom(toplevel(), function, argc, argv);
        frame.leave();
        unbind();
        return result;
    }
    // Read into a local first, because the raise comes only after the frame is left and the
    // binding dropped.
    ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    unbind();
    core->raiseException(record);
}

} // namespace razuvez
