#include "vm/exec/CompiledTry.h"

#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

CompiledTry::CompiledTry(CompiledFrame& frame, const AotHandlerRecord* handlers, Traits* const* types, int32_t count)
    : m_frame(frame), m_handlers(handlers), m_types(types), m_count(count)
{
    m_tryFrame.enter(frame.core());
}

int32_t CompiledTry::matchHandler()
{
    const int32_t handler =
        aotMatchCatchHandler(m_frame.env(), &m_tryFrame, m_position, m_count, m_handlers, m_types, &m_caught);
    // Until the handler code names its own positions, nothing it raises
    // comes back to this region's handlers.
    m_position = -1;
    return handler;
}

VmObject* CompiledTry::catchScope(int32_t handler)
{
    const AotHandlerRecord& record = m_handlers[handler];
    const AotCatchScopeDescriptor descriptor =
        AotCatchScopeDescriptor::make(uint32_t(record.nameIndex), uint32_t(record.typeIndex));
    Traits* traits = aotCatchScopeTraits(m_frame.env(), &descriptor);
    VmObject* scope = atomObject(aotNewCatchScope(m_frame.link(), traits));
    if (record.nameIndex != 0)
        scope->writeSlot(0, m_caught);
    return scope;
}

void CompiledTry::rethrow() { aotThrow(m_frame.link(), m_caught); }

} // namespace razuvez
