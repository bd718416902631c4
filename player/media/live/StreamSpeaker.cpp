/*
 * Takes live audio messages in and feeds a speaker output by one of two routes. G.711 and Speex
 * packets go into a jitter buffer, from which fillFromJitter hands out one decoded frame at a
 * time. For other codecs push decodes at once, shortens the samples when too much is queued and
 * enqueues buffers that come back through bufferDone. Both routes share the decoder, the current
 * format and m_queuedMs. Where locks nest, the output lock is taken before the queue or jitter
 * lock.
 */
#include "player/media/live/StreamSpeaker.h"

#include <algorithm>
#include <cstring>

#include "player/core/util/PlatformTimer.h"
#include "player/media/live/DecimatingFilter.h"
#include "player/media/live/SpeakerManager.h"
#include "player/media/live/TimeScaleFilter.h"
#include "player/media/microphone/MicrophoneFormat.h"
#include "player/media/sound/SoundDecoderFactory.h"
#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

namespace {

constexpr int32_t kSpeexJitterStep = 10;
constexpr int32_t kG711JitterStep = 20;
constexpr int32_t kSpeexFrameMs = 20;
constexpr int32_t kG711FrameMs = 10;
// Below this activity the decoder hears a quiet passage, where the jitter
// buffer may change its delay unnoticed.
constexpr int32_t kQuietActivity = 30;

bool isJitterCodecNumber(int32_t codec)
{
    return codec == kCodecALaw || codec == kCodecMuLaw || codec == kCodecSpeex;
}

// Decoders give 16-bit samples whatever the sound byte says of the coded
// ones.
int32_t decodedFrameBytes(int32_t format)
{
    return soundIsStereo(format) ? 4 : 2;
}

int32_t durationOf(const SoundData& format, int32_t rate)
{
    // Multiplied in 64 bits, as a large sample count times 1000 would overflow 32.
    return rate > 0 ? int32_t(int64_t(format.sampleCount) * 1000 / rate) : 0;
}

} // namespace

StreamSpeaker::StreamSpeaker(OutputFactory outputFactory, bool convert8kAnd16k, PlatformSoundDecoders* platformDecoders)
    : m_outputFactory(std::move(outputFactory)), m_platformDecoders(platformDecoders), m_transcoder(platformDecoders),
      m_transcodeOff(!convert8kAnd16k)
{
    if (m_outputFactory)
        m_output = m_outputFactory(*this);
    makeJitterBuffer(kG711JitterStep);
    setSoundDataFormat(m_format, 0x52, 0, true, 2, 16);
    // Registered last, because from here on the manager may call in from elsewhere and needs the
    // members set up.
    SpeakerManager::process().add(this);
}

StreamSpeaker::~StreamSpeaker()
{
    // Leaves the list first, so that the manager can no longer suspend or resume a speaker that is
    // being taken apart. The flush then comes before the jitter buffer and the output go, as it
    // still uses both.
    SpeakerManager::process().remove(this);
    flush(true);
    {
        std::lock_guard<std::mutex> hold(m_jitterLock);
        if (m_jitter)
            jitter_buffer_destroy(m_jitter);
        m_jitter = nullptr;
    }
    std::lock_guard<std::recursive_mutex> hold(m_outputLock);
    m_outputEnabled = false;
    m_output.reset();
}

void StreamSpeaker::makeJitterBuffer(int32_t step)
{
    std::lock_guard<std::mutex> hold(m_jitterLock);
    if (m_jitter)
        jitter_buffer_destroy(m_jitter);
    m_jitter = jitter_buffer_init(step);
}

void StreamSpeaker::setConcealmentSize(int32_t frameMs)
{
    // A lost frame moves the buffer on by a frame of the codec: left at the
    // buffer's step (20 ms), a loss of a 10 ms G.711 frame would round to
    // nothing, and the buffer would stand still, answering every later
    // packet as lost until it gave up and started over.
    std::lock_guard<std::mutex> hold(m_jitterLock);
    if (!m_jitter)
        return;
    spx_int32_t size = frameMs;
    jitter_buffer_ctl(m_jitter, JITTER_BUFFER_SET_CONCEALMENT_SIZE, &size);
}

int32_t StreamSpeaker::formatRate() const
{
    return soundFormatRateHz(m_format.format, 16);
}

