/*
 * Opens a protected region by entering a TryFrame and, if the top call-stack entry has the frame's
 * environment, putting the region in that entry's extra slot. After a jump, matchHandler stores
 * the record and the caught value that rethrow and catchScope use, so it must run before them.
 * leave undoes both steps of the constructor.
 */
#include "vm/exec/CompiledTry.h"

#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledHandlerMatch.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

CompiledTry::CompiledTry(CompiledFrame& frame, const AotHandlerRecord* handlers, Traits* const* types, int32_t count)
    : m_frame(frame), m_handlers(handlers), m_types(types), m_count(count)
{
    m_tryFrame.enter(frame.core());
    CallStackEntry* top = frame.core()->callStackTop();
    // A top entry with another environment is not this frame's; its slot stays untouched and
    // m_entry stays null.
    if (top && top->env() == frame.env()) {
        m_entry = top;
        m_outerSlot = top->extra();
        claimSlot();
    }
}

void CompiledTry::claimSlot()
{
    if (m_entry)
        m_entry->setExtra(static_cast<CompiledHandlerRegion*>(this));
}

void CompiledTry::leave()
{
    m_tryFrame.leave();
    if (m_entry)
        m_entry->setExtra(m_outerSlot);
}

int32_t CompiledTry::matchHandler()
{
    m_record = m_frame.core()->currentException();
    const int32_t handler =
        aotMatchCatchHandler(m_frame.env(), &m_tryFrame, m_position, m_count, m_handlers, m_types, &m_caught);
    claimSlot();
    // Until the handler code names its own positions, nothing it raises
    // comes back to this region's handlers.
    m_position = -1;
    return handler;
}

// Changes no state, so it can be asked before any jump. For a range from 10 to 20, position 19
// matches and 20 does not.
bool CompiledTry::catches(const ExceptionRecord* record) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        if (compiledHandlerTakes(m_frame.core(), m_handlers[i], m_types[i], m_position, record))
            return true;
    }
    return false;
}

VmObject* CompiledTry::catchScope(int32_t handler)
{
    const AotHandlerRecord& record = m_handlers[handler];
    const AotCatchScopeDescriptor descriptor =
        AotCatchScopeDescriptor::make(uint32_t(record.nameIndex), uint32_t(record.typeIndex));
    Traits* traits = aotCatchScopeTraits(m_frame.env(), &descriptor);
    VmObject* scope = atomObject(aotNewCatchScope(m_frame.link(), traits));
    // Name index 0 means the handler has no variable, so there is no slot 0 to fill.
    if (record.nameIndex != 0)
        scope->writeSlot(0, m_caught);
    return scope;
}

void CompiledTry::rethrow() { m_frame.core()->raiseException(m_record); }

} // namespace razuvez
