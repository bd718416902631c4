/*
 * Plays the client's buffers in order: enqueue appends them, the sink draws bytes through pull,
 * and a thread of the queue's own returns used-up buffers through the callback. The state lives in
 * Shared, under a single lock that is released around calls to the sink's start and stop and to
 * the client. One condition variable carries both signals: to the callback thread that there is
 * work or an end, and to waiters that callbacks are done.
 */
#include "host/audioqueue/AudioQueue.h"

#include "host/audioqueue/AudioSink.h"
#include "host/mach/MachClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

// Owned jointly by the queue and its detached callback thread, so the thread can still use the
// lock and flags after the queue is gone.
struct AudioQueue::Shared {
    std::mutex lock;
    std::condition_variable changed;
    BufferDone callback;
    void* client;
    AudioQueue* queue;
    std::vector<std::unique_ptr<AudioQueueBuffer>> buffers;
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::deque<AudioQueueBuffer*> enqueued;
    // Bytes of the front enqueued buffer already pulled; 0 when the queue is empty.
    uint32_t headOffset = 0;
    // Buffers used up by pull whose callback has not begun yet.
    std::deque<AudioQueueBuffer*> played;
    bool running = false;
    bool disposed = false;
    // True while the callback runs with the lock released; without it a waiter would take an empty
    // played list for finished work.
    bool callingBack = false;
    float volume = 1.0f;
};

namespace {

uint64_t nanosecondsToTicks(uint64_t nanoseconds)
{
    // A tick lasts numer/denom nanoseconds, so with a timebase of 125/3, 1000 ns are 24 ticks. The
    // long double keeps the product from overflowing 64 bits.
    MachTimebase base = MachClock::current().timebase();
    return static_cast<uint64_t>(static_cast<long double>(nanoseconds) * base.denom / base.numer);
}

void scaleSamples(uint8_t* bytes, size_t count, float volume)
{
    // Goes by whole 16-bit samples, leaving an odd last byte alone; memcpy allows any alignment.
    // setVolume keeps the volume within 0 to 1, so the result fits: 1000 at 0.25 becomes 250.
    for (size_t at = 0; at + 1 < count; at += 2) {
        int16_t sample;
        std::memcpy(&sample, bytes + at, 2);
        sample = static_cast<int16_t>(std::lrint(sample * volume));
        std::memcpy(bytes + at, &sample, 2);
    }
}

} // namespace

AudioQueue::AudioQueue(const AudioStreamFormat& format, BufferDone callback, void* client, std::unique_ptr<AudioSink> sink)
    : m_format(format)
    , m_sink(std::move(sink))
    , m_shared(std::make_shared<Shared>())
{
    m_shared->callback = callback;
    m_shared->client = client;
    m_shared->queue = this;
    std::thread(runCallbacks, m_shared).detach();
}

AudioQueue::~AudioQueue()
{
    // The sink is stopped first, then callbacks still waiting are dropped. A callback already
    // running is not waited for here.
    stop();
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->disposed = true;
    m_shared->played.clear();
    m_shared->changed.notify_all();
}

AudioQueueStatus AudioQueue::allocateBuffer(uint32_t capacity, AudioQueueBuffer** buffer)
{
    if (capacity == 0)
        return kAudioQueueInvalidParameter;
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->storage.push_back(std::make_unique<uint8_t[]>(capacity));
    auto made = std::make_unique<AudioQueueBuffer>();
    made->audioData = m_shared->storage.back().get();
    made->capacity = capacity;
    *buffer = made.get();
    m_shared->buffers.push_back(std::move(made));
    return kAudioQueueOk;
}

AudioQueueStatus AudioQueue::enqueue(AudioQueueBuffer* buffer, std::optional<uint64_t>* startTime)
{
    if (buffer->byteSize == 0)
        return kAudioQueueBufferEmpty;
    // pull trusts byteSize, so a larger one would make it read past the buffer's storage.
    if (buffer->byteSize > buffer->capacity)
        return kAudioQueueInvalidBuffer;
    std::lock_guard<std::mutex> hold(m_shared->lock);
    // Taken before the buffer is appended, so it counts only the sound ahead of it. With 88200
    // bytes waiting at 4 bytes a frame and 44100 Hz, the start is 0.5 s from now. On a stopped
    // queue the time stays empty.
    if (startTime) {
        startTime->reset();
        if (m_shared->running) {
            double seconds = static_cast<double>(bufferedBytes()) / m_format.bytesPerFrame / m_format.sampleRate;
            *startTime = MachClock::current().absoluteTime() + nanosecondsToTicks(static_cast<uint64_t>(seconds * 1e9));
        }
    }
    m_shared->enqueued.push_back(buffer);
    return kAudioQueueOk;
}