bool StreamSpeaker::isJitterCodec() const
{
    return isJitterCodecNumber(soundByteCodec(m_format.format));
}

bool StreamSpeaker::usesJitterBuffer() const
{
    return isJitterCodec();
}

int32_t StreamSpeaker::outputSampleRate() const
{
    return formatRate();
}

int32_t StreamSpeaker::streamFormat() const
{
    return m_format.format;
}

// Picks how strongly to shorten: 0 for not at all, otherwise one frame in every interval, so
// smaller numbers catch up faster. With an estimate of 500 ms, a queue of 600 gives 0, 700 gives
// 128, 900 gives 64, 1200 gives 32 and 1800 gives 16. The tests run from the largest excess down
// and the first match wins. From an estimate of 1500 up, 128 no longer occurs, since the 20
// percent margin already reaches 300 ms.
int32_t StreamSpeaker::speedupInterval(int32_t queuedMs, int32_t estimateMs)
{
    if (queuedMs <= estimateMs * 1.2)
        return 0;
    if (queuedMs > estimateMs + 1200)
        return 16;
    if (queuedMs > estimateMs + 600)
        return 32;
    if (queuedMs > estimateMs + 300)
        return 64;
    return 128;
}

int32_t StreamSpeaker::queuedMs()
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    return m_queuedMs;
}

bool StreamSpeaker::prebuffering()
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    return m_prebuffering;
}

bool StreamSpeaker::ended()
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    return m_ended;
}

bool StreamSpeaker::hasQueuedAudio()
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    return !m_ended && m_queuedMs > 0;
}

int32_t StreamSpeaker::messageDurationMs(const MediaMessage* message)
{
    if (!message || message->dataSize() < 1)
        return 0;
    SoundData probe;
    const int32_t format = message->data()[0];
    setSoundDataFormat(probe, format, int32_t(message->dataSize() - 1), true, 2, 16);
    const int32_t rate = soundFormatRateHz(format, 16);
    const int32_t ms = durationOf(probe, rate);
    // A zero is final unless a decoder exists and the message has the format in play; only then is
    // it worth counting by decoding.
    if (ms != 0 || !m_decoder || format != m_format.format)
        return ms;
    // MP3 and AAC packets carry their own count: a decoder learns it.
    probe.data = message->data() + 1;
    probe.dataLength = int32_t(message->dataSize() - 1);
    // A decoder of its own does the counting, because running the message through m_decoder would
    // disturb the state that the playing stream depends on.
    std::unique_ptr<SoundDecoder> counter = createSoundDecoder(m_platformDecoders, soundCodec(format));
    if (!counter)
        return 0;
    counter->open(&probe, true, false);
    int64_t samples = 0;
    // With no destination the samples are only counted, 512 at a time, until the decoder answers
    // zero or an error.
    while (int32_t got = counter->decode(nullptr, 512, 0)) {
        if (got < 0)
            break;
        samples += got;
    }
    return rate > 0 ? int32_t(samples * 1000 / rate) : 0;
}

// Makes the decoder on first need. flush discards it, so after a change of format the next call
// builds one for the new codec.
bool StreamSpeaker::ensureDecoder()
{
    if (m_decoder)
        return true;
    m_decoder = createSoundDecoder(m_platformDecoders, soundCodec(m_format.format));
    if (!m_decoder)
        return false;
    m_decoder->open(&m_format, true, false);
    return true;
}

