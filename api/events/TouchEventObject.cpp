#include "api/events/TouchEventObject.h"

#include <utility>

#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/String.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr uint32_t kFloatsPerSample = 3;
constexpr double kTwipsPerPixel = 20;

SObject* stageRootOf(TouchEventObject* event)
{
    CorePlayer* player = static_cast<PlayerVmCore*>(event->core())->player();
    DisplayList* list = player ? player->mainDisplayList() : nullptr;
    return list ? list->rootNode() : nullptr;
}

} // namespace

TouchEventObject::~TouchEventObject()
{
    TVgc::GC::clearRCSlot(&relatedObject);
    TVgc::GC::clearRCSlot(&touchIntent);
}

bool TouchEventObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    PointerEventObject::gcTrace(gc, cursor);
    gc->markReference(relatedObject);
    gc->markReference(touchIntent);
    return false;
}

void TouchEventObject::takePlayerSamples(std::vector<float> samples)
{
    m_samples = std::move(samples);
    m_samplesNeedMapping = true;
}

// Without a display list the samples wait for a later read.
void TouchEventObject::mapSamplesToStageRoot()
{
    SObject* root = stageRootOf(this);
    if (!root)
        return;
    for (size_t i = 0; i + 1 < m_samples.size(); i += kFloatsPerSample) {
        double x = m_samples[i];
        double y = m_samples[i + 1];
        root->localFromPointer(x, y);
        m_samples[i] = float(x / kTwipsPerPixel);
        m_samples[i + 1] = float(y / kTwipsPerPixel);
    }
    m_samplesNeedMapping = false;
}

uint32_t TouchEventObject::getSamples(TouchEventObject* self, razuvez::ByteArrayObject* buffer, bool append,
                                      razuvez::MethodEnv* env)
{
    requireArgument(buffer, "bytes", env);
    if (!append) {
        buffer->byteArray().clear();
        buffer->byteArray().setPosition(0);
    }
    if (self->m_samplesNeedMapping)
        self->mapSamplesToStageRoot();
    for (float value : self->m_samples)
        buffer->stream().writeFloat(value);
    return uint32_t(self->m_samples.size() / kFloatsPerSample);
}

uint32_t TouchEventObject::privateGetSamples(TouchEventObject* self, razuvez::ByteArrayObject* buffer,
                                             razuvez::MethodEnv* env)
{
    return getSamples(self, buffer, false, env);
}

void TouchEventObject::setSamples(TouchEventObject* self, razuvez::ByteArrayObject* buffer, razuvez::MethodEnv* env)
{
    requireArgument(buffer, "bytes", env);
    self->m_samples.assign(buffer->byteArray().length() / sizeof(float), 0.0f);
    self->m_samplesNeedMapping = false;
    for (float& value : self->m_samples)
        value = buffer->stream().readFloat();
}

} // namespace coreplayer::api
