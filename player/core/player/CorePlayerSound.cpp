#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/core/util/PlatformTimer.h"
#include "player/core/util/ScopedLock.h"
#include "player/media/CSoundChannel.h"
#include "player/media/sound/SoundData.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/ScriptThreadList.h"
#include "player/swf/StreamSoundState.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

// Older content follows its streaming sound without catching up on late ticks.
constexpr int32_t kFirstCatchUpSwfVersion = 6;

} // namespace

// The mixer's threads ask too, so the transform is read under the sound lock.
SoundXform CorePlayer::globalSoundTransform() const
{
    ScopedLock hold(const_cast<TVgc::TMutex&>(m_sound.lock));
    return m_sound.transform;
}

void CorePlayer::setGlobalSoundTransform(const SoundXform& xform)
{
    ScopedLock hold(m_sound.lock);
    m_sound.transform = xform;
}

int32_t CorePlayer::soundClock() const
{
    return platformGetTimerMs() & 0x7fffffff;
}

// Kept under the sound lock until the frame's completions run.
void CorePlayer::channelCompleted(CSoundChannel* channel)
{
    ScopedLock hold(m_sound.lock);
    m_sound.completedChannels.push_back(channel);
}

std::vector<CSoundChannel*> CorePlayer::takeCompletedChannels()
{
    ScopedLock hold(m_sound.lock);
    std::vector<CSoundChannel*> taken;
    taken.swap(m_sound.completedChannels);
    return taken;
}

// The channels that ended by themselves tell their listeners
// ("soundComplete").
void CorePlayer::sendSoundCompletions()
{
    PlayerSoundMixer* mixer = PlayerSoundMixer::installed();
    if (!mixer)
        return;
    TVgc::TelemetrySpan span(".player.soundcompletioncallback", telemetry());
    mixer->collectCompleted();
    for (CSoundChannel* channel : takeCompletedChannels())
        mixer->finishCompleted(channel, true);
}

// Every channel of the player stops; ends not yet told never are.
void CorePlayer::stopSounds()
{
    PlayerSoundMixer* mixer = PlayerSoundMixer::installed();
    if (!mixer)
        return;
    mixer->stopChannelsOfPlayer(*this);
    // Ends nobody will hear of any more.
    for (CSoundChannel* channel : takeCompletedChannels())
        mixer->finishCompleted(channel, false);
}

// The tick's share of the process's mixer at the player's clock: serves
// the mixer and answers whether its channels play, so that a streaming
// sound may pace the frames.
bool CorePlayer::tickSound(int32_t now)
{
    PlayerSoundMixer* mixer = PlayerSoundMixer::installed();
    return mixer && mixer->tick(*this, now);
}

// The first streaming timeline whose sound is heard: it paces the tick.
ScriptThread* CorePlayer::findSyncTimeline()
{
    if (m_sound.muted)
        return nullptr;
    ScriptThreadListIterator walk(m_streamSoundTimelines);
    while (ScriptThread* timeline = walk.next()) {
        const CSoundChannel* channel = timeline->streamSoundState()->channel;
        if (timeline->isPlaying() && channel && channel->mixer && !channel->stopRequested && channel->sound &&
            channel->sound->samplesPerBlock != 0)
            return timeline;
    }
    return nullptr;
}

// The sounds the streaming timelines' pumps defined and started since the last tick.
void CorePlayer::runStreamPassedTags()
{
    ScriptThreadListIterator walk(m_streamSoundTimelines);
    while (ScriptThread* timeline = walk.next())
        timeline->runPassedStreamTags();
}

int32_t CorePlayer::soundPacedFrames(ScriptThread& timeline)
{
    const CSoundChannel& channel = *timeline.streamSoundState()->channel;
    SoundPacing::Tick tick{};
    tick.soundFrame = channel.streamFramePosition(soundClock());
    tick.timelineFrame = timeline.currentFrame();
    tick.catchesUp = currentSwfVersion() >= kFirstCatchUpSwfVersion;
    tick.tickTime = m_frameClock.tickTime();
    tick.nextFrameTime = m_frameClock.nextFrameTime();
    tick.frameIntervalMs = m_frameTimer.movieFrameInterval;
    tick.samplesPerBlock = channel.sound->samplesPerBlock;
    tick.rateShift = soundRateShift(channel.sound->format);
    return m_soundPacing.framesDue(tick);
}

// The player leaving the foreground, and coming back (resumeSound): the
// mixer suspends and resumes the player's channels.
void CorePlayer::suspendSound()
{
    if (PlayerSoundMixer* mixer = PlayerSoundMixer::installed())
        mixer->suspendForPlayer(*this);
}

void CorePlayer::resumeSound()
{
    if (PlayerSoundMixer* mixer = PlayerSoundMixer::installed())
        mixer->resumeForPlayer(*this);
}

} // namespace coreplayer