// Takes over the message and releases it on every path, so the caller must not touch it
// afterwards. The output lock is held throughout, which keeps suspendOutput and resumeOutput from
// swapping the output halfway. The steps are ordered: strip the trailer, handle an end or a drop,
// transcode, adopt the format, open the output, then decode or queue the packet.
int32_t StreamSpeaker::push(MediaMessage* message, const SoundXform* transform, const SoundXform* streamTransform)
{
    if (!message)
        return 0;
    std::lock_guard<std::recursive_mutex> output(m_outputLock);
    // A microphone message's trailer is not sound: it goes before anything
    // reads the data, whether or not a movie applies it.
    m_hasTrailer = false;
    // At least the format byte must remain once the trailer is cut off.
    if (message->streamId() == kMicrophoneStreamId && message->dataSize() >= uint32_t(1 + kTransformTrailerBytes)) {
        const uint32_t kept = message->dataSize() - kTransformTrailerBytes;
        int32_t fields[5];
        // Copied out rather than read through a cast, since the trailer can begin at an address
        // not aligned for 32-bit fields.
        std::memcpy(fields, message->data() + kept, sizeof fields);
        m_trailerTransform = SoundXform{fields[0], fields[1], fields[2], fields[3], fields[4]};
        m_hasTrailer = true;
        message->setDataSizeField(kept);
    }
    m_hasStreamTransform = streamTransform != nullptr;
    if (streamTransform)
        m_streamTransform = *streamTransform;

    // Between suspendOutput and resumeOutput messages are consumed unheard, and the caller still
    // learns how long each would have played.
    if (!m_outputEnabled) {
        SoundData probe;
        const int32_t format = message->dataSize() > 0 ? message->data()[0] : m_format.format;
        setSoundDataFormat(probe, format, int32_t(message->dataSize()) - 1, true, 2, 16);
        message->release();
        return durationOf(probe, soundFormatRateHz(format, 16));
    }
    bool jitterMode = isJitterCodec();
    const uint32_t size = message->dataSize();
    int32_t queued;
    bool prebuffering;
    int32_t estimate;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_ended = size == 0;
        queued = m_queuedMs;
        prebuffering = m_prebuffering;
        estimate = m_estimator.estimate();
    }
    if (size == 0) {
        m_dropMs = 0;
        bool start = false;
        {
            std::lock_guard<std::mutex> hold(m_queueLock);
            m_estimator.closeBurst();
            // No more audio is coming for now, so what is queued starts even below the estimate. A
            // talk of 80 ms would otherwise wait for good, as the estimate is at least 120.
            start = m_prebuffering && m_queuedMs >= 1;
            if (start)
                m_prebuffering = false;
        }
        if (start && m_output)
            m_output->resume();
        m_speedup.reset();
        message->release();
        return 0;
    }
    // A drop begun earlier goes on, each message paying off its own duration, until the debt is
    // used up.
    if (m_dropMs >= 1) {
        m_dropMs -= messageDurationMs(message);
        message->release();
        return 0;
    }
    if (!jitterMode && queued >= JitterEstimator::kMaximumMs) {
        // The queue has reached 3000 ms, so enough is skipped to bring it back near the estimate.
        // With an estimate of 500 and a message of 26 ms, this one goes and 2474 ms more are to
        // follow.
        m_dropMs = JitterEstimator::kMaximumMs - estimate - messageDurationMs(message);
        message->release();
        return 0;
    }
    // Holding the output still lets the queue build up to the estimate; decodeBuffer resumes it.
    // Jitter codecs are left out because their buffer does its own delaying.
    if (!jitterMode && prebuffering && m_output && !m_output->isPaused())
        m_output->pause();
    // The result may be a different message with a different format byte, so size and format are
    // read again below.
    if (!m_transcodeOff)
        message = m_transcoder.transcode(message);

    const uint32_t length = message->dataSize();
    const int32_t formatByte = message->data()[0];
    if (formatByte == m_format.format) {
        setSoundDataFormat(m_format, formatByte, int32_t(length - 1), false, 2, 16);
    } else {
        // A stream's header packet alone says nothing of the format in play.
        if (length == 5 && (formatByte == 0x0B || formatByte == 0x0F)) {
            message->release();
            return 0;
        }
        const int32_t oldCodec = soundByteCodec(m_format.format);
        const int32_t newCodec = soundByteCodec(formatByte);
        // The old decoder, speedup filter, queued buffers and open output all belong to the old
        // format. The output is opened again further down, once m_format holds the new one.
        flush(true);
        const bool oldSpeex = oldCodec == kCodecSpeex;
        const bool newSpeex = newCodec == kCodecSpeex;
        if (isJitterCodecNumber(oldCodec) && isJitterCodecNumber(newCodec) && oldSpeex != newSpeex)
            makeJitterBuffer(newSpeex ? kSpeexJitterStep : kG711JitterStep);
        // Comes after any rebuild above, as a setting made on the old buffer would be lost with
        // it.
        if (isJitterCodecNumber(newCodec))
            setConcealmentSize(newSpeex ? kSpeexFrameMs : kG711FrameMs);
        setSoundDataFormat(m_format, formatByte, int32_t(length - 1), true, 2, 16);
        jitterMode = isJitterCodec();
        {
            std::lock_guard<std::mutex> hold(m_queueLock);
            m_estimator.resetSlot();
        }
        m_speedup.reset();
    }
    const int32_t rate = formatRate();
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_estimator.noteArrival(platformGetTimerMs(), message->timestamp(), durationOf(m_format, rate));
    }
    if (!m_output || !m_output->open()) {
        // Without an open output, transcoding is switched on for the messages that follow, so that
        // 8 and 16 kHz codecs reach the next attempt as 11025 or 22050 Hz PCM, which the output
        // may accept.
        m_transcodeOff = false;
        m_dropMs = 0;
        {
            std::lock_guard<std::mutex> hold(m_queueLock);
            m_ended = true;
            m_estimator.closeBurst();
        }
        message->release();
        return 0;
    }
    m_format.data = message->data() + 1;
    m_format.dataLength = int32_t(length - 1);
    int32_t result = 0;
    if (ensureDecoder()) {
        if (jitterMode) {
            // Nothing is decoded here. The decoder was still needed beforehand, since
            // fillFromJitter refuses to work without one.
            jitterPut(message);
        } else {
            m_decoder->open(&m_format, false, false);
            int32_t ms = 0;
            decodeBuffer(message, ms, transform);
            result = ms;
            if (soundByteCodec(m_format.format) == kCodecMp3) {
                // One message can hold several MP3 frames, and each call takes out one buffer's
                // worth until the decoder has no more.
                while (decodeBuffer(message, ms, transform) > 0)
                    result += ms;
            }
        }
    }
    // The data goes with the message: nothing may read it after.
    m_format.data = nullptr;
    m_format.dataLength = 0;
    message->release();
    if (result == 0)
        result = m_format.sampleCount << (3 - soundByteRateIndex(m_format.format));
    return result;
}

