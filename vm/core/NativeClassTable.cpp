#include "vm/core/NativeClassTable.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "vm/core/VmObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

NativeClassTable* NativeClassTable::create(TVgc::GC* gc, uint32_t count)
{
    void* memory = gc->allocateExtra(sizeof(NativeClassTable), size_t(count) * sizeof(VmObject*),
                                     TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace
                                         | TVgc::GC::Finalize);
    return new (memory) NativeClassTable(count);
}

NativeClassTable::~NativeClassTable()
{
    for (uint32_t id = 0; id < m_count; ++id)
        TVgc::GC::clearRCSlot(&slots()[id]);
}

bool NativeClassTable::gcTrace(TVgc::GC* gc, size_t)
{
    for (uint32_t id = 0; id < m_count; ++id)
        gc->markReference(slots()[id]);
    return false;
}

void NativeClassTable::checkId(uint32_t id) const
{
    if (id < m_count)
        return;
    std::fprintf(stderr, "Inconsistent builtin classes: class id %u beyond the table of %u\n", id, m_count);
    std::abort();
}

VmObject* NativeClassTable::classAt(uint32_t id) const
{
    checkId(id);
    return slots()[id];
}

VmObject* NativeClassTable::getOrCreateClass(uint32_t id)
{
    if (VmObject* classObject = classAt(id))
        return classObject;
    std::fprintf(stderr, "Inconsistent builtin classes: class id %u was never made\n", id);
    std::abort();
}

void NativeClassTable::setClass(uint32_t id, VmObject* classObject)
{
    checkId(id);
    if (!slots()[id])
        TVgc::GC::writeBarrierRC(collector(), this, &slots()[id], classObject);
}

} // namespace razuvez