// The caller holds the lock, which is not recursive. The part of the front buffer already pulled
// is left out.
uint64_t AudioQueue::bufferedBytes() const
{
    uint64_t bytes = 0;
    for (const AudioQueueBuffer* buffer : m_shared->enqueued)
        bytes += buffer->byteSize;
    return bytes - m_shared->headOffset;
}

AudioQueueStatus AudioQueue::start()
{
    bool restart;
    {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        restart = m_shared->running;
        m_shared->running = true;
    }
    // Starting a running queue restarts its sink but keeps the enqueued buffers and the place in
    // the front one.
    if (restart)
        m_sink->stop();
    // Called without the lock, since pull, which the sink uses to get sound, takes it.
    AudioQueueStatus status = m_sink->start(*this);
    if (status != kAudioQueueOk) {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        m_shared->running = false;
    }
    return status;
}

AudioQueueStatus AudioQueue::stop()
{
    bool wasRunning;
    {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        wasRunning = m_shared->running;
        m_shared->running = false;
    }
    // Also outside the lock, so a pull in progress can finish. The buffers are cleared afterwards
    // and get no callback, while those already in played still do.
    if (wasRunning)
        m_sink->stop();
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->enqueued.clear();
    m_shared->headOffset = 0;
    return kAudioQueueOk;
}

bool AudioQueue::isRunning() const
{
    std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_shared->running;
}

size_t AudioQueue::queuedBuffers() const
{
    std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_shared->enqueued.size();
}

uint64_t AudioQueue::queuedBytes() const
{
    std::lock_guard<std::mutex> hold(m_shared->lock);
    return bufferedBytes();
}

float AudioQueue::volume() const
{
    std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_shared->volume;
}

AudioQueueStatus AudioQueue::setVolume(float volume)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(volume >= 0.0f && volume <= 1.0f))
        return kAudioQueueInvalidParameter;
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->volume = volume;
    return kAudioQueueOk;
}

void AudioQueue::pull(uint8_t* destination, size_t bytes)
{
    std::lock_guard<std::mutex> hold(m_shared->lock);
    size_t filled = 0;
    // One pull may span buffers: with 100 bytes left in the front one and 256 wanted, it takes
    // 100, moves that buffer to played, and takes 156 from the next, leaving headOffset at 156.
    while (filled < bytes && !m_shared->enqueued.empty()) {
        AudioQueueBuffer* head = m_shared->enqueued.front();
        size_t take = std::min<size_t>(bytes - filled, head->byteSize - m_shared->headOffset);
        std::memcpy(destination + filled, head->audioData + m_shared->headOffset, take);
        filled += take;
        m_shared->headOffset += static_cast<uint32_t>(take);
        if (m_shared->headOffset == head->byteSize) {
            m_shared->enqueued.pop_front();
            m_shared->headOffset = 0;
            m_shared->played.push_back(head);
        }
    }
    // When the queue runs short, the rest is silence, and the volume is applied only to the part
    // that was filled.
    std::memset(destination + filled, 0, bytes - filled);
    if (m_shared->volume != 1.0f && m_format.bitsPerChannel == 16)
        scaleSamples(destination, filled, m_shared->volume);
    m_shared->changed.notify_all();
}

void AudioQueue::waitForCallbacks()
{
    std::unique_lock<std::mutex> hold(m_shared->lock);
    // Must not be called from the callback itself: callingBack stays true until that returns, so
    // the wait would never end.
    m_shared->changed.wait(hold, [&] { return m_shared->played.empty() && !m_shared->callingBack; });
}

void AudioQueue::CallbackDrain::wait()
{
    if (!m_shared)
        return;
    std::unique_lock<std::mutex> hold(m_shared->lock);
    // Waits only for the callback in progress, not for buffers still in played.
    m_shared->changed.wait(hold, [&] { return !m_shared->callingBack; });
}

void AudioQueue::runCallbacks(std::shared_ptr<Shared> shared)
{
    std::unique_lock<std::mutex> hold(shared->lock);
    for (;;) {
        shared->changed.wait(hold, [&] { return shared->disposed || !shared->played.empty(); });
        // Tested before a buffer is taken, so after disposal no further callback starts.
        if (shared->disposed)
            break;
        AudioQueueBuffer* buffer = shared->played.front();
        shared->played.pop_front();
        // Set under the same hold of the lock that took the buffer out, so waiters never see an
        // empty list while its callback is still to come. The lock is then released so the
        // callback can enqueue the buffer again.
        shared->callingBack = true;
        hold.unlock();
        shared->callback(shared->client, shared->queue, buffer);
        hold.lock();
        shared->callingBack = false;
        shared->changed.notify_all();
    }
    shared->callingBack = false;
    shared->changed.notify_all();
}

} // namespace host