// Combines the source's own transform with the caller's. One given for the stream takes precedence
// over one from a microphone trailer, and with neither a default one stands in. Without a caller's
// transform the samples stay as they are, whatever the source carried.
void StreamSpeaker::applyTransform(SpeakerOutputBuffer* buffer, int32_t frames, const SoundXform* transform)
{
    if (!transform)
        return;
    SoundXform source;
    if (m_hasStreamTransform)
        source = m_streamTransform;
    else if (m_hasTrailer)
        source = m_trailerTransform;
    const SoundXform combined = SoundXform::concat(source, *transform);
    if (!combined.isIdentity())
        combined.apply(reinterpret_cast<int16_t*>(buffer->data), frames, soundIsStereo(m_format.format));
}

// Decodes one buffer from m_format, whose data must already be set and opened in the decoder, and
// queues it. The answer is the number of sample frames decoded, while outMs tells how long they
// will play after any shortening. The two can differ, and the loop in push relies on the first to
// see whether the decoder is empty.
int32_t StreamSpeaker::decodeBuffer(MediaMessage* message, int32_t& outMs, const SoundXform* transform)
{
    outMs = 0;
    const int32_t frameBytes = decodedFrameBytes(m_format.format);
    // Computed in 64 bits so that a huge sample count is refused below instead of wrapping to a
    // small buffer.
    const int64_t bytes = int64_t(m_format.sampleCount) * frameBytes + kBufferSlackBytes;
    if (m_format.sampleCount < 1 || bytes > INT32_MAX)
        return 0;
    SpeakerOutputBuffer* buffer = getBuffer(int32_t(bytes));
    if (!buffer)
        return 0;
    const int32_t r = m_decoder->decode(buffer->data, m_format.sampleCount, 0);
    buffer->length = std::max(r, 0) * frameBytes;
    if (r < 1) {
        // The buffer never reached the output, so no bufferDone will come and it must be freed
        // here.
        std::lock_guard<std::mutex> hold(m_queueLock);
        buffer->free = true;
        return r;
    }
    applyTransform(buffer, r, transform);
    int32_t q;
    int32_t e;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        q = m_queuedMs;
        e = m_estimator.estimate();
    }
    const int32_t rate = formatRate();
    const int32_t capacityFrames = buffer->capacity / frameBytes;
    int32_t ms;
    const int32_t interval = speedupInterval(q, e);
    if (interval > 0) {
        if (!m_speedup) {
            if (soundIsStereo(m_format.format))
                m_speedup = std::make_unique<DecimatingFilter>();
            else
                m_speedup = std::make_unique<TimeScaleFilter>();
        }
        int32_t t = m_speedup->process(*buffer, r, interval, m_format.format);
        // A refusal answers the room it needed: the buffer plays unshortened.
        if (t > capacityFrames || t < 0)
            t = r;
        ms = int32_t(int64_t(t) * 1000 / rate);
        buffer->length = t * frameBytes;
    } else {
        ms = int32_t(int64_t(r) * 1000 / rate);
        if (m_speedup) {
            // A filter made earlier keeps getting the buffers at interval 0, because its answer
            // may still differ from r; length and duration then follow that answer. No filter is
            // made just for this.
            int32_t t = m_speedup->process(*buffer, r, 0, m_format.format);
            if (t > capacityFrames || t < 0)
                t = r;
            if (t == 0) {
                ms = 0;
                buffer->length = 0;
            } else if (t != r) {
                ms += int32_t(int64_t(t - r) * 1000 / rate);
                buffer->length = t * frameBytes;
            }
        }
    }
    buffer->timestamp = int32_t(message->timestamp()) + ms;
    buffer->duration = ms;
    outMs = ms;
    bool start = false;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        // Added before the buffer is enqueued, because bufferDone subtracts the same duration and
        // could otherwise run first and see a queue that is too short.
        m_queuedMs += ms;
        if (ms <= 0)
            buffer->free = true;
    }
    if (ms > 0 && m_output)
        m_output->enqueue(buffer);
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        // Playback begins once the queue covers the estimate: at 400 ms and 26 ms a buffer, the
        // sixteenth brings it to 416. The flag is cleared under the lock and the output resumed
        // outside it.
        start = m_prebuffering && m_queuedMs >= m_estimator.estimate();
        if (start)
            m_prebuffering = false;
    }
    if (start && m_output)
        m_output->resume();
    return r;
}

