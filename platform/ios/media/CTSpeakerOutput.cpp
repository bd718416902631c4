/*
 * Plays the speaker's decoded audio through an audio queue that is kept filled from a list of
 * pending buffers. open() makes and primes the queue, and each finished queue buffer comes back
 * through onStreamBufferDone() to refill(), which copies pending audio into it and then takes more
 * from the owner. m_lock guards the queue and the list, so refill() and its helpers expect it to
 * be held. Buffers go back to the owner through bufferDone() once they are played out or when
 * stop() empties the list.
 */
#include "platform/ios/media/CTSpeakerOutput.h"

#include "host/audioqueue/AudioQueueFactory.h"
#include "host/audiosession/AudioSession.h"
#include "platform/ios/media/AudioSessionModule.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryLock.h"

#include <algorithm>
#include <cstring>

namespace vyr {

using coreplayer::SpeakerOutputBuffer;

namespace {

class LockHold {
public:
    explicit LockHold(TVgc::TMutex& lock) : m_lock(lock) { m_lock.lock(); }
    ~LockHold() { m_lock.unlock(); }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

private:
    TVgc::TMutex& m_lock;
};

// True while the player's heap has a current frame, in which case a queue callback must not enter
// the heap again.
bool insidePlayer()
{
    TVgc::initEntryLock();
    TVgc::entryLock().lock();
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    bool inside = heap && heap->currentFrame();
    TVgc::entryLock().unlock();
    return inside;
}

// Masks off the low four bits, which hold sample size and channels, before comparing the codec
// part.
bool isPacketCodec(int32_t format)
{
    int32_t codec = format & 0xfff0;
    return codec == 0x70 || codec == 0x80 || codec == 0xb0;
}

} // namespace

CTSpeakerOutput::CTSpeakerOutput(coreplayer::SpeakerOutputOwner& owner) : m_owner(owner)
{
    AudioSessionModule::initialize();
}

CTSpeakerOutput::~CTSpeakerOutput()
{
    close();
}

std::unique_ptr<SpeakerOutputBuffer> CTSpeakerOutput::newBuffer(int32_t capacity)
{
    return std::make_unique<SpeakerOutputBuffer>(capacity);
}

// Bit 1 selects 16-bit samples and bit 0 stereo: a low part of 3 gives 4 bytes, 2 gives 2 and 0
// gives 1.
int32_t CTSpeakerOutput::bytesPerFrame(int32_t format)
{
    return ((format & 2) ? 2 : 1) * ((format & 1) ? 2 : 1);
}

int32_t CTSpeakerOutput::bufferBytesFor(int32_t sampleRate, int32_t format)
{
    int32_t frame = bytesPerFrame(format);
    int32_t second = sampleRate * frame;
    // Packet codecs get 40 ms and the others 100 ms: at 16000 Hz, 16-bit mono, that is 1280 or
    // 3200 bytes. At 11025 Hz, 16-bit stereo, a tenth of a second is 4410 bytes, cut to 4408 to
    // end on a frame.
    int32_t bytes = isPacketCodec(format) ? second / 100 * 4 : second / 10;
    // A buffer ending inside a frame would shift every later sample.
    return bytes - bytes % frame;
}

bool CTSpeakerOutput::open()
{
    if (!m_listening) {
        m_listening = &host::AudioSession::current();
        m_listening->addInterruptionListener(&onInterruption, this);
    }
    AudioSessionModule::registerRouteChangeListener();
    {
        // The speaker opens its output for every message it plays; a queue
        // made already plays on.
        LockHold hold(m_lock);
        if (m_paused || m_queue)
            return true;
    }
    // createQueue() takes m_lock itself, which is why the check above sits in a block that has
    // released it.
    return createQueue();
}

bool CTSpeakerOutput::createQueue()
{
    int32_t format = m_owner.streamFormat();
    auto stream = host::AudioStreamFormat::linearPcm(m_owner.outputSampleRate(), (format & 1) ? 2 : 1, (format & 2) ? 16 : 8);
    std::unique_ptr<host::AudioQueue> made;
    if (host::AudioQueueFactory::current().newOutput(stream, &onStreamBufferDone, this, &made) != host::kAudioQueueOk)
        return false;
    made->setVolume(1.0f);
    m_bufferBytes = bufferBytesFor(m_owner.outputSampleRate(), format);
    m_frameBytes = bytesPerFrame(format);
    LockHold hold(m_lock);
    m_queue = std::move(made);
    // refill() turns away buffers unless this is set, so it has to come before the priming loop.
    m_accepting = true;
    for (int32_t i = 0; i < kQueueBuffers; ++i) {
        // A failed allocation ends the loop, and the queue is started with the buffers it already
        // has.
        if (m_queue->allocateBuffer(static_cast<uint32_t>(m_bufferBytes), &m_buffers[i]) != host::kAudioQueueOk)
            break;
        m_buffers[i]->userData = i;
        refill(m_queue.get(), m_buffers[i]);
    }
    if (m_queue && m_queue->start() == host::kAudioQueueOk) {
        m_running = true;
        return true;
    }
    m_queue.reset();
    std::fill(std::begin(m_buffers), std::end(m_buffers), nullptr);
    return false;
}

void CTSpeakerOutput::stop()
{
    LockHold hold(m_lock);
    if (m_running) {
        m_running = false;
        m_queue->stop();
        std::fill(std::begin(m_buffers), std::end(m_buffers), nullptr);
        // A callback waiting for m_lock finds this cleared when it gets in, and leaves its buffer
        // alone.
        m_accepting = false;
        m_queue.reset();
    }
    // Buffers gathered while paused, or primed into a queue that could not
    // start, are the speaker's as much as those of a running queue.
    m_pendingCount = 0;
    m_headOffset = 0;
    while (SpeakerOutputBuffer* buffer = m_pendingHead) {
        // Unlinked before it is handed back, because the buffer belongs to the owner from
        // bufferDone() on.
        m_pendingHead = buffer->nextOfOutput;
        buffer->nextOfOutput = nullptr;
        m_owner.bufferDone(buffer);
    }
}

void CTSpeakerOutput::close()
{
    // The listener goes first, so that the end of an interruption cannot restart a queue that is
    // being stopped.
    if (m_listening) {
        m_listening->removeInterruptionListener(&onInterruption, this);
        m_listening = nullptr;
    }
    stop();
}

void CTSpeakerOutput::enqueue(SpeakerOutputBuffer* buffer)
{
    // Audio that arrives while paused waits for the resume: the speaker
    // pauses its output while it gathers its first buffers, and a buffer
    // dropped here would never go back to it.
    LockHold hold(m_lock);
    appendPending(buffer);
}

void CTSpeakerOutput::appendPending(SpeakerOutputBuffer* buffer)
{
    buffer->nextOfOutput = nullptr;
    SpeakerOutputBuffer** tail = &m_pendingHead;
    while (*tail)
        tail = &(*tail)->nextOfOutput;
    *tail = buffer;
    ++m_pendingCount;
}

void CTSpeakerOutput::onStreamBufferDone(void* client, host::AudioQueue* queue, host::AudioQueueBuffer* buffer)
{
    if (insidePlayer())
        return;
    struct Refill {
        CTSpeakerOutput* output;
        host::AudioQueue* queue;
        host::AudioQueueBuffer* buffer;
    } work{static_cast<CTSpeakerOutput*>(client), queue, buffer};
    coreplayer::PlayerEntryGuard::runInHeap(
        [](void* context) {
            auto* refill = static_cast<Refill*>(context);
            // The lock is taken inside the heap entry, so a callback waiting to enter the heap
            // does not hold up others that need m_lock.
            LockHold hold(refill->output->m_lock);
            refill->output->refill(refill->queue, refill->buffer);
        },
        &work);
}

void CTSpeakerOutput::refill(host::AudioQueue* queue, host::AudioQueueBuffer* buffer)
{
    // A queue stopped while this callback waited for the lock is gone.
    if (!m_accepting || queue != m_queue.get())
        return;
    // While paused the queue keeps cycling on zeros, and the pending audio is left untouched for
    // the resume.
    if (m_paused) {
        std::memset(buffer->audioData, 0, buffer->capacity);
        buffer->byteSize = buffer->capacity;
    } else {
        copyPending(buffer);
        takeFromOwner();
    }
    if (m_queue->enqueue(buffer, nullptr) != host::kAudioQueueOk)
        m_queue->stop();
}

void CTSpeakerOutput::copyPending(host::AudioQueueBuffer* buffer)
{
    uint32_t filled = 0;
    while (SpeakerOutputBuffer* source = m_pendingHead) {
        uint32_t length = static_cast<uint32_t>(std::clamp(source->length, 0, source->capacity));
        // m_headOffset counts the bytes of the head already played. A 10000-byte source with
        // 4000-byte queue buffers goes out as 4000, 4000 and 2000, and returns to the owner after
        // the last piece.
        uint32_t left = length - std::min(m_headOffset, length);
        if (filled + left > buffer->capacity) {
            // A source longer than a whole queue buffer would never fit and
            // would hold up all later audio: it plays in pieces.
            if (filled == 0) {
                std::memcpy(buffer->audioData, source->data + m_headOffset, buffer->capacity);
                m_headOffset += buffer->capacity;
                filled = buffer->capacity;
            }
            // A source that does not fit behind audio already copied waits whole for the next
            // queue buffer.
            break;
        }
        std::memcpy(buffer->audioData + filled, source->data + (length - left), left);
        filled += left;
        m_headOffset = 0;
        m_pendingHead = source->nextOfOutput;
        source->nextOfOutput = nullptr;
        --m_pendingCount;
        m_owner.bufferDone(source);
    }
    if (filled == 0) {
        // With nothing pending, half a buffer of zeros keeps the queue calling back, and new audio
        // waits less than behind a full one. Of 4412 bytes with 4-byte frames, half is 2206, cut
        // to 2204.
        filled = buffer->capacity / 2;
        filled -= filled % static_cast<uint32_t>(m_frameBytes);
        std::memset(buffer->audioData, 0, filled);
    }
    buffer->byteSize = filled;
}

void CTSpeakerOutput::takeFromOwner()
{
    // Takes at most two buffers a refill. The count is tested before appending, so this loop can
    // bring it to one above kPendingLimit.
    for (int32_t taken = 0; taken < 2 && m_pendingCount <= kPendingLimit; ++taken) {
        SpeakerOutputBuffer* source = m_owner.getBuffer(m_bufferBytes);
        if (!source)
            return;
        if (m_owner.fillFromJitter(source) < 1) {
            // An unfilled buffer still came from the owner and has to be returned, or it would be
            // lost to it.
            m_owner.bufferDone(source);
            return;
        }
        appendPending(source);
    }
}

void CTSpeakerOutput::onInterruption(void* client, bool began)
{
    if (!began)
        static_cast<CTSpeakerOutput*>(client)->interruptionEnded();
}

void CTSpeakerOutput::interruptionEnded()
{
    // The result is carried out of the locked block because close() goes through stop(), which
    // takes m_lock again.
    bool failed;
    {
        LockHold hold(m_lock);
        if (!m_queue || !m_queue->isRunning())
            return;
        failed = m_queue->start() != host::kAudioQueueOk;
    }
    if (failed)
        close();
}

} // namespace vyr
