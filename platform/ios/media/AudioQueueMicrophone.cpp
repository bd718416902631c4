/*
 * Captures microphone sound through an input queue whose callback copies bytes into packet-sized
 * chunks, while read hands out the oldest full chunk and recycles it. The queue pointer and the
 * chunks each have their own lock; the chunk lock may be taken while the queue lock is held, when
 * read pumps, but never the other way round. open builds and starts the queue before publishing
 * it, and close undoes this in reverse, also for a reopen and in the destructor. A failure in a
 * callback only sets a flag, which the next read reports.
 */
#include "platform/ios/media/AudioQueueMicrophone.h"

#include "platform/ios/media/AudioSessionModule.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace coreplayer {

namespace {

void sleepFor(int32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

// A given wait also switches who drives the queue: read then pumps it, and the queue is told not
// to run by itself.
AudioQueueMicrophone::AudioQueueMicrophone(std::unique_ptr<host::AudioInputSource> source, IdleWait wait)
    : m_source(std::move(source)), m_wait(wait ? wait : &sleepFor), m_drivesQueue(wait != nullptr)
{
    vyr::AudioSessionModule::initialize();
}

AudioQueueMicrophone::~AudioQueueMicrophone()
{
    close();
}

bool AudioQueueMicrophone::open(const MicrophoneInputFormat& format)
{
    // Recycled chunks are sized for the old format, so they must be gone before a new chunk size
    // is set.
    close();
    const bool known = (format.bytesPerSample == 1 || format.bytesPerSample == 2)
                       && (format.channels == 1 || format.channels == 2);
    if (!m_source || !known || format.bytesPerPacket() <= 0 || format.sampleRateHz <= 0)
        return false;
    if (!m_listening) {
        m_listening = &host::AudioSession::current();
        m_listening->addInterruptionListener(&onInterruption, this);
    }
    vyr::AudioSessionModule::registerRouteChangeListener();
    {
        // Set before the queue exists, since takeBytes drops whatever comes while the size is
        // zero.
        std::lock_guard<std::mutex> hold(m_chunkLock);
        m_chunkSize = size_t(format.bytesPerPacket());
    }
    m_failed = false;
    const auto streamFormat = host::AudioStreamFormat::linearPcm(format.sampleRateHz, uint32_t(format.channels),
                                                                 uint32_t(format.bytesPerSample) * 8);
    auto queue = std::make_unique<host::AudioInputQueue>(streamFormat, &onInput, this, *m_source, !m_drivesQueue);
    bool started = true;
    // The first buffer that cannot be allocated or enqueued ends the loop and leaves started
    // false.
    for (int32_t i = 0; i < kQueueBuffers && started; ++i) {
        host::AudioQueueBuffer* buffer = nullptr;
        started = queue->allocateBuffer(uint32_t(format.bytesPerPacket()), &buffer) == host::kAudioQueueOk
                  && queue->enqueue(buffer) == host::kAudioQueueOk;
    }
    // Recording before the start, so that the first buffers go back.
    m_recording = started;
    if (!started || queue->start() != host::kAudioQueueOk) {
        m_recording = false;
        // The queue goes before the chunks its callback writes to. It never reached m_queue, so
        // close only removes the listener and frees chunks, and inputStopped is not called for an
        // input that was never counted.
        queue.reset();
        close();
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_queue = std::move(queue);
    }
    vyr::AudioSessionModule::inputStarted();
    return true;
}

void AudioQueueMicrophone::close()
{
    // The remembered session is used, as the current one may have been replaced since open.
    if (m_listening) {
        m_listening->removeInterruptionListener(&onInterruption, this);
        m_listening = nullptr;
    }
    std::unique_ptr<host::AudioInputQueue> gone;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        // With the pointer moved out, read and onInterruption find no queue and return, while the
        // slow stop runs outside the lock.
        gone = std::move(m_queue);
    }
    if (gone) {
        // Stopping waits for a callback in progress, which takes the chunk
        // lock: none is held here.
        if (m_recording.exchange(false)) {
            // The flag is already false here, so callbacks that run during the stop do not enqueue
            // their buffers again.
            gone->stop();
            vyr::AudioSessionModule::inputStopped();
        }
        gone.reset();
    }
    // Only after the queue is destroyed, so that no callback can add a chunk afterwards.
    freeChunks();
}

void AudioQueueMicrophone::freeChunks()
{
    std::lock_guard<std::mutex> hold(m_chunkLock);
    m_ready.clear();
    m_free.clear();
    m_partial.reset();
}

size_t AudioQueueMicrophone::readyChunks()
{
    std::lock_guard<std::mutex> hold(m_chunkLock);
    return m_ready.size();
}

void AudioQueueMicrophone::onInput(void* self, host::AudioInputQueue* queue, host::AudioQueueBuffer* buffer)
{
    auto* input = static_cast<AudioQueueMicrophone*>(self);
    // The bytes are copied before the buffer goes back, because the queue may then refill it. An
    // empty buffer adds nothing but is still returned.
    if (buffer->byteSize > 0)
        input->takeBytes(buffer->audioData, buffer->byteSize);
    // A buffer that cannot go back ends the capture: the next read says so.
    if (input->m_recording && queue->enqueue(buffer) != host::kAudioQueueOk)
        input->m_failed = true;
}

// Cuts the incoming bytes into chunks of m_chunkSize. With a size of 1000 and two buffers of 600,
// the first leaves 600 in m_partial; the second adds 400, which completes that chunk, and puts 200
// in the next.
void AudioQueueMicrophone::takeBytes(const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::mutex> hold(m_chunkLock);
    if (m_chunkSize == 0)
        return;
    while (count > 0) {
        if (!m_partial) {
            if (!m_free.empty()) {
                m_partial = std::move(m_free.back());
                m_free.pop_back();
            } else {
                m_partial = std::make_unique<Chunk>();
                m_partial->data.assign(m_chunkSize, 0);
            }
            m_partial->filled = 0;
        }
        const size_t room = m_chunkSize - m_partial->filled;
        const size_t taken = std::min(room, count);
        std::memcpy(m_partial->data.data() + m_partial->filled, bytes, taken);
        m_partial->filled += taken;
        bytes += taken;
        count -= taken;
        if (m_partial->filled == m_chunkSize) {
            m_partial->filled = 0;
            // The move leaves m_partial null, so the next bytes take another chunk.
            m_ready.push_back(std::move(m_partial));
        }
    }
}

// False means the capture is over; true with gotPacket false means nothing is ready yet. The
// caller's buffer must hold a whole packet of the opened format.
bool AudioQueueMicrophone::read(uint8_t* buffer, bool& gotPacket)
{
    gotPacket = false;
    bool ended = false;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        // A failure ends reading at once, even with chunks still ready, unlike a source that ran
        // out.
        if (!m_queue || m_failed)
            return false;
        // At most a round of the buffers, as many as the queue has.
        for (int32_t i = 0; m_drivesQueue && i < kQueueBuffers && m_queue->pump(); ++i) {
        }
        // Taken before the chunks are looked at: in the other order a last chunk could arrive in
        // between and be lost.
        ended = m_queue->sourceEnded();
    }
    {
        std::lock_guard<std::mutex> hold(m_chunkLock);
        if (!m_ready.empty()) {
            std::unique_ptr<Chunk> oldest = std::move(m_ready.front());
            m_ready.pop_front();
            std::memcpy(buffer, oldest->data.data(), m_chunkSize);
            m_free.push_back(std::move(oldest));
            gotPacket = true;
            return true;
        }
    }
    // A source that ran out gives no more once its last chunk was read.
    if (ended)
        return false;
    // Both locks are released by now, so the wait holds up neither the callback nor close.
    m_wait(kIdleWaitMs);
    return true;
}

void AudioQueueMicrophone::onInterruption(void* self, bool began)
{
    if (began)
        return;
    auto* input = static_cast<AudioQueueMicrophone*>(self);
    bool failed;
    {
        // Held across the restart, so that close cannot take the queue away and destroy it
        // meanwhile.
        std::lock_guard<std::mutex> hold(input->m_queueLock);
        if (!input->m_queue || !input->m_queue->isRunning())
            return;
        host::AudioSession::current().setActive(true);
        failed = input->m_queue->start() != host::kAudioQueueOk;
    }
    // A queue that cannot start again ends the capture; the capture thread
    // closes the input when its next read says so.
    if (failed)
        input->m_failed = true;
}

} // namespace coreplayer