// Files a packet for fillFromJitter to fetch later. The format byte is left off, so the buffer
// holds only coded sound.
void StreamSpeaker::jitterPut(MediaMessage* message)
{
    const uint32_t length = message->dataSize() - 1;
    // The output takes packets back through a buffer of this size; a
    // larger one could not come out whole.
    if (length > uint32_t(kJitterPacketBytes))
        return;
    {
        std::lock_guard<std::mutex> hold(m_jitterLock);
        if (!m_jitter)
            return;
        JitterBufferPacket packet{};
        packet.data = reinterpret_cast<char*>(message->data() + 1);
        packet.len = length;
        packet.timestamp = message->timestamp();
        packet.span = uint32_t(m_span);
        // With no destroy callback set, the Speex library copies the bytes, so push may release
        // the message afterwards.
        jitter_buffer_put(m_jitter, &packet);
    }
    // There is no prebuffering on this route: the output has to run for packets to be drawn.
    if (m_output && m_output->isPaused())
        m_output->resume();
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_prebuffering = false;
}

// Produces one frame, 20 ms of Speex or 10 ms of G.711. It tries the rest of the last packet
// first, then an insertion still under way, and only then asks the jitter buffer for a new packet.
// A result below 1 means that there is nothing to play, and the buffer's length stays 0.
int32_t StreamSpeaker::fillFromJitter(SpeakerOutputBuffer* buffer)
{
    if (!buffer)
        return -1;
    buffer->length = 0;
    buffer->duration = 0;
    buffer->cleared = 0;
    const int32_t codec = soundByteCodec(m_format.format);
    if (!m_decoder || !isJitterCodecNumber(codec))
        return -1;
    const bool speex = codec == kCodecSpeex;
    const int32_t frameMs = speex ? kSpeexFrameMs : kG711FrameMs;
    const int32_t frameSamples = speex ? 320 : 80;
    {
        std::lock_guard<std::mutex> hold(m_jitterLock);
        if (!m_jitter)
            return 0;
    }
    const int32_t frameBytes = decodedFrameBytes(m_format.format);
    if (frameSamples * frameBytes > buffer->capacity)
        return -1;
    const int32_t rate = formatRate();
    void* out = buffer->data;
    // A packet may carry several frames. With two Speex frames at 16 kHz in a packet stamped 1000,
    // the first call ends at time 1020 and the second finds the other frame here and ends at 1040.
    int32_t r = m_decoder->decode(out, frameSamples, 0);
    int32_t bufferTime = 0;
    if (r >= 1) {
        {
            std::lock_guard<std::mutex> hold(m_jitterLock);
            jitter_buffer_tick(m_jitter);
        }
        m_decodedMs += int32_t(int64_t(r) * 1000 / rate);
        bufferTime = m_packetTime + m_decodedMs;
    } else {
        // The last packet is used up, so the time decoded from it becomes the span that jitterPut
        // gives to new packets.
        if (m_decodedMs > 0)
            m_span = m_decodedMs;
        if (m_insertionLeft > 0) {
            // Concealment stops after a run of lost frames and gives silence's place to an empty
            // result; the next real packet sets the count back to 0.
            r = m_concealed <= kMaxConcealed ? m_decoder->conceal(out, frameSamples) : 0;
            m_insertionLeft -= frameMs;
            m_insertionTime += frameMs;
            bufferTime = m_insertionTime;
            ++m_concealed;
        } else {
            JitterBufferPacket packet{};
            // The library writes into this array, which must outlive the call because the decoder
            // reads from it on later calls too.
            packet.data = reinterpret_cast<char*>(m_jitterPacket);
            packet.len = kJitterPacketBytes;
            spx_int32_t offset = 0;
            int status;
            {
                std::lock_guard<std::mutex> hold(m_jitterLock);
                status = jitter_buffer_get(m_jitter, &packet, frameMs, &offset);
            }
            switch (status) {
            case JITTER_BUFFER_OK:
                m_format.data = m_jitterPacket;
                m_format.dataLength = int32_t(std::min<spx_uint32_t>(packet.len, kJitterPacketBytes));
                m_decoder->open(&m_format, false, false);
                m_packetTime = int32_t(packet.timestamp);
                m_concealed = 0;
                r = m_decoder->decode(out, frameSamples, 0);
                m_decodedMs = frameMs;
                bufferTime = int32_t(packet.timestamp) + frameMs;
                break;
            case JITTER_BUFFER_MISSING:
                r = m_concealed <= kMaxConcealed ? m_decoder->conceal(out, frameSamples) : 0;
                ++m_concealed;
                bufferTime = int32_t(packet.timestamp) + frameMs;
                break;
            case JITTER_BUFFER_INSERTION:
                r = m_decoder->conceal(out, frameSamples);
                // The buffer wants its delay stretched by packet.span. Of a 40 ms span with 20 ms
                // frames, one frame is made now and the remaining 20 ms are left for the next
                // call.
                m_insertionLeft = int32_t(packet.span) - frameMs;
                m_insertionTime = int32_t(packet.timestamp) + frameMs;
                bufferTime = m_insertionTime;
                break;
            default:
                bufferTime = 0;
                break;
            }
            std::lock_guard<std::mutex> hold(m_jitterLock);
            if (m_decoder->activity() < kQuietActivity)
                jitter_buffer_update_delay(m_jitter, &packet, nullptr);
            jitter_buffer_tick(m_jitter);
        }
    }
    if (r < 1)
        return r;
    buffer->length = r * frameBytes;
    buffer->timestamp = bufferTime;
    buffer->duration = int32_t(int64_t(r) * 1000 / rate);
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        // Balanced by bufferDone, which takes the same duration off again.
        m_queuedMs += buffer->duration;
    }
    if (m_hasStreamTransform && !m_streamTransform.isIdentity())
        m_streamTransform.apply(reinterpret_cast<int16_t*>(buffer->data), r, soundIsStereo(m_format.format));
    return r;
}

