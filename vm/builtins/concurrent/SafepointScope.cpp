#include "vm/builtins/concurrent/SafepointScope.h"

#include "vm/builtins/Isolate.h"
#include "vm/core/VmCore.h"

namespace razuvez {

SafepointScope::SafepointScope(VmCore* core)
{
    Isolate* isolate = core->isolate();
    if (!isolate)
        return;
    m_aggregate.set(isolate->aggregate());
    // One group per core: a core's own threads never wait for each other.
    m_record.emplace(core->interruptWord(), reinterpret_cast<intptr_t>(core));
    m_aggregate->safepointManager().enter(&*m_record);
}

void SafepointScope::leave()
{
    if (!m_record)
        return;
    m_aggregate->safepointManager().leave(&*m_record);
    m_record.reset();
    m_aggregate.set(nullptr);
}

} // namespace razuvez
