#include "vm/builtins/DictionaryObject.h"

#include "vm/abc/Traits.h"

namespace razuvez {

bool DictionaryObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    traceTable(this, gc);
    return false;
}

void DictionaryObject::traceTable(const VmObject* object, TVgc::GC* gc)
{
    const Traits* traits = object->traits();
    const uint32_t offset = traits->dynamicTableOffset();
    if (offset == 0 || !traits->hasOutOfLineDynamicTable())
        return;
    const void* const* table = reinterpret_cast<const void* const*>(reinterpret_cast<const char*>(object) + offset);
    gc->markReference(*table);
}

} // namespace razuvez
