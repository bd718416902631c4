/*
 * Fans the device's messages out to the streams that publish them and the movies that play them.
 * Adding or removing a consumer changes a list under m_lock and reports through m_demandChanged,
 * after an add but before a removal. deliverMessage takes ownership of each message, gathers the
 * current receivers, and gives each its own message, with a sound transform appended for movies
 * when a script object exists. The lock is recursive, so a receiver may call back into this object
 * on the same thread during a delivery.
 */
#include "player/media/microphone/MicrophoneInstance.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "player/net/rtmp/MediaMessage.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

// The stream id that tells the local speaker a transform trailer follows.
constexpr uint32_t kLocalStreamId = 0xFFFFFF;

} // namespace

MicrophoneInstance::MicrophoneInstance(CoreMicrophone& device, bool fromDefault, const void* domain,
                                       LocalPlayback playback)
    : m_device(device), m_fromDefault(fromDefault), m_domain(domain), m_playback(std::move(playback))
{
}

MicrophoneInstance::~MicrophoneInstance()
{
    clearSinks();
}

void MicrophoneInstance::setSoundTransform(const SoundXform& transform)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_transform = transform;
}

SoundXform MicrophoneInstance::soundTransform() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_transform;
}

void MicrophoneInstance::addPublishSink(MicrophonePublishSink* stream, void** backSlot)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_publishSinks.addSink(stream, backSlot);
    }
    // Called once the lock scope has closed and the stream is listed, so demand() read from the
    // callback already counts it.
    if (m_demandChanged)
        m_demandChanged(false);
}

void MicrophoneInstance::removePublishSink(MicrophonePublishSink* stream)
{
    // Runs ahead of the removal, so demand() read from the callback still counts the leaving
    // stream.
    if (m_demandChanged)
        m_demandChanged(true);
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_publishSinks.removeSink(stream);
}

void MicrophoneInstance::addPlaybackTarget(ScriptPlayer* movie, void** backSlot)
{
    if (!movie)
        return;
    // The first messages play under the movie's transform.
    movie->refreshAudioTransform();
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_playbackSinks.addMovie(movie, backSlot);
    }
    if (m_demandChanged)
        m_demandChanged(false);
}

void MicrophoneInstance::removePlaybackTarget(ScriptPlayer* movie)
{
    if (m_demandChanged)
        m_demandChanged(true);
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_playbackSinks.removeMovie(movie);
    }
    // No delivery reaches the movie now: its playout can go.
    if (movie && movie->playsAudioOf(this))
        movie->detachAudio();
}

void MicrophoneInstance::setLoopBack(ScriptPlayer* movie, bool on)
{
    if (!movie)
        return;
    LocalPlaybackSource* current = movie->loopbackSource();
    if (on) {
        if (current == this)
            return;
        // The old source goes first because removing its entry writes null through the back slot;
        // done after the next step, that could wipe the pointer to this microphone.
        if (current)
            current->removePlaybackTarget(movie);
        movie->setLoopbackSource(this);
        addPlaybackTarget(movie, movie->loopbackSlot());
        return;
    }
    // Only this microphone's own loop back is undone: the slot of another
    // one that still plays through the movie stays, so that the movie
    // still leaves that one when it goes.
    if (current != this)
        return;
    movie->setLoopbackSource(nullptr);
    removePlaybackTarget(movie);
}

void MicrophoneInstance::refreshPlaybackTargets()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (MediaMovieList::Entry* entry = m_playbackSinks.head(); entry; entry = entry->next) {
        if (ScriptPlayer* movie = MediaMovieList::movieOf(entry))
            movie->refreshAudioTransform();
    }
}

