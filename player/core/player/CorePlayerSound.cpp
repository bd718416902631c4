#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/core/util/PlatformTimer.h"
#include "player/core/util/ScopedLock.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

SoundXform CorePlayer::globalSoundTransform() const
{
    ScopedLock hold(const_cast<TVgc::TMutex&>(m_soundLock));
    return m_soundTransform;
}

void CorePlayer::setGlobalSoundTransform(const SoundXform& xform)
{
    ScopedLock hold(m_soundLock);
    m_soundTransform = xform;
}

int32_t CorePlayer::soundClock() const
{
    return platformGetTimerMs() & 0x7fffffff;
}

void CorePlayer::channelCompleted(CSoundChannel* channel)
{
    ScopedLock hold(m_soundLock);
    m_completedChannels.push_back(channel);
}

std::vector<CSoundChannel*> CorePlayer::takeCompletedChannels()
{
    ScopedLock hold(m_soundLock);
    std::vector<CSoundChannel*> taken;
    taken.swap(m_completedChannels);
    return taken;
}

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

void CorePlayer::tickSound(int32_t now)
{
    if (PlayerSoundMixer* mixer = PlayerSoundMixer::installed())
        mixer->tick(*this, now);
}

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
