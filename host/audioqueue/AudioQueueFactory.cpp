/*
 * Chooses where a new output queue plays and keeps the process-wide state of the WAV file.
 * newOutput asks processSink for a sink: the device with a silent fallback while no path is set,
 * else a file sink that is either clocked or paced. One mutex guards the path, the start time and
 * the flags, and also the pointer through which pumpWav reaches the live paced sink. The path is
 * set before the clock is started, since setting a path clears the start time.
 */
#include "host/audioqueue/AudioQueueFactory.h"

#include "host/audioqueue/ClockedSink.h"
#include "host/audioqueue/SdlAudioSink.h"
#include "host/audioqueue/WavFileSink.h"
#include "host/mach/MachClock.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace host {

namespace {

// The device when it opens, else the clock alone, so that timing stays the
// same on a machine without sound.
class DeviceOrNullSink : public AudioSink {
public:
    AudioQueueStatus start(AudioQueue& queue) override
    {
        // Each start tries the device first, so one fall back to the null sink does not settle the
        // choice for later starts.
        if (m_device.start(queue) == kAudioQueueOk) {
            m_active = &m_device;
            return kAudioQueueOk;
        }
        m_active = &m_null;
        return m_null.start(queue);
    }
    void stop() override
    {
        if (m_active)
            m_active->stop();
        m_active = nullptr;
    }

private:
    SdlAudioSink m_device;
    NullAudioSink m_null;
    AudioSink* m_active = nullptr;
};

std::mutex g_pathLock;
std::string g_wavPath;
bool g_wavPaced = false;
std::optional<uint64_t> g_wavStart;
// Set as soon as a sink for the path is made, not when bytes reach the file; it keeps finishWav
// from replacing a queue's audio with silence.
bool g_wavWritten = false;
class PacedWavSink;
PacedWavSink* g_pacedSink = nullptr;

// The paced file of the queue playing now, known to the pump while it lives.
class PacedWavSink : public WavFileSink {
public:
    PacedWavSink(std::string path, std::optional<uint64_t> startedAt) : WavFileSink(std::move(path), startedAt, true)
    {
        // No lock is taken here because processSink already holds g_pathLock, and a std::mutex
        // must not be locked twice by one thread.
        g_pacedSink = this;
    }
    ~PacedWavSink() override
    {
        std::lock_guard<std::mutex> hold(g_pathLock);
        // A newer paced sink may have registered already, as when newOutput assigns a new queue
        // over an old one, and its pointer must survive.
        if (g_pacedSink == this)
            g_pacedSink = nullptr;
    }
};
AudioQueueFactory g_processFactory;
std::atomic<AudioQueueFactory*> g_current{nullptr};

std::unique_ptr<AudioSink> processSink()
{
    std::lock_guard<std::mutex> hold(g_pathLock);
    if (g_wavPath.empty())
        return std::make_unique<DeviceOrNullSink>();
    g_wavWritten = true;
    if (g_wavPaced)
        return std::make_unique<PacedWavSink>(g_wavPath, g_wavStart);
    return std::make_unique<WavFileSink>(g_wavPath, g_wavStart);
}

} // namespace

AudioQueueStatus AudioQueueFactory::newOutput(const AudioStreamFormat& format, AudioQueue::BufferDone callback, void* client,
                                              std::unique_ptr<AudioQueue>* queue)
{
    if (format.bytesPerFrame == 0 || format.sampleRate <= 0 || !callback)
        return kAudioQueueInvalidParameter;
    *queue = std::make_unique<AudioQueue>(format, callback, client, processSink());
    return kAudioQueueOk;
}

void AudioQueueFactory::setWavPath(std::string path, bool paced)
{
    std::lock_guard<std::mutex> hold(g_pathLock);
    g_wavPath = std::move(path);
    // With an empty path the flag is dropped, so wavIsPaced answers false once the device is back.
    g_wavPaced = paced && !g_wavPath.empty();
    g_wavStart.reset();
    g_wavWritten = false;
}

void AudioQueueFactory::startWavClock()
{
    std::lock_guard<std::mutex> hold(g_pathLock);
    g_wavStart = MachClock::current().absoluteTime();
}

bool AudioQueueFactory::wavIsPaced()
{
    std::lock_guard<std::mutex> hold(g_pathLock);
    return g_wavPaced;
}

bool AudioQueueFactory::pumpWav(std::string& error)
{
    std::lock_guard<std::mutex> hold(g_pathLock);
    // Having no live paced sink counts as success, so a loop can pump before a queue exists and
    // after it is gone.
    if (!g_pacedSink || g_pacedSink->pump())
        return true;
    error = g_pacedSink->error();
    return false;
}

bool AudioQueueFactory::finishWav(const AudioStreamFormat& format, std::string& error)
{
    std::lock_guard<std::mutex> hold(g_pathLock);
    if (g_wavPath.empty() || g_wavWritten)
        return true;
    g_wavWritten = true;
    // If startWavClock was not called, the start falls back to now and the file holds next to no
    // silence.
    return WavFileSink::writeSilence(g_wavPath, format, g_wavStart.value_or(MachClock::current().absoluteTime()), error);
}

AudioQueueFactory& AudioQueueFactory::current()
{
    AudioQueueFactory* installed = g_current.load();
    return installed ? *installed : g_processFactory;
}

void AudioQueueFactory::install(AudioQueueFactory* factory)
{
    g_current.store(factory);
}

} // namespace host
