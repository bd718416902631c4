/*
 * Keeps a locked list of raw speaker pointers and passes process-wide requests on to each.
 * Speakers enter themselves when constructed and leave first thing when destroyed, so the list
 * owns nothing.
 */
#include "player/media/live/SpeakerManager.h"

#include <algorithm>

#include "player/media/live/StreamSpeaker.h"

namespace coreplayer {

SpeakerManager& SpeakerManager::process()
{
    static SpeakerManager manager;
    return manager;
}

void SpeakerManager::installOutputFactory(OutputFactory factory)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_outputFactory = std::move(factory);
}

SpeakerManager::OutputFactory SpeakerManager::outputFactory()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Hands out a copy, so the caller can run the factory without holding the lock.
    return m_outputFactory;
}

void SpeakerManager::add(StreamSpeaker* speaker)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_speakers.insert(m_speakers.begin(), speaker);
}

void SpeakerManager::remove(StreamSpeaker* speaker)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_speakers.erase(std::remove(m_speakers.begin(), m_speakers.end(), speaker), m_speakers.end());
}

bool SpeakerManager::allIdle()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // An empty list counts as idle.
    return std::all_of(m_speakers.begin(), m_speakers.end(), [](StreamSpeaker* speaker) { return speaker->ended(); });
}

void SpeakerManager::suspendOutputs()
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (StreamSpeaker* speaker : m_speakers)
        speaker->suspendOutput();
}

void SpeakerManager::resumeOutputs()
{
    // The lock is not recursive and stays held during the calls, so neither a speaker nor its
    // output factory may call back into this manager here.
    std::lock_guard<std::mutex> hold(m_lock);
    for (StreamSpeaker* speaker : m_speakers)
        speaker->resumeOutput();
}

} // namespace coreplayer
