#include "api/media/SoundChannelLink.h"

#include "api/events/EventRaising.h"
#include "api/media/SoundChannelObject.h"
#include "api/media/SoundObject.h"
#include "player/media/sound/ScriptSampleRing.h"
#include "player/media/sound/SoundMix.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

SoundChannelLink::SoundChannelLink(SoundChannelObject* channel)
    : TVgc::GCRoot(TVgc::GC::collectorOf(channel), Tracing::Exact)
{
    // Counted as well as traced: the zero-count reap frees what only a root holds.
    TVgc::GC::writeBarrierRCAtSlot(&m_channel, channel);
}

SoundChannelLink::~SoundChannelLink() { TVgc::GC::clearRCSlot(&m_channel); }

bool SoundChannelLink::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_channel);
    return false;
}

void SoundChannelLink::soundChannelCompleted(CSoundChannel&)
{
    SoundChannelObject* channel = m_channel;
    if (!channel)
        return;
    EventRaising::dispatchSimpleEvent(channel, channel->core()->internCString("soundComplete"), false, false);
    // The script channel holds the channel, which owns this link: letting
    // go here is what lets either be freed.
    TVgc::GC::clearRCSlot(&m_channel);
}

void SoundChannelLink::refillScriptSamples(CSoundChannel& channel) { requestSamples(channel); }

bool SoundChannelLink::requestSamples(CSoundChannel& channel)
{
    auto* sound = m_channel ? static_cast<SoundObject*>(m_channel->sound()) : nullptr;
    if (!sound || !channel.decoder)
        return true;
    const SoundMix* mixer = SoundMix::processMixer();
    const int32_t mixerFrames = SoundMix::kBufferFrames * (mixer ? mixer->bufferCount() : 1);
    return sound->refillSampleData(*static_cast<ScriptSampleRing*>(channel.decoder.get()), mixerFrames);
}

} // namespace coreplayer::api
