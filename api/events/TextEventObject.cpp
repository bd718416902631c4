#include "api/events/TextEventObject.h"

#include <algorithm>

#include "api/events/EventInstances.h"
#include "vm/core/String.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

TextEventObject::~TextEventObject() { TVgc::GC::clearRCSlot(&text); }

bool TextEventObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventObject::gcTrace(gc, cursor);
    gc->markReference(text);
    return false;
}

razuvez::VmObject* TextEventObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createEventInstance<TextEventObject>(classObject);
}

void TextEventObject::setNativeData(const uint8_t* record)
{
    auto copy = std::make_unique<NativeRecord>();
    copy->fill(0);
    std::copy_n(record, kCopiedRecordSize, copy->begin());
    m_nativeData = std::move(copy);
}

void TextEventObject::copyNativeData(TextEventObject* self, TextEventObject* source, razuvez::MethodEnv*)
{
    if (source && source->m_nativeData)
        self->setNativeData(source->m_nativeData->data());
}

} // namespace coreplayer::api
