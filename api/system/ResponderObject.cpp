#include "api/system/ResponderObject.h"

#include <csetjmp>
#include <optional>

#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ResponderObject::ResponderObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate,
                                 PlayerCodeContext* context)
    : VmObject(dispatchTable, delegate)
{
    TVgc::GC::writeBarrier(gc(), this, &m_context, context);
}

ResponderObject::~ResponderObject()
{
    TVgc::GC::clearRCSlot(&m_result);
    TVgc::GC::clearRCSlot(&m_status);
}

razuvez::VmObject* ResponderObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::CodeContext* caller = classObject->core()->findCodeContext();
    PlayerCodeContext* context = caller ? PlayerCodeContext::from(caller) : nullptr;
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ResponderObject(table, classObject->prototype(), context);
}

bool ResponderObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_result);
    gc->markReference(m_status);
    gc->markReference(m_context);
    return false;
}

void ResponderObject::setFunctions(razuvez::VmObject* result, razuvez::VmObject* status)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_result, result);
    TVgc::GC::writeBarrierRC(gc(), this, &m_status, status);
}

SecurityContext* ResponderObject::securityContext() const
{
    return m_context ? m_context->securityContext() : nullptr;
}

bool ResponderObject::invokeResponderCallback(ResponderObject* responder, razuvez::VmObject* function,
                                              razuvez::Atom argument)
{
    if (!function)
        return false;
    auto* core = static_cast<PlayerVmCore*>(responder->core());
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        razuvez::Atom argv[2] = {razuvez::nullObjectAtom, argument};
        function->call(1, argv);
        frame.leave();
        return true;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    // As the responder's own code, so the report reaches its movie.
    std::optional<CodeContextScope> scope;
    if (responder->m_context)
        scope.emplace(core, responder->m_context);
    core->reportUncaughtError(record, responder->toplevel());
    return false;
}

} // namespace coreplayer::api
