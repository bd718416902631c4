/*
 * Moves sound from a source into the client's buffers and hands them back through the callback.
 * The client allocates and enqueues buffers and calls start; pump, called by the queue's own
 * thread or by the client, then fills one buffer at a time. m_lock guards the state, and
 * m_pumpLock keeps a whole pump, callback included, apart from other pumps and from stop. Where
 * both are needed, m_pumpLock is taken first.
 */
#include "host/audioqueue/AudioInputQueue.h"

#include <algorithm>
#include <chrono>

#include "host/audioqueue/AudioInputSource.h"
#include "host/audiosession/AudioSession.h"

namespace host {

AudioInputQueue::AudioInputQueue(const AudioStreamFormat& format, InputCallback callback, void* client,
                                 AudioInputSource& source, bool ownThread)
    : m_format(format), m_callback(callback), m_client(client), m_source(source), m_session(AudioSession::current())
{
    m_session.addInterruptionListener(&onInterruption, this);
    if (ownThread)
        m_thread = std::thread([this] { run(); });
}

AudioInputQueue::~AudioInputQueue()
{
    {
        // Set under the lock, so the thread cannot miss it between testing the flag and going to
        // sleep. Joining before the rest is torn down means no callback of that thread comes
        // later.
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_session.removeInterruptionListener(&onInterruption, this);
    stop();
}

AudioQueueStatus AudioInputQueue::allocateBuffer(uint32_t capacity, AudioQueueBuffer** buffer)
{
    if (!buffer || capacity == 0)
        return kAudioQueueInvalidParameter;
    auto made = std::make_unique<Buffer>();
    // The header points into this vector, which is not resized again. The Buffer lives on the
    // heap, so the client's pointer stays valid when m_buffers grows.
    made->data.resize(capacity);
    made->header.audioData = made->data.data();
    made->header.capacity = capacity;
    *buffer = &made->header;
    std::lock_guard<std::mutex> hold(m_lock);
    m_buffers.push_back(std::move(made));
    return kAudioQueueOk;
}

AudioQueueStatus AudioInputQueue::enqueue(AudioQueueBuffer* buffer)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Compared by address alone, so a null or foreign pointer is refused before anything is read
    // through it.
    const bool ours = std::any_of(m_buffers.begin(), m_buffers.end(),
                                  [buffer](const std::unique_ptr<Buffer>& own) { return &own->header == buffer; });
    if (!ours)
        return kAudioQueueInvalidBuffer;
    buffer->byteSize = 0;
    m_enqueued.push_back(buffer);
    return kAudioQueueOk;
}

AudioQueueStatus AudioInputQueue::start()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // While the source is started, a further start only clears the interruption. m_sourceEnded is
    // reset only when the source is started anew, so after the source has ended, stop must come
    // before start.
    if (!m_sourceStarted) {
        if (m_format.bitsPerChannel != 8 && m_format.bitsPerChannel != 16)
            return kAudioQueueInvalidParameter;
        if (!m_source.start(int32_t(m_format.sampleRate), int32_t(m_format.channelsPerFrame)))
            return kAudioQueueCannotStart;
        m_sourceStarted = true;
        m_sourceEnded = false;
    }
    m_running = true;
    m_interrupted = false;
    return kAudioQueueOk;
}

AudioQueueStatus AudioInputQueue::stop()
{
    // Waits for a pump in progress and its callback, so the client must not call stop from inside
    // the callback.
    std::lock_guard<std::mutex> pumping(m_pumpLock);
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_sourceStarted)
        m_source.stop();
    m_sourceStarted = false;
    m_running = false;
    m_interrupted = false;
    m_enqueued.clear();
    return kAudioQueueOk;
}

bool AudioInputQueue::isRunning() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_running;
}

void AudioInputQueue::onInterruption(void* self, bool began)
{
    // The end of an interruption changes nothing: m_interrupted stays set until start or stop
    // clears it.
    if (!began)
        return;
    auto* queue = static_cast<AudioInputQueue*>(self);
    std::lock_guard<std::mutex> hold(queue->m_lock);
    queue->m_interrupted = true;
}

bool AudioInputQueue::sourceEnded() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sourceEnded;
}

bool AudioInputQueue::pump()
{
    std::lock_guard<std::mutex> pumping(m_pumpLock);
    AudioQueueBuffer* buffer;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_running || m_interrupted || m_sourceEnded || m_enqueued.empty())
            return false;
        buffer = m_enqueued.front();
        // At least 1, so a format with no frame size does not divide by zero. For 8-bit mono, a
        // 1024-byte buffer holds 1024 frames, which take 2048 bytes from the source and shrink to
        // 1024 again below.
        const uint32_t frameBytes = std::max<uint32_t>(m_format.bytesPerFrame, 1);
        const uint32_t frames = buffer->capacity / frameBytes;
        // The source gives 16-bit samples; 8-bit ones are their high bytes.
        const size_t sourceBytes = size_t(frames) * m_format.channelsPerFrame * 2;
        m_read.resize(sourceBytes);
        size_t got = 0;
        // When the source ends or has nothing due, the buffer stays at the front of the queue,
        // without a callback.
        if (!m_source.read(m_read.data(), sourceBytes, got)) {
            m_sourceEnded = true;
            return false;
        }
        if (got == 0)
            return false;
        if (m_format.bitsPerChannel == 16) {
            std::copy_n(m_read.data(), got, buffer->audioData);
            buffer->byteSize = uint32_t(got);
        } else {
            const auto* samples = reinterpret_cast<const int16_t*>(m_read.data());
            // The shift keeps the sign: 0x1234 becomes 0x12, and -256 becomes -1, stored as 0xFF.
            for (size_t i = 0; i < got / 2; ++i)
                buffer->audioData[i] = uint8_t(int8_t(samples[i] >> 8));
            buffer->byteSize = uint32_t(got / 2);
        }
        // Removed before the callback, so a buffer the client enqueues again there goes to the
        // back.
        m_enqueued.pop_front();
    }
    // Called without the queue's lock: the client enqueues the buffer again.
    m_callback(m_client, this, buffer);
    return true;
}

void AudioInputQueue::run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_quit) {
        // pump takes m_lock itself, so it must be free here.
        hold.unlock();
        while (pump()) {
        }
        hold.lock();
        // enqueue and start do not signal m_wake, so new buffers are noticed at the next poll;
        // only quitting cuts the wait short.
        m_wake.wait_for(hold, std::chrono::milliseconds(kPollMs), [this] { return m_quit; });
    }
}

} // namespace host