void MicrophoneInstance::clearSinks()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Playout is detached while the entries still lead to their movies; clearMovies drops the
    // handles. A movie playing some other source's audio is left alone.
    for (MediaMovieList::Entry* entry = m_playbackSinks.head(); entry; entry = entry->next) {
        ScriptPlayer* movie = MediaMovieList::movieOf(entry);
        if (movie && movie->playsAudioOf(this))
            movie->detachAudio();
    }
    m_publishSinks.clearSinks();
    m_playbackSinks.clearMovies();
}

void MicrophoneInstance::clearPublishSinks()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_publishSinks.clearSinks();
}

int32_t MicrophoneInstance::demand() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Each list counts for at most 2, so the result runs from 0 to 4: three streams and one movie
    // give 2 + 1 = 3. A listed stream counts even while it is not publishing.
    return std::min(m_publishSinks.size(), 2) + std::min(m_playbackSinks.size(), 2);
}

int32_t MicrophoneInstance::sampleDataDemand() const
{
    return m_scriptSide && m_scriptSide->hasSampleDataListener() ? 1 : 0;
}

void MicrophoneInstance::deliverMessage(MediaMessage* message, int32_t timestamp)
{
    // The message is owned here, so a retired instance must still release it.
    if (m_retired.load()) {
        message->release();
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    message->setTimestamp(uint32_t(timestamp));
    message->setType(kRtmpAudio);
    // Receivers are gathered before anything is sent: take() needs the total to know the last
    // turn, and a receiver that changes the lists during its call cannot upset the walk.
    std::vector<MicrophonePublishSink*> publishing;
    for (MediaSinkList::Entry* entry = m_publishSinks.head(); entry; entry = entry->next) {
        // The key was stored from a MicrophonePublishSink pointer, so the cast back must name that
        // same type.
        auto* sink = static_cast<MicrophonePublishSink*>(entry->key);
        if (sink->isPublishing())
            publishing.push_back(sink);
    }
    std::vector<ScriptPlayer*> players;
    for (MediaMovieList::Entry* entry = m_playbackSinks.head(); entry; entry = entry->next) {
        if (ScriptPlayer* movie = MediaMovieList::movieOf(entry))
            players.push_back(movie);
    }
    const size_t total = publishing.size() + players.size();
    size_t handed = 0;
    // Each turn but the last gets a clone and the last gets the original, saving one copy. With
    // two streams and one movie, the streams get clones and the movie the original. A failed clone
    // still uses up its turn, so the count stays right and just that receiver misses the packet.
    auto take = [&]() -> MediaMessage* {
        ++handed;
        if (handed < total)
            return message->clone(nullptr);
        MediaMessage* last = message;
        message = nullptr;
        return last;
    };
    // Servers get the coded audio alone: the transform trailer is only for
    // this player's own speakers.
    for (MicrophonePublishSink* sink : publishing) {
        MediaMessage* copy = take();
        if (!copy)
            continue;
        copy->setStreamId(sink->streamId());
        sink->sendAudio(copy);
    }
    for (ScriptPlayer* movie : players) {
        MediaMessage* copy = take();
        if (!copy)
            continue;
        if (m_scriptSide && m_scriptSide->hasScriptObject() && copy->dataSize() > 0) {
            const int32_t fields[5] = {m_transform.volume, m_transform.leftToLeft, m_transform.rightToLeft,
                                       m_transform.leftToRight, m_transform.rightToRight};
            const uint32_t size = copy->dataSize();
            // The five 32-bit fields add 20 bytes: a 100-byte packet grows to 120 with the
            // transform at offset 100. The stream id is set only if the growth succeeds; otherwise
            // the audio goes out without a trailer.
            if (copy->setDataSize(size + sizeof fields)) {
                std::memcpy(copy->data() + size, fields, sizeof fields);
                copy->setStreamId(kLocalStreamId);
            }
        }
        if (m_playback)
            m_playback(movie, copy);
        else
            movie->attachAudio(copy, this);
    }
    // Still set only when there was no receiver at all, since the last turn clears it.
    if (message)
        message->release();
}

} // namespace coreplayer