// Hands out a buffer marked as in use, recycling a free one only if its capacity matches exactly.
// The first free buffer of another size is discarded and a new one made, so the pool drifts
// towards the size now needed, by at most one eviction a call.
SpeakerOutputBuffer* StreamSpeaker::getBuffer(int32_t bytes)
{
    if (bytes < 1)
        return nullptr;
    std::lock_guard<std::mutex> hold(m_queueLock);
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it) {
        SpeakerOutputBuffer* buffer = it->get();
        if (!buffer->free)
            continue;
        if (buffer->capacity == bytes) {
            buffer->free = false;
            buffer->length = 0;
            return buffer;
        }
        // Unregistered before it is destroyed, so the output keeps no pointer to it. The loop must
        // end after the erase, which invalidates the iterator.
        if (m_output)
            m_output->unregisterBuffer(buffer);
        m_buffers.erase(it);
        break;
    }
    auto buffer = std::make_unique<SpeakerOutputBuffer>(bytes);
    buffer->owner = this;
    SpeakerOutputBuffer* made = buffer.get();
    m_buffers.insert(m_buffers.begin(), std::move(buffer));
    if (m_output)
        m_output->registerBuffer(made);
    return made;
}

// Returns a played buffer to the pool and notes its timestamp with the current timer, the pair
// from which time() counts on.
void StreamSpeaker::bufferDone(SpeakerOutputBuffer* buffer)
{
    if (!buffer)
        return;
    std::lock_guard<std::mutex> hold(m_queueLock);
    buffer->free = true;
    m_queuedMs -= buffer->duration;
    m_lastBufferTime = m_reportedTime = buffer->timestamp;
    m_lastBufferRealTime = platformGetTimerMs();
    if (m_queuedMs < 1 && !isJitterCodec()) {
        // The queue ran dry, so the estimate has to be filled again before sound resumes; the next
        // push pauses the output for that.
        m_prebuffering = true;
        m_lastBufferTime = 0;
    }
}

