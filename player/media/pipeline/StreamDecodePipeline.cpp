/*
 * Runs one stream's decoding on an audio and a video thread. pushSample sorts samples into two
 * queues; the audio thread feeds its decoder and moves the PCM into m_ring for readPcm, while the
 * video thread feeds the video decoder, whose pictures reach getVideoFrame through m_frames or
 * straight from the decoder. m_decoderLock guards the video decoder, m_ringLock the existence of
 * the ring, and m_controlLock keeps seek and openVideo apart. Threads are joined before the
 * decoders or the ring they use are torn down, and started last. A video decoder that fails with
 * the fallback code is replaced by one from a later row of kRows.
 */
#include "player/media/pipeline/StreamDecodePipeline.h"

#include <algorithm>
#include <cstring>

#include "player/core/util/ScopedLock.h"
#include "player/media/StreamDecoder.h"
#include "player/media/StreamSample.h"
#include "player/media/pipeline/StreamDecoderMaker.h"
#include "player/media/pipeline/VideoComponentHost.h"
#include "player/media/sound/AudioFormatRecord.h"
#include "player/media/video/VideoFormatRecord.h"

namespace coreplayer {

namespace {

// queryCapabilities hands out both lists as they stand, so their order is what the caller
// receives.
constexpr int32_t kVideoCodecs[] = {4, 5, 2, kNoTrack, 3, 6};
constexpr int32_t kAudioFormats[] = {0x20, 0xE0, 0xA0, 0x60, 0x50, 0x40, 0xB0, 0x10, 0x70, 0x80, 0x00, 0x30, kNoTrack};

// One way of decoding a codec. Rows are tried from the top, so of two rows for one codec the upper
// is preferred, and a fallback looks only below the row that failed.
struct DecoderRow {
    int32_t codec;
    // Row 0 asks the stream's component host; the others make a software
    // decoder of the kind.
    bool platform;
    StreamDecoderMaker::VideoKind kind;
};

// The kind in a platform row is not read, because makeRowDecoder branches on platform first.
constexpr DecoderRow kRows[StreamDecodePipeline::kRowCount] = {
    {kVideoCodecAvc, true, StreamDecoderMaker::kVp6Decoder},
    {4, false, StreamDecoderMaker::kVp6Decoder},
    {5, false, StreamDecoderMaker::kVp6Decoder},
    {2, false, StreamDecoderMaker::kSorensonDecoder},
    {3, false, StreamDecoderMaker::kScreenDecoder},
    {6, false, StreamDecoderMaker::kScreenDecoder},
};

// The vendor whose decoders a format with flags bit 0 refuses.
constexpr char kRefusedVendor[] = "Broadcom";
// With one chunk in reserve, ten chunks hold 36864 bytes, about 209 ms at 176400 bytes a second;
// the audio thread's idle wait has to stay well below that.
constexpr int32_t kChunkSize = 4096;
constexpr int32_t kChunkCount = 10;
constexpr int32_t kAudioIdleMs = 20;
// The short wait is for a sample the decoder would not take yet; the long one is for when there is
// nothing to do, and Wake::set cuts it short.
constexpr int32_t kVideoBusyWaitMs = 5;
constexpr int32_t kVideoIdleWaitMs = 1000;
constexpr int32_t kFallbackErrorCode = 3;

bool isAudioSample(int32_t kind) {
    return kind == kMediaAudio || kind == kMediaAudioGap || kind == kMediaAudioConfiguration;
}

bool isVideoSample(int32_t kind) {
    return kind == kMediaVideo || kind == kMediaVideoConfiguration;
}

// A null list or a capacity of zero or less copies nothing. With room for 4 of the 6 video codecs,
// 4 are copied, while the count reported by queryCapabilities is still 6.
void copyList(const int32_t* list, int32_t count, int32_t* out, int32_t capacity) {
    if (out && capacity > 0)
        std::copy(list, list + std::min(count, capacity), out);
}

AudioFormatRecord audioRecord(const StreamFormat& format) {
    AudioFormatRecord record;
    record.codecId = format.audioFormat;
    record.codec = format.audioFormat;
    record.sampleRate = static_cast<int32_t>(format.audioInput.sampleRate);
    record.channels = format.audioInput.channels;
    record.bytesPerSample = format.audioInput.bytesPerSample;
    return record;
}

PcmFormat pcmOf(const AudioFormatRecord& record) {
    PcmFormat pcm;
    // A negative rate becomes 0; cast directly, -1 would turn into 4294967295.
    pcm.sampleRate = static_cast<uint32_t>(std::max(record.sampleRate, 0));
    pcm.channels = record.channels;
    pcm.bytesPerSample = record.bytesPerSample;
    return pcm;
}

} // namespace

// The flag stays set until a wait uses it up, so a wake that comes before the thread goes to sleep
// is not lost. Several calls before one wait count as one.
void StreamDecodePipeline::Wake::set() {
    ScopedLock hold(m_mutex);
    m_set = true;
    m_mutex.notifyAll();
}

// Waits once, without a loop: returning early does no harm, because the thread loops look at their
// state again after each wait.
void StreamDecodePipeline::Wake::wait(uint32_t milliseconds) {
    ScopedLock hold(m_mutex);
    if (!m_set)
        m_mutex.waitFor(milliseconds);
    m_set = false;
}

StreamDecodePipeline::StreamDecodePipeline(StreamDecoderMaker& maker) : m_maker(maker), m_host(*this) {}

// Joining comes first, since both threads use the decoders, the ring and the frame queue without
// checking whether the pipeline is going.
StreamDecodePipeline::~StreamDecodePipeline() {
    stopThreads();
    releaseAudioSide();
    // The queue gives its pictures back to their decoders before they go.
    m_frames.reset();
    releaseVideoDecoder();
}

// The acquire-release order makes the work of other holders visible to the one that deletes.
void StreamDecodePipeline::release() {
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int32_t StreamDecodePipeline::queryCapabilities(StreamCapabilities& caps) const {
    caps.videoCount = static_cast<int32_t>(std::size(kVideoCodecs));
    caps.audioCount = static_cast<int32_t>(std::size(kAudioFormats));
    copyList(kVideoCodecs, caps.videoCount, caps.video, caps.videoCapacity);
    copyList(kAudioFormats, caps.audioCount, caps.audio, caps.audioCapacity);
    caps.flags = 2;
    return 1;
}

// Null means that the row has nothing to offer, and chooseVideoDecoder goes on to the next one.
StreamDecoder* StreamDecodePipeline::makeRowDecoder(int32_t row, const StreamFormat& format) {
    if (!kRows[row].platform)
        return m_maker.makeVideoDecoder(kRows[row].kind);
    if (!format.componentHost)
        return nullptr;
    return format.componentHost->requestPlatformVideoComponent(kRows[row].codec, kNoTrack);
}

// Tries the rows for the format's codec from startRow on and keeps the first decoder that opens
// and is not refused. True without any search when the format has no video; false leaves
// m_videoDecoder null. open and openVideo start at row 0, a fallback at the row after the failed
// one.
bool StreamDecodePipeline::chooseVideoDecoder(const StreamFormat& format, int32_t startRow) {
    if (!format.hasVideo())
        return true;
    VideoFormatRecord record;
    record.codecId = format.videoCodec;
    record.formatCode = kVideoFormatCode;
    record.width = format.width;
    record.height = format.height;
    record.sink = format.videoSink;
    record.flags = format.displayFlags;
    record.events = &m_host;
    StreamDecodeInfo chosen;
    for (int32_t row = std::max(startRow, 0); row < kRowCount; ++row) {
        if (kRows[row].codec != format.videoCodec || (row == 0 && startRow == 0 && format.noHardware))
            continue;
        // Held until the decoder has opened or has been let go, so other threads that take this
        // lock do not see one that is half opened.
        ScopedLock hold(m_decoderLock);
        StreamDecoder* decoder = makeRowDecoder(row, format);
        m_videoDecoder = decoder;
        if (!decoder)
            continue;
        int32_t pair[2] = {0, 0};
        decoder->query(pair);
        StreamDecodeInfo info;
        const bool opened = decoder->open(record, &info) != 0;
        // The description must be filled in before the vendor test below, which searches it.
        if (opened && !info.description[0]) {
            std::string text;
            if (decoder->getComponentInfo(text))
                std::strncpy(info.description, text.c_str(), sizeof(info.description) - 1);
        }
        const bool refused = (format.flags & 1) && std::strstr(info.description, kRefusedVendor);
        if (!opened || refused) {
            decoder->release();
            m_videoDecoder = nullptr;
            continue;
        }
        m_row = row;
        chosen = info;
        break;
    }
    ScopedLock hold(m_decoderLock);
    if (!m_videoDecoder)
        return false;
    // Only the video values are taken over; value A and the PCM format in m_info stay as they
    // were.
    m_info.valueB = chosen.valueB;
    m_info.decoderFlags = chosen.decoderFlags;
    // The video thread fills the frame queue only for streams of kind 2 whose decoder does not
    // hand out frames itself. For the others getVideoFrame asks the decoder directly.
    m_predecodes = format.kind == 2 && !(chosen.decoderFlags & kDecoderHandsOutFrames);
    std::memcpy(m_info.description, chosen.description, sizeof(m_info.description));
    // An error left by the previous decoder would otherwise be charged to this one.
    m_host.clearVideoError();
    // A decoder chosen after a seek starts from the seek's time, as the one it replaces did.
    if (m_seekTarget)
        seekDecoder(m_videoDecoder, m_seekTarget);
    return true;
}

// With reopen the existing decoder is asked to change format instead of being opened again.
// m_info.pcm changes only on success.
bool StreamDecodePipeline::openAudioDecoder(const StreamFormat& format, bool reopen) {
    AudioFormatRecord input = audioRecord(format);
    // The decoder answers the PCM it makes from the format asked, the
    // stream's own.
    AudioFormatRecord output = input;
    const int32_t opened = reopen ? m_audioDecoder->checkFormat(input, &output) : m_audioDecoder->open(input, &output);
    if (opened)
        m_info.pcm = pcmOf(output);
    return opened != 0;
}

// Kind 1 is turned away before anything is touched. Otherwise the old stream is torn down first,
// and a later failure answers 0 with no thread started. info is read as well as written: its
// values seed m_info before the decoders fill in theirs.
int32_t StreamDecodePipeline::open(const StreamFormat& format, StreamDecodeInfo& info) {
    if (format.kind == 1)
        return 0;
    stopThreads();
    releaseAudioSide();
    m_frames.reset();
    releaseVideoDecoder();
    m_currentTime = 0;
    m_seekTarget = 0;
    m_bufferLimit = format.bufferLimit;
    m_skipped = 0;
    m_noFrameYet = true;
    m_endOfData = false;
    m_audioEndSent = false;
    m_videoEndSent = false;
    m_fellBack = false;
    m_predecodes = false;
    m_host.setSink(format.events);
    m_info = info;
    m_format = format;
    if (!chooseVideoDecoder(format, 0))
        return 0;
    // One record means that at most one picture is decoded ahead.
    m_frames = std::make_unique<DecodedFrameQueue>(this, 1);
    // Made even for a stream without audio, because an audio configuration sample can bring a
    // format later.
    m_audioDecoder = m_maker.makeAudioDecoder();
    if (!m_audioDecoder)
        return 0;
    m_host.clearAudioError();
    if (format.hasAudio() && !openAudioDecoder(format, false))
        return 0;
    info = m_info;
    {
        ScopedLock hold(m_ringLock);
        m_ring = std::make_unique<PcmChunkRing>(format.events, kChunkSize, kChunkCount);
        // The rate has to be known before the first format chunk is read, and the audio decoder
        // has settled it by now.
        m_ring->setBytesPerSecond(m_info.pcm.bytesPerSecond());
    }
    // Last, because the thread loops use m_ring and m_frames without testing them for null.
    startThreads();
    return 1;
}

// 1 means the pipeline has taken over the caller's reference; 0 means the sample is still the
// caller's. Samples that are neither audio nor video are released and count as taken. A limit of 0
// turns the bounds off.
int32_t StreamDecodePipeline::pushSample(StreamSample* sample) {
    const int32_t kind = sample->kind();
    const int32_t limit = m_bufferLimit;
    if (isAudioSample(kind)) {
        if (limit && m_audioQueue.span() >= limit)
            return 0;
        m_audioQueue.push(sample);
        m_audioWake.set();
        return 1;
    }
    if (!isVideoSample(kind)) {
        sample->release();
        return 1;
    }
    if (limit) {
        // A late sample sorts before the newest, so the span alone cannot
        // bound the queue once one is in: the bytes do too.
        const bool capped = m_videoQueue.totalBytes() >= kLateVideoCapBytes;
        // With limit 500, span 600 and current time 2000, a sample at 2100 is refused while one at
        // 1900 is queued.
        if ((capped || m_videoQueue.span() >= limit) && sample->timestamp() > m_currentTime)
            return 0;
        // Late: taken past the limit, but not without bound.
        if (capped) {
            sample->release();
            ++m_skipped;
            return 1;
        }
    }
    m_videoQueue.push(sample);
    // A span above zero means that samples of different times are already waiting, so the thread
    // is not woken for each one.
    if (m_videoQueue.span() <= 0)
        m_videoWake.set();
    return 1;
}

void StreamDecodePipeline::getStats(StreamDecodeStats& stats) {
    ScopedLock hold(m_decoderLock);
    stats = StreamDecodeStats();
    stats.audioQueueBytes = static_cast<uint32_t>(m_audioQueue.totalBytes());
    stats.videoQueueBytes = static_cast<uint32_t>(m_videoQueue.totalBytes());
    // Adds the stale pictures dropped by the queue to the samples that were passed over undecoded.
    stats.droppedFrames = (m_frames ? m_frames->droppedCount() : 0) + m_skipped;
}

// Only marks the end. Each thread tells its decoder once its own queue has run empty, and the sent
// flags keep it to one call.
void StreamDecodePipeline::endOfStream() {
    ScopedLock hold(m_decoderLock);
    m_endOfData = true;
    m_audioEndSent = false;
    m_videoEndSent = false;
}

void StreamDecodePipeline::setBufferLimit(int32_t milliseconds) {
    // audioMain clears m_audioRunning when it leaves, but its std::thread stays joinable until
    // joined, and assigning a new thread over a joinable one ends the process.
    if (milliseconds && m_bufferLimit == 0 && m_format.hasAudio() && !m_audioRunning) {
        if (m_audioThread.joinable())
            m_audioThread.join();
        startAudioThread();
    }
    m_bufferLimit = milliseconds;
}

// 0 only for a format with AAC audio. 1 does not promise a decoder: if none could be chosen, the
// new video thread finds none and leaves at once.
int32_t StreamDecodePipeline::openVideo(const StreamFormat& format) {
    if (format.audioFormat == kAudioFormatAac)
        return 0;
    if (hasVideoDecoder() || !format.hasVideo())
        return 1;
    ScopedLock hold(m_controlLock);
    m_videoRunning = false;
    m_videoWake.set();
    if (m_videoThread.joinable())
        m_videoThread.join();
    {
        // The audio thread goes on with the audio side of the format.
        ScopedLock decoder(m_decoderLock);
        m_format.videoCodec = format.videoCodec;
        m_format.width = format.width;
        m_format.height = format.height;
        m_format.componentHost = format.componentHost;
        m_format.flags = format.flags;
        m_format.displayFlags = format.displayFlags;
        m_format.noHardware = format.noHardware;
        m_format.videoSink = format.videoSink;
    }
    // Asked again, because the video thread may have picked a decoder between the first check and
    // the join.
    if (!hasVideoDecoder())
        chooseVideoDecoder(m_format, 0);
    startVideoThread();
    return 1;
}

int32_t StreamDecodePipeline::setDisplayFlags(uint64_t value) {
    ScopedLock hold(m_decoderLock);
    // Kept in the format too, so that a decoder chosen later is opened with the same flags.
    m_format.displayFlags = value;
    if (m_videoDecoder)
        m_videoDecoder->setFlags(value);
    return 1;
}

void StreamDecodePipeline::seekDecoder(StreamDecoder* decoder, int32_t time) {
    decoder->flush();
    decoder->resetOutput(time);
}

// Both threads are stopped first, so queues, decoders and ring are reset with nobody feeding them.
// The frame queue is flushed before the decoder because its pictures go back to that decoder.
void StreamDecodePipeline::seek(int32_t time) {
    ScopedLock hold(m_controlLock);
    stopThreads();
    m_audioQueue.clear(true);
    m_videoQueue.clear(true);
    {
        ScopedLock ring(m_ringLock);
        if (m_ring)
            m_ring->flush();
    }
    if (m_frames)
        m_frames->flush();
    if (m_audioDecoder)
        seekDecoder(m_audioDecoder, time);
    {
        ScopedLock decoder(m_decoderLock);
        if (m_videoDecoder)
            seekDecoder(m_videoDecoder, time);
    }
    m_endOfData = false;
    m_audioEndSent = false;
    m_videoEndSent = false;
    m_noFrameYet = true;
    m_currentTime = time;
    // Remembered for a decoder that is chosen only after this seek.
    m_seekTarget = time;
    startThreads();
}

// With bit 0 set nothing stops. Otherwise the video decoder and the frame queue stay, so
// getVideoFrame can still answer.
int32_t StreamDecodePipeline::stop(int32_t flags) {
    if (!(flags & 1)) {
        stopThreads();
        releaseAudioSide();
    }
    return 1;
}

bool StreamDecodePipeline::predecodes() const {
    return m_predecodes;
}

// Copies the values under the lock and calls the sink after letting it go, so the sink does not
// run with the decoder held.
void StreamDecodePipeline::reportMediaInfo() {
    if (!m_format.events)
        return;
    int32_t valueA = 0;
    int32_t valueB = 0;
    {
        // The video thread changes value B when it picks a decoder.
        ScopedLock hold(m_decoderLock);
        valueA = m_info.valueA;
        valueB = m_info.valueB;
    }
    m_format.events->mediaInfo(valueA, valueB);
}

bool StreamDecodePipeline::getVideoFrame(int32_t time, VideoFrameRecord* frame, bool force) {
    // Unlimited time is a request for the next picture, not a position. Stored as the current
    // time, it would make every waiting sample look late.
    if (time != kUnlimitedTime)
        m_currentTime = time;
    if (predecodes())
        return m_frames && m_frames->take(time, frame, force);
    ScopedLock hold(m_decoderLock);
    if (!m_videoDecoder || !m_videoDecoder->takeOutput(frame))
        return false;
    // The picture holds a reference to its decoder until releaseVideoFrame, so it can still be
    // given back after a fallback has replaced that decoder.
    frame->producer = m_videoDecoder;
    m_videoDecoder->addRef();
    m_noFrameYet = false;
    return true;
}

void StreamDecodePipeline::releaseVideoFrame(VideoFrameRecord& frame) {
    StreamDecoder* producer = frame.producer;
    // The queue's destructor also passes records that hold no picture; without a producer there is
    // nothing to give back.
    if (!producer)
        return;
    {
        ScopedLock hold(m_decoderLock);
        producer->discardOutput(&frame);
        // Cleared so that releasing the same record twice drops only one reference.
        frame.producer = nullptr;
        producer->release();
    }
    // A decoder that refused a sample may have room again now that a picture is back.
    m_videoWake.set();
}

// m_ringLock keeps the ring from being destroyed during the read. The audio thread uses m_ring
// without it, because the ring is replaced only after that thread has been joined.
bool StreamDecodePipeline::readPcm(PcmRequest& request) {
    ScopedLock hold(m_ringLock);
    request.delivered = 0;
    if (!m_ring)
        return false;
    request.delivered = m_ring->read(request.destination, request.maximum, &request.timestamp);
    return request.delivered > 0;
}

int32_t StreamDecodePipeline::describeDecoder(std::string& text) {
    ScopedLock hold(m_decoderLock);
    return m_videoDecoder ? m_videoDecoder->getComponentInfo(text) : 0;
}

int32_t StreamDecodePipeline::decoderRow() {
    ScopedLock hold(m_decoderLock);
    return m_videoDecoder ? m_row : -1;
}

bool StreamDecodePipeline::hasVideoDecoder() {
    ScopedLock hold(m_decoderLock);
    return m_videoDecoder != nullptr;
}

void StreamDecodePipeline::flushFrameQueue() {
    if (m_frames)
        m_frames->flush();
}

// Both threads must have been joined before this. A stream without a video decoder gets its video
// thread later, from openVideo.
void StreamDecodePipeline::startThreads() {
    startAudioThread();
    if (hasVideoDecoder())
        startVideoThread();
}

void StreamDecodePipeline::startAudioThread() {
    // Set before the thread exists; otherwise its loop could find the flag false and leave at
    // once.
    m_audioRunning = true;
    m_audioThread = std::thread([this] { audioMain(); });
}

void StreamDecodePipeline::startVideoThread() {
    m_videoRunning = true;
    m_videoThread = std::thread([this] { videoMain(); });
}

// Both flags and both wakes come before the first join, so the threads wind down together and the
// video thread does not sleep out its wait of up to 1000 ms.
void StreamDecodePipeline::stopThreads() {
    m_audioRunning = false;
    m_videoRunning = false;
    m_videoWake.set();
    m_audioWake.set();
    if (m_audioThread.joinable())
        m_audioThread.join();
    if (m_videoThread.joinable())
        m_videoThread.join();
}

// Call only with the audio thread joined, since audioMain uses the decoder and the ring without a
// lock. The stored AVC header goes here too.
void StreamDecodePipeline::releaseAudioSide() {
    if (m_audioDecoder) {
        m_audioDecoder->release();
        m_audioDecoder = nullptr;
    }
    {
        ScopedLock hold(m_ringLock);
        m_ring.reset();
    }
    ScopedLock hold(m_decoderLock);
    if (m_avcHeader) {
        m_avcHeader->release();
        m_avcHeader = nullptr;
    }
}

void StreamDecodePipeline::releaseVideoDecoder() {
    ScopedLock hold(m_decoderLock);
    if (m_videoDecoder) {
        // Drops only the pipeline's reference; pictures still out keep the decoder alive.
        m_videoDecoder->release();
        m_videoDecoder = nullptr;
    }
    m_row = -1;
}

// Drains the decoder into the ring before feeding it more. held carries a refused sample over to
// the next turn, so samples reach the decoder in order.
void StreamDecodePipeline::audioMain() {
    StreamSample* held = nullptr;
    while (m_audioRunning && m_audioDecoder) {
        bool progressed = false;
        if (m_ring->freeSpace() > 0) {
            progressed = decodeIntoRing();
            if (!progressed)
                progressed = consumeAudioSample(held);
        }
        if (!progressed)
            idleAudio();
    }
    if (held)
        held->release();
    m_audioRunning = false;
}

// Goes on until the ring has no chunk to write or the decoder has no PCM. The last, empty chunk
// goes back through a zero-length commit. True if at least one chunk was filled.
bool StreamDecodePipeline::decodeIntoRing() {
    bool wrote = false;
    for (;;) {
        uint8_t* data = nullptr;
        const uint32_t room = m_ring->acquireWrite(&data);
        if (!room)
            return wrote;
        SampleDestination destination;
        destination.buffer = data;
        destination.capacity = static_cast<int32_t>(std::min<uint32_t>(room, INT32_MAX));
        m_audioDecoder->readSamples(&destination);
        // commitData ignores a length above the room offered and leaves the reservation open,
        // which would block later writes; the clamp prevents that.
        const uint32_t length = static_cast<uint32_t>(std::clamp(destination.length, 0, destination.capacity));
        m_ring->commitData(static_cast<uint32_t>(destination.timestamp), length);
        if (!length)
            return wrote;
        wrote = true;
    }
}

// True when the sample was used up. feed takes over the reference when it accepts, so held is then
// set to null without a release; on false, held stays for the next turn.
bool StreamDecodePipeline::consumeAudioSample(StreamSample*& held) {
    if (!held)
        held = m_audioQueue.popFront();
    if (!held)
        return false;
    switch (held->kind()) {
    case kMediaAudio:
        if (!m_audioDecoder->feed(held))
            return false;
        held = nullptr;
        return true;
    case kMediaAudioConfiguration: {
        // The chunk is reserved before anything changes, so there is sure to be room for the
        // format marker once the decoder has switched.
        uint8_t* data = nullptr;
        if (!m_ring->acquireWrite(&data))
            return false;
        m_format.audioFormat = held->changedCodec();
        m_info.pcm = held->changedPcm();
        if (m_format.audioFormat != kNoTrack) {
            m_format.audioInput = held->changedPcm();
            openAudioDecoder(m_format, true);
        }
        // Read before feed, which may let the sample go.
        const uint32_t time = static_cast<uint32_t>(held->timestamp());
        if (!m_audioDecoder->feed(held)) {
            // Closes the reservation without queueing a marker; the next turn goes through the
            // whole case again.
            m_ring->commitData(0, 0);
            return false;
        }
        held = nullptr;
        // Queued behind the PCM already decoded, so the output learns of the new format only after
        // playing the old bytes.
        m_ring->commitFormat(time, m_info.pcm);
        reportMediaInfo();
        return true;
    }
    case kMediaAudioGap: {
        uint8_t* data = nullptr;
        if (!m_ring->acquireWrite(&data))
            return false;
        m_ring->commitGap(static_cast<uint32_t>(held->timestamp()));
        held->release();
        held = nullptr;
        return true;
    }
    default:
        held->release();
        held = nullptr;
        return true;
    }
}

void StreamDecodePipeline::idleAudio() {
    if (m_endOfData && !m_audioEndSent && m_audioQueue.totalBytes() == 0 && m_format.hasAudio() && m_audioDecoder) {
        m_audioDecoder->endOfStream();
        m_audioEndSent = true;
    }
    // Reading PCM does not wake this thread, so it is the 20 ms timeout that notices room freed in
    // the ring.
    m_audioWake.wait(kAudioIdleMs);
}

// Moves finished pictures into the queue until it is full or the decoder has none.
void StreamDecodePipeline::predecode() {
    while (m_frames->freeCount() > 0) {
        ScopedLock hold(m_decoderLock);
        if (!m_videoDecoder)
            return;
        VideoFrameRecord frame;
        if (!m_videoDecoder->takeOutput(&frame))
            return;
        frame.producer = m_videoDecoder;
        m_videoDecoder->addRef();
        // The lock is held here, and both a refused frame and the stale ones store lets go enter
        // it again through releaseVideoFrame, so it must allow re-entry on one thread.
        if (!m_frames->store(frame, m_currentTime)) {
            releaseVideoFrame(frame);
            return;
        }
        m_noFrameYet = false;
    }
}

void StreamDecodePipeline::storeAvcHeader(StreamSample* sample) {
    // A refused sample comes through here again, so the old header can be the same sample; adding
    // first keeps its count from dipping.
    sample->addRef();
    if (m_avcHeader)
        m_avcHeader->release();
    m_avcHeader = sample;
}

// True means progress, so the caller goes round again at once; false means wait. held is null once
// the sample has been used up and stays set when it must be offered again.
bool StreamDecodePipeline::decodeVideoSample(StreamSample*& held) {
    if (held->kind() == kMediaVideoConfiguration) {
        const int32_t codec = held->changedCodec();
        if (codec == m_format.videoCodec && !(m_info.valueB == 1 && m_fellBack)) {
            ScopedLock hold(m_decoderLock);
            if (!m_videoDecoder || !m_videoDecoder->feed(held))
                return false;
            held = nullptr;
            return true;
        }
        if (codec != m_format.videoCodec)
            m_fellBack = false;
        {
            ScopedLock hold(m_decoderLock);
            m_format.videoCodec = codec;
            if (m_videoDecoder) {
                m_videoDecoder->endOfStream();
                m_videoDecoder->release();
                m_videoDecoder = nullptr;
            }
            m_row = 0;
        }
        // After a codec change held is not used up: on the next turn its codec equals the
        // format's, and it is fed to the new decoder.
        chooseVideoDecoder(m_format, 0);
        reportMediaInfo();
        return hasVideoDecoder();
    }
    // Kept because a decoder that takes over in mid-stream has not seen it; handleDecoderError
    // feeds it first.
    if (m_format.videoCodec == kVideoCodecAvc && held->payloadSize() > 1 && held->payload()[1] == 0) {
        ScopedLock hold(m_decoderLock);
        storeAvcHeader(held);
    }
    {
        ScopedLock hold(m_decoderLock);
        if (!m_videoDecoder)
            return false;
        if (m_videoDecoder->feed(held)) {
            held = nullptr;
            return true;
        }
    }
    const int32_t code = m_host.videoError();
    // A refusal without an error only means the decoder cannot take the sample yet.
    if (!code)
        return false;
    handleDecoderError(kMediaVideo, code);
    if (!hasVideoDecoder())
        return false;
    if (!m_fellBack || code != kFallbackErrorCode) {
        // An error with no decoder to fall back on: the sample that caused
        // it is dropped rather than offered to the decoder for ever.
        held->release();
        held = nullptr;
    }
    return true;
}

// Only the fallback code leads to another decoder. The sink hears of the error when there is none
// to switch to; after a switch it gets the new media info and decoderSwitched instead.
void StreamDecodePipeline::handleDecoderError(int32_t type, int32_t code) {
    m_host.clearVideoError();
    if (type == kMediaVideo && code == kFallbackErrorCode && hasVideoDecoder()) {
        // Read before releaseVideoDecoder sets m_row to -1. A failure in row 0 makes the search
        // start at row 1.
        const int32_t nextRow = m_row + 1;
        releaseVideoDecoder();
        if (chooseVideoDecoder(m_format, nextRow)) {
            ScopedLock hold(m_decoderLock);
            if (m_avcHeader) {
                // The extra reference is for feed to take over; if it refuses, only that one is
                // dropped and the stored header remains.
                m_avcHeader->addRef();
                if (!m_videoDecoder->feed(m_avcHeader))
                    m_avcHeader->release();
            }
            m_fellBack = true;
            if (m_format.events) {
                m_format.events->mediaInfo(m_info.valueA, m_info.valueB);
                m_format.events->decoderSwitched();
            }
            return;
        }
    }
    if (m_format.events)
        m_format.events->decoderError(type, code);
}

// The inner loop decodes while the frame queue has a free record; when the stream does not
// predecode the record stays free, and the loop ends once the decoder refuses or no sample is
// left.
void StreamDecodePipeline::videoMain() {
    m_maker.prepareVideoThread();
    StreamSample* held = nullptr;
    while (m_videoRunning && hasVideoDecoder()) {
        while (m_videoRunning && m_frames->freeCount() > 0) {
            if (predecodes())
                predecode();
            // predecode may just have filled the last record, and no further sample is decoded
            // until a picture leaves.
            if (m_frames->freeCount() == 0)
                break;
            if (!held) {
                int32_t dropped = 0;
                // Samples the queue passes over on its way to the current time count as dropped
                // frames.
                held = m_videoQueue.seekTo(m_currentTime, dropped);
                m_skipped += static_cast<uint32_t>(dropped);
            }
            if (!held || !decodeVideoSample(held))
                break;
        }
        if (m_endOfData && !m_videoEndSent && m_videoQueue.totalBytes() == 0 && m_format.hasVideo()) {
            ScopedLock hold(m_decoderLock);
            if (m_videoDecoder) {
                m_videoDecoder->endOfStream();
                // Set only when a decoder was there to be told.
                m_videoEndSent = true;
            }
        }
        if (!m_videoRunning)
            break;
        // A held sample with a free record means the decoder refused it, so it is offered again
        // after 5 ms. Otherwise a new sample or a returned picture is what wakes the thread.
        m_videoWake.wait(held && m_frames->freeCount() > 0 ? kVideoBusyWaitMs : kVideoIdleWaitMs);
    }
    // A sample refused until the end still belongs to this thread.
    if (held)
        held->release();
    m_videoRunning = false;
}

} // namespace coreplayer
