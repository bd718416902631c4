/*
 * Plays the mixer's buffers through an audio queue, or paces them by the host clock when
 * m_openError is set. On the queue path open() primes the mixer, submitBuffer() copies a record
 * into a free queue buffer, and the finished buffer comes back through onBufferDone() to refill(),
 * which asks the mixer for more. On the clock path submitted records collect in a list that pump()
 * consumes as time passes. Refills, interruptions, suspension and pumping hold the mixer's lock,
 * and close() returns both paths to their closed state.
 */
#include "platform/ios/media/CTSoundOutput.h"

#include "host/audioqueue/AudioQueueFactory.h"
#include "host/audiosession/AudioSession.h"
#include "host/mach/MachClock.h"
#include "platform/ios/media/AudioSessionModule.h"
#include "platform/ios/media/HostNanoseconds.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryLock.h"

#include <algorithm>
#include <cstring>

namespace vyr {

using coreplayer::SoundMixerHold;
using coreplayer::SoundOutputBuffer;

namespace {

constexpr double kOutputRate = 44100.0;
// Two channels of two bytes each.
constexpr int32_t kBytesPerFrame = 4;
// 44100 Hz, 16-bit, stereo in the mixer's format word.
constexpr int32_t kOutputFormatBits = 0xf;

} // namespace

std::atomic<bool> CTSoundOutput::s_keepExtraBuffers{false};
std::atomic<CTSoundOutput*> CTSoundOutput::s_processOutput{nullptr};

CTSoundOutput::~CTSoundOutput()
{
    CTSoundOutput* self = this;
    // Clears the process pointer if it still names this output; a later one made by make() stays
    // registered.
    s_processOutput.compare_exchange_strong(self, nullptr);
    shutdownOutput();
    // A callback of the last queue may still be on its way to this output.
    m_lastQueueDrain.wait();
}

std::unique_ptr<coreplayer::SoundOutputPlatform> CTSoundOutput::make(coreplayer::SoundOutputMixer& mixer)
{
    auto output = std::make_unique<CTSoundOutput>(mixer);
    s_processOutput.store(output.get());
    return output;
}

CTSoundOutput* CTSoundOutput::processOutput()
{
    return s_processOutput.load();
}

void CTSoundOutput::setSpeakerphone(int32_t value)
{
    m_mixer.storeSpeakerphone(value);
    AudioSessionModule::setSpeakerphone(value);
    AudioSessionModule::reapplyOutputOverride();
}

int32_t CTSoundOutput::speakerphone() const
{
    return m_mixer.speakerphone();
}

void CTSoundOutput::applyPlaybackMode()
{
    AudioSessionModule::registerRouteChangeListener();
    AudioSessionModule::applyPlaybackMode(m_mixer.playbackMode(), m_mixer.speakerphone());
}

host::AudioStreamFormat CTSoundOutput::outputFormat()
{
    return host::AudioStreamFormat::linearPcm(kOutputRate, 2, 16);
}

bool CTSoundOutput::open()
{
    AudioSessionModule::initialize();
    if (!m_listening) {
        // The session is remembered so that close() removes the listener from the very one it was
        // added to, even if current() has changed.
        m_listening = &host::AudioSession::current();
        m_listening->addInterruptionListener(&onInterruption, this);
    }
    applyPlaybackMode();
    m_mixer.allocateScratchBuffers();
    m_streamFormat = outputFormat();
    m_bufferBytes = kBufferBytes;
    if (!createQueue())
        return false;
    m_opened = true;
    m_pendingHead = nullptr;
    prime();
    restoreVolume();
    return true;
}

bool CTSoundOutput::createQueue()
{
    std::unique_ptr<host::AudioQueue> made;
    int32_t status = host::AudioQueueFactory::current().newOutput(m_streamFormat, &onBufferDone, this, &made);
    if (status != host::kAudioQueueOk) {
        m_openError = status;
        return false;
    }
    for (int32_t i = 0; i < kQueueBuffers; ++i) {
        status = made->allocateBuffer(kBufferBytes, &m_queueBuffers[i]);
        if (status != host::kAudioQueueOk)
            break;
        // The first buffer starts as free and can carry a full 4096 bytes at once; the other seven
        // start as never used, which limits their first load to kFirstUseBytes.
        m_queueBuffers[i]->userData = i == 0 ? kFree : kNeverUsed;
    }
    if (status == host::kAudioQueueOk)
        status = made->start();
    if (status != host::kAudioQueueOk) {
        // The queue made here is destroyed on return, so no pointer to one of its buffers may stay
        // behind.
        std::fill(std::begin(m_queueBuffers), std::end(m_queueBuffers), nullptr);
        m_openError = status;
        return false;
    }
    m_queue = std::move(made);
    return true;
}

void CTSoundOutput::prime()
{
    // A successful createQueue() does not clear m_openError; close() does. An open that follows a
    // failed one without a close between them therefore runs by the clock, and one buffer is
    // primed instead of eight.
    if (m_openError != 0) {
        m_mixer.fillBuffer(0, true);
        return;
    }
    for (int32_t i = 0; i < kQueueBuffers; ++i)
        m_mixer.fillBuffer(i, true);
}

void CTSoundOutput::restoreVolume()
{
    // A negative volume means none is known yet, so the queue's own is adopted; later opens put
    // the remembered value onto the new queue.
    if (m_volume >= 0.0f)
        m_queue->setVolume(m_volume);
    else
        m_volume = m_queue->volume();
}

bool CTSoundOutput::close()
{
    if (m_listening) {
        m_listening->removeInterruptionListener(&onInterruption, this);
        m_listening = nullptr;
    }
    m_clockFrames = 0;
    m_opened = false;
    if (m_queue) {
        m_queue->stop();
        // Taken before the queue is destroyed, because the destructor must still be able to wait
        // for callbacks that outlive it.
        m_lastQueueDrain = m_queue->callbackDrain();
    }
    m_queue.reset();
    std::fill(std::begin(m_queueBuffers), std::end(m_queueBuffers), nullptr);
    m_pendingHead = nullptr;
    m_openError = 0;
    return true;
}

// Keeps bits 4 to 15 of the caller's format word and replaces the low four, so 0x32 becomes 0x3f.
void CTSoundOutput::getFormat(int32_t* format, int32_t* bufferCount, int32_t* bufferBytes)
{
    *format = (*format & 0xfff0) | kOutputFormatBits;
    // A device plays one buffer while the next waits, mixed ahead; a file
    // paced by the run's loop takes each buffer as it is mixed, so a sound
    // lands in it when it starts rather than a buffer later.
    *bufferCount = host::AudioQueueFactory::wavIsPaced() ? 1 : 2;
    *bufferBytes = kBufferBytes;
    // The output starts over closed, its queue and listener given back.
    close();
    m_streamFormat = {};
    m_volume = -1.0f;
    m_outputLock = std::make_unique<TVgc::TMutex>();
}

void CTSoundOutput::shutdownOutput()
{
    close();
    m_outputLock.reset();
}

bool CTSoundOutput::isOpen() const
{
    return m_queue != nullptr;
}

void CTSoundOutput::submitBuffer(SoundOutputBuffer* record)
{
    if (!m_opened)
        return;
    // The clock path counts played bytes here, and a record that comes round again must start from
    // zero.
    record->consumed = 0;
    if (m_openError != 0) {
        appendPending(record);
        return;
    }
    enqueueRecord(record);
}

void CTSoundOutput::appendPending(SoundOutputBuffer* record)
{
    record->next = nullptr;
    SoundOutputBuffer** tail = &m_pendingHead;
    while (*tail)
        tail = &(*tail)->next;
    *tail = record;
}

void CTSoundOutput::enqueueRecord(SoundOutputBuffer* record)
{
    host::AudioQueueBuffer* buffer = nullptr;
    for (host::AudioQueueBuffer* candidate : m_queueBuffers) {
        if (candidate && (candidate->userData == kNeverUsed || candidate->userData == kFree)) {
            buffer = candidate;
            break;
        }
    }
    if (!buffer)
        return;
    uint32_t bytes = std::min(static_cast<uint32_t>(std::max(record->length, 0)), buffer->capacity);
    // 128 bytes are 32 frames, under a millisecond of sound, so a 4096-byte record placed in a
    // never used buffer is cut to its beginning.
    if (buffer->userData == kNeverUsed)
        bytes = std::min(bytes, kFirstUseBytes);
    std::memcpy(buffer->audioData, record->data, bytes);
    buffer->byteSize = bytes;
    // A value of zero or more marks the buffer as queued and also tells refill() which mixer
    // buffer to fill when it has played.
    buffer->userData = record->index;
    std::optional<uint64_t> startTime;
    m_queue->enqueue(buffer, &startTime);
    int32_t latency = 0;
    // The latency is in whole milliseconds: a start 5,000,000 ns ahead gives 5, while a missing or
    // already passed start time gives 0.
    if (startTime) {
        uint64_t now = host::MachClock::current().absoluteTime();
        if (*startTime > now)
            latency = static_cast<int32_t>(hostTicksToNanoseconds(*startTime - now) / 1000000);
    }
    m_mixer.bufferSubmitted(record->index, latency);
    // Mixer buffers 0 and 1 stay in rotation; higher ones are kept while the application is
    // suspended and otherwise leave as they are submitted.
    if (!s_keepExtraBuffers && record->index >= 2 && record->index < coreplayer::SoundOutputMixer::kMaxBuffers)
        m_mixer.dropBuffer(record->index);
}

void CTSoundOutput::onBufferDone(void* client, host::AudioQueue* queue, host::AudioQueueBuffer* buffer)
{
    // A thread already inside the player would nest the heap's entry.
    TVgc::initEntryLock();
    // The entry lock covers just this look at the heap and is released before runInHeap() is
    // called.
    TVgc::entryLock().lock();
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    bool inside = heap && heap->currentFrame();
    TVgc::entryLock().unlock();
    if (inside)
        return;
    struct Refill {
        CTSoundOutput* output;
        host::AudioQueue* queue;
        host::AudioQueueBuffer* buffer;
    } work{static_cast<CTSoundOutput*>(client), queue, buffer};
    coreplayer::PlayerEntryGuard::runInHeap(
        [](void* context) {
            auto* refill = static_cast<Refill*>(context);
            refill->output->refill(refill->queue, refill->buffer);
        },
        &work);
}

void CTSoundOutput::refill(host::AudioQueue* queue, host::AudioQueueBuffer* buffer)
{
    // A cheap test ahead of the lock; the queue comparison below is the one made under it.
    if (!m_opened)
        return;
    SoundMixerHold hold(m_mixer);
    // A queue closed while this callback waited for the lock is not ours.
    if (queue != m_queue.get())
        return;
    int32_t index = static_cast<int32_t>(buffer->userData);
    // Freed before the mixer fills, so that a submitBuffer() made during the fill can find this
    // buffer.
    buffer->userData = kFree;
    m_mixer.fillBuffer(index, false);
}

void CTSoundOutput::onInterruption(void* client, bool began)
{
    if (!began)
        static_cast<CTSoundOutput*>(client)->interruptionEnded();
}

void CTSoundOutput::interruptionEnded()
{
    SoundMixerHold hold(m_mixer);
    if (!m_queue || !m_queue->isRunning())
        return;
    // The session is made active before the queue is started again; if the start fails, the output
    // closes.
    host::AudioSession::current().setActive(true);
    if (m_queue->start() != host::kAudioQueueOk)
        close();
}

void CTSoundOutput::suspendOutput()
{
    // Set before buffers are added, or enqueueRecord() would drop those from index 2 up as soon as
    // they were submitted.
    s_keepExtraBuffers = true;
    if (!m_opened)
        return;
    SoundMixerHold hold(m_mixer);
    int32_t highest = -1;
    for (int32_t i = 0; i < kQueueBuffers; ++i) {
        if (m_queueBuffers[i] && m_queueBuffers[i]->userData >= 0)
            highest = i;
    }
    for (int32_t step = 1; step <= kQueueBuffers; ++step) {
        // Goes once round the eight indices, beginning after the highest queued slot: with 2 the
        // order is 3 to 7, then 0 to 2. With nothing queued, highest is -1 and the order starts at
        // 0.
        int32_t index = (highest + step + kQueueBuffers) % kQueueBuffers;
        if (!m_mixer.isBufferFree(index))
            continue;
        m_mixer.addBuffer(index);
        m_mixer.fillBuffer(index, false);
    }
}

void CTSoundOutput::resumeOutput()
{
    s_keepExtraBuffers = false;
}

void CTSoundOutput::pump()
{
    if (m_openError == 0 || !m_opened)
        return;
    SoundMixerHold hold(m_mixer);
    int32_t due = framesDue(hostNanosecondsNow());
    if (due <= 0)
        return;
    // Taking and releasing the lock waits for whoever holds it at this moment; nothing is
    // protected afterwards.
    if (m_outputLock) {
        m_outputLock->lock();
        m_outputLock->unlock();
    }
    playByClock(due);
}

int32_t CTSoundOutput::framesDue(uint64_t now)
{
    // The first call starts the clock and grants one whole buffer, 4096 / 4 = 1024 frames, so
    // playing begins at once.
    if (m_clockStart == 0) {
        m_clockStart = now;
        return m_bufferBytes / kBytesPerFrame;
    }
    // Half a second after the start 22050 frames should have played; with 21000 counted, 1050 are
    // due. The cap keeps a long gap from overflowing the narrower result.
    auto elapsed = static_cast<int64_t>(static_cast<float>(now - m_clockStart) / 1e9f * kOutputRate);
    return static_cast<int32_t>(std::min<int64_t>(elapsed - m_clockFrames, INT32_MAX));
}

void CTSoundOutput::playByClock(int32_t due)
{
    while (due > 0) {
        SoundOutputBuffer* head = m_pendingHead;
        // Frames that found nothing to play are not added to m_clockFrames, so they fall due again
        // at the next pump.
        if (!head)
            return;
        if (head->consumed >= head->length) {
            // The finished record is unlinked before the mixer is called, since the fill may
            // submit the same record again and append it to this list.
            m_pendingHead = head->next;
            head->next = nullptr;
            m_mixer.bufferSubmitted(head->index, 0);
            m_mixer.fillBuffer(head->index, false);
            continue;
        }
        int32_t bytes = std::min(head->length - head->consumed, due * kBytesPerFrame);
        head->consumed += bytes;
        m_clockFrames += bytes / kBytesPerFrame;
        due -= bytes / kBytesPerFrame;
    }
}

} // namespace vyr