// Runs on from the last finished buffer by the time elapsed: one stamped 5000 and done 15 ms ago
// gives 5015. When ended, paused or out of audio, it repeats the last reported value, so the clock
// stands still.
int32_t StreamSpeaker::time()
{
    bool paused = false;
    {
        // Released before the queue lock is taken, so the two are not held together here.
        std::lock_guard<std::recursive_mutex> output(m_outputLock);
        if (m_outputEnabled && m_output)
            paused = m_output->isPaused();
    }
    std::lock_guard<std::mutex> hold(m_queueLock);
    if (m_ended || m_queuedMs < 1 || paused || m_lastBufferRealTime == 0)
        return m_reportedTime;
    m_reportedTime = m_lastBufferTime + (platformGetTimerMs() - m_lastBufferRealTime);
    return m_reportedTime;
}

void StreamSpeaker::deleteBuffers()
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    for (auto& buffer : m_buffers) {
        if (m_output)
            m_output->unregisterBuffer(buffer.get());
    }
    m_buffers.clear();
}

// Brings the speaker back to its state before playback. The output is stopped before the buffers
// are deleted, since it may be playing from them. The lock is recursive because push and
// suspendOutput already hold it when they call this.
void StreamSpeaker::flush(bool drop)
{
    std::lock_guard<std::recursive_mutex> output(m_outputLock);
    if (m_output)
        m_output->stop();
    if (drop)
        deleteBuffers();
    if (m_output)
        m_output->close();
    m_decoder.reset();
    m_speedup.reset();
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_queuedMs = 0;
        m_prebuffering = true;
        m_ended = true;
        m_lastBufferTime = 0;
        m_lastBufferRealTime = 0;
    }
    {
        std::lock_guard<std::mutex> hold(m_jitterLock);
        if (m_jitter)
            jitter_buffer_reset(m_jitter);
    }
    m_insertionLeft = 0;
    m_concealed = 0;
}

// Gives the platform output up entirely while the speaker lives on. Disabling comes with the flush
// under one lock, so no push can slip in and reopen it.
void StreamSpeaker::suspendOutput()
{
    std::lock_guard<std::recursive_mutex> output(m_outputLock);
    m_outputEnabled = false;
    flush(true);
    m_output.reset();
}

void StreamSpeaker::resumeOutput()
{
    std::lock_guard<std::recursive_mutex> output(m_outputLock);
    // A new output is built rather than the old one reopened, so the factory can choose afresh.
    // The next push opens it and makes a decoder.
    if (m_outputFactory)
        m_output = m_outputFactory(*this);
    m_outputEnabled = true;
}

} // namespace coreplayer
