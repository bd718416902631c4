/*
 * Joins a script channel to the mixer channel that plays for it. After attach(), the getters read
 * the live channel, and the transform and position are also cached for when it is gone. stop() and
 * the destructor both end in releaseChannel(), which undoes the attachment under the mixer's lock.
 */
#include "api/media/SoundChannelObject.h"

#include "player/media/CSoundChannel.h"
#include "player/media/sound/ScriptSampleRing.h"
#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundMix.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr double kPeakScale = 65536.0;
// 44100 frames make 1000 milliseconds.
constexpr double kFramesPerMillisecond = 44.1;

} // namespace

SoundChannelObject::SoundChannelObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

SoundChannelObject::~SoundChannelObject()
{
    // The channel goes first: releaseChannel() still reads channel->sound, which play() points
    // into the Sound's record.
    releaseChannel();
    TVgc::GC::clearRCSlot(&m_sound);
}

razuvez::VmObject* SoundChannelObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size covers what the traits need beyond the native part: a total of 200 with a
    // native size of 160 asks for 40 more bytes.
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

void SoundChannelObject::attach(razuvez::VmObject* sound, CSoundChannel* channel)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(this), this, &m_sound, sound);
    // This count is kept by hand and is matched by release() in releaseChannel().
    channel->addRef();
    m_channel = channel;
}

const SoundXform& SoundChannelObject::soundTransform()
{
    if (m_channel && m_channel->transform)
        m_soundTransform = *m_channel->transform;
    return m_soundTransform;
}

void SoundChannelObject::setSoundTransform(const SoundXform& xform)
{
    m_soundTransform = xform;
    if (m_channel)
        m_channel->setTransform(xform);
}

double SoundChannelObject::position()
{
    // 44100 played frames from an in point of 22050 give 1500 milliseconds.
    if (m_channel)
        m_position = (double(m_channel->playedFrames) + double(m_channel->inPoint)) / kFramesPerMillisecond;
    return m_position;
}

double SoundChannelObject::leftPeak()
{
    if (!m_channel)
        return 0;
    m_channel->peaksRequested = true;
    return m_channel->leftPeak / kPeakScale;
}

double SoundChannelObject::rightPeak()
{
    if (!m_channel)
        return 0;
    m_channel->peaksRequested = true;
    return m_channel->rightPeak / kPeakScale;
}

void SoundChannelObject::stop()
{
    releaseChannel();
    TVgc::GC::clearRCSlot(&m_sound);
}

void SoundChannelObject::releaseChannel()
{
    CSoundChannel* channel = m_channel;
    if (!channel)
        return;
    // Cleared before the teardown, so a nested call returns at the null check above.
    m_channel = nullptr;
    SoundMix* mixer = SoundMix::processMixer();
    if (mixer)
        mixer->lockMixer();
    // A script-fed sound's ring ends, so its last frames are not waited for.
    if (channel->sound && soundCodec(channel->sound->format) == kSoundCodecScriptSamples && channel->decoder)
        static_cast<ScriptSampleRing*>(channel->decoder.get())->finish();
    channel->stop();
    // The listener is a plain pointer to the link that scriptHold owns, so it is cleared before
    // the link is destroyed. The reference is released last because each step before it still uses
    // the channel.
    channel->listener = nullptr;
    channel->scriptHold.reset();
    channel->release();
    if (mixer)
        mixer->unlockMixer();
}

} // namespace coreplayer::api
