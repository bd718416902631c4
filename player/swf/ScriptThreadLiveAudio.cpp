/*
 * Plays live audio messages on a timeline through one StreamSpeaker at a time, made on demand by
 * attachAudio and dropped by detachAudio or a change of source. m_audioLock guards the speaker,
 * its source and the sound transform that refreshAudioTransform stores for later pushes.
 */
#include "player/swf/ScriptThread.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/media/live/SpeakerManager.h"
#include "player/media/live/StreamSpeaker.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

void ScriptThread::attachAudio(MediaMessage* message, const void* source)
{
    if (!message)
        return;
    std::lock_guard<std::mutex> hold(m_audioLock);
    if (m_audioPlayout && m_audioSource != source)
        m_audioPlayout.reset();
    if (!m_audioPlayout) {
        CorePlayer* player = m_movie ? m_movie->player() : nullptr;
        if (!player) {
            // The message will not reach push, so it is released here.
            message->release();
            return;
        }
        // The setting is read only when a speaker is made; a later change waits for the next
        // speaker.
        const bool convert = player->globals() && player->globals()->settings.convert8kAnd16kAudio;
        m_audioPlayout = std::make_unique<StreamSpeaker>(SpeakerManager::process().outputFactory(), convert,
                                                         SoundMix::platformDecoders());
        m_audioSource = source;
    }
    m_audioPlayout->push(message, m_audioTransformed ? &m_audioTransform : nullptr);
}

void ScriptThread::detachAudio()
{
    // Declared outside the locked block, so that the speaker is destroyed after the lock is let
    // go.
    std::unique_ptr<StreamSpeaker> gone;
    {
        std::lock_guard<std::mutex> hold(m_audioLock);
        gone = std::move(m_audioPlayout);
        m_audioSource = nullptr;
    }
}

bool ScriptThread::playsAudioOf(const void* source)
{
    std::lock_guard<std::mutex> hold(m_audioLock);
    // detachAudio leaves the source null, so without the test for a speaker a null source would
    // match.
    return m_audioPlayout && m_audioSource == source;
}

void ScriptThread::refreshAudioTransform()
{
    const bool shown = displayNode() != nullptr;
    SoundXform transform;
    if (shown) {
        CorePlayer* player = m_movie ? m_movie->player() : nullptr;
        transform = SoundXform::concat(SoundMix::timelineTransform(*this),
                                       player ? player->globalSoundTransform() : SoundXform{});
    }
    // The transform and its flag change under one lock, so a push never pairs a new flag with an
    // old transform. Off the display list the flag is false and push gets null.
    std::lock_guard<std::mutex> hold(m_audioLock);
    m_audioTransform = transform;
    m_audioTransformed = shown;
}

StreamSpeaker* ScriptThread::audioPlayout()
{
    std::lock_guard<std::mutex> hold(m_audioLock);
    return m_audioPlayout.get();
}

} // namespace coreplayer
