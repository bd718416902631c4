#include "api/media/SoundChannelObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

SoundChannelObject::SoundChannelObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

SoundChannelObject::~SoundChannelObject() { TVgc::GC::clearRCSlot(&m_sound); }

razuvez::VmObject* SoundChannelObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        SoundChannelObject(table, classObject->prototype());
}

bool SoundChannelObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_sound);
    return false;
}

// The playing channel's sound source counts its buffers into extraMemory.
size_t SoundChannelObject::approximateSize() { return VmObject::approximateSize() + size_t(m_extraMemory); }

} // namespace coreplayer::api
