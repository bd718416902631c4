/*
 * Plays an MP4 file as a run of FLV-style messages. open is called until the movie structure is
 * parsed and its samples are listed in m_samples; readNext then builds the sample at m_cursor and
 * passes it to the sink, and seekStep moves m_cursor. A seek leaves two debts in m_resumePending
 * and m_pendingTracks, the codec configuration and the text or pictures then showing, which
 * readNext pays ahead of later samples. The private helpers that read the source expect its lock
 * to be held already.
 */
#include "player/net/stream/Mp4Demuxer.h"

#include <cstring>

#include "player/core/util/StreamByteSource.h"
#include "player/media/mp4/FileSourceReader.h"
#include "player/media/mp4/Mp4MovieReader.h"
#include "player/media/mp4/ScriptDataWriter.h"
#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

// The movie reader's view of the byte source; the demuxer holds the
// source's lock around every use.
class Mp4Demuxer::Reader final : public FileSourceReader {
public:
    explicit Reader(StreamByteSource& source) : m_source(source) {}

    bool read(void* buffer, int64_t count, int64_t& readCount) override {
        return m_source.read(buffer, count, readCount);
    }
    bool seek(int64_t offset, Whence whence) override {
        const int32_t origin = whence == Whence::kStart     ? StreamByteSource::kFromStart
                               : whence == Whence::kCurrent ? StreamByteSource::kFromCurrent
                                                            : StreamByteSource::kFromEnd;
        int64_t position = 0;
        return m_source.seek(offset, origin, position);
    }
    bool tell(int64_t& position) override { return m_source.tell(position); }
    bool size(int64_t& size) override { return m_source.size(size); }

private:
    StreamByteSource& m_source;
};

namespace {

constexpr uint8_t kAudioType = 8;
constexpr uint8_t kVideoType = 9;

// Builds the first byte of an FLV video payload, frame type above codec: with codec 7 a flagged
// sample gives 0x17 and an unflagged one 0x27.
uint8_t frameByte(const Mp4SampleRecord& sample, uint8_t codec) {
    return uint8_t((sample.flags ? 0x10 : 0x20) + codec);
}

} // namespace

Mp4Demuxer::Mp4Demuxer(StreamByteSource& source, DemuxMessageSink& sink, bool amf3)
    : m_source(source), m_sink(sink), m_amf3(amf3), m_reader(std::make_unique<Reader>(source)) {}

Mp4Demuxer::~Mp4Demuxer() = default;

// Relies on the video kinds standing together in the enumeration, from kVp6 to kAvcEndOfSequence.
bool Mp4Demuxer::isVideo(Mp4SampleKind kind) {
    return kind >= Mp4SampleKind::kVp6 && kind <= Mp4SampleKind::kAvcEndOfSequence;
}

// A position that cannot be told counts as the end, while an unknown total (0) never does.
bool Mp4Demuxer::atEnd() {
    int64_t position = 0;
    return !m_source.tell(position) || (m_expectedTotal > 0 && m_expectedTotal <= position);
}

Mp4Demuxer::OpenResult Mp4Demuxer::open() {
    if (!m_movie)
        m_movie = std::make_unique<Mp4MovieReader>();
    if (m_movie->done())
        return m_samples.empty() ? kNoSupportedTrack : kReady;
    m_source.lock(true);
    const Mp4MovieReader::Status status = m_movie->parse(*m_reader);
    // m_movie is kept between calls, so a later call carries on with the same reader once more
    // bytes have come.
    if (status == Mp4MovieReader::Status::kReading || status == Mp4MovieReader::Status::kShortRead) {
        m_source.unlock(true);
        return kNotReadyYet;
    }
    if (status != Mp4MovieReader::Status::kDone) {
        m_source.unlock(false);
        return kStructureInvalid;
    }
    m_samples.clear();
    Mp4SampleRecord record;
    while (m_samples.size() < size_t(Mp4MovieReader::kMaxSamples) && m_movie->nextSample(record))
        m_samples.push_back(record);
    m_cursor = 0;
    // If the search succeeds but finds an empty packet there is nothing to send, and marking it
    // sent spares readNext the question.
    if (m_movie->findXmp(*m_reader) && m_movie->xmp().empty())
        m_xmpSent = true;
    m_source.unlock(false);
    return m_samples.empty() ? kNoSupportedTrack : kReady;
}

MediaMessage* Mp4Demuxer::dataMessage(const std::vector<uint8_t>& body, uint32_t time) const {
    if (body.empty())
        return nullptr;
    MediaMessage* message = MediaMessage::create(uint32_t(body.size()));
    if (!message)
        return nullptr;
    std::memcpy(message->data(), body.data(), body.size());
    message->setType(m_amf3 ? kRtmpDataAmf3 : kRtmpDataAmf0);
    message->setDataSize(uint32_t(body.size()));
    message->setTimestamp(time);
    message->setStreamId(0);
    return message;
}

// Returns the sample's bytes, or an empty vector when the size is out of range, the seek lands
// elsewhere or the read falls short. The size is checked before the resize, so a damaged record
// cannot ask for a huge buffer.
std::vector<uint8_t> Mp4Demuxer::readBytes(const Mp4SampleRecord& sample) {
    std::vector<uint8_t> bytes;
    int64_t position = 0;
    if (sample.size < 0 || sample.size > Mp4MovieReader::kDefaultLargestSample ||
        !m_source.seek(sample.offset, StreamByteSource::kFromStart, position) || position != sample.offset)
        return bytes;
    bytes.resize(size_t(sample.size));
    int64_t got = 0;
    if (!m_source.read(bytes.data(), sample.size, got) || got != sample.size)
        bytes.clear();
    return bytes;
}

// Reads the payload straight into the message behind its FLV prefix, without a copy in between: a
// 1000-byte AVC sample with its five-byte prefix makes a 1005-byte message. Null means the sample
// could not be read whole.
MediaMessage* Mp4Demuxer::readWithPrefix(const Mp4SampleRecord& sample, uint8_t type, const uint8_t* prefix,
                                         uint32_t prefixLength, uint32_t time) {
    int64_t position = 0;
    if (sample.size < 0 || sample.size > Mp4MovieReader::kDefaultLargestSample ||
        !m_source.seek(sample.offset, StreamByteSource::kFromStart, position) || position != sample.offset)
        return nullptr;
    const uint32_t length = prefixLength + uint32_t(sample.size);
    MediaMessage* message = MediaMessage::create(length);
    if (!message)
        return nullptr;
    std::memcpy(message->data(), prefix, prefixLength);
    int64_t got = 0;
    if (!m_source.read(message->data() + prefixLength, sample.size, got) || got != sample.size) {
        message->release();
        return nullptr;
    }
    message->setType(type);
    message->setDataSize(length);
    message->setTimestamp(time);
    message->setStreamId(0);
    return message;
}

// Has three outcomes: a message; null with skip set, for a sample to pass over; and null with skip
// clear, for one that could not be read now and that readNext leaves at the cursor for another
// attempt.
MediaMessage* Mp4Demuxer::buildSample(const Mp4SampleRecord& sample, bool& skip) {
    skip = false;
    const uint32_t time = uint32_t(timeOf(sample));
    const uint32_t composition = uint32_t(sample.compositionOffset);
    switch (sample.kind) {
    case Mp4SampleKind::kAmf0Data:
    case Mp4SampleKind::kAmf3Data: {
        const std::vector<uint8_t> body = readBytes(sample);
        MediaMessage* message = dataMessage(body, time);
        // The stored body is passed on as it is, so the type must follow the sample's own encoding
        // and not the m_amf3 choice dataMessage made.
        if (message)
            message->setType(sample.kind == Mp4SampleKind::kAmf0Data ? kRtmpDataAmf0 : kRtmpDataAmf3);
        return message;
    }
    case Mp4SampleKind::kAvc:
    case Mp4SampleKind::kAvcConfiguration:
    case Mp4SampleKind::kAvcEndOfSequence: {
        const uint8_t packet = sample.kind == Mp4SampleKind::kAvc ? 1 : sample.kind == Mp4SampleKind::kAvcConfiguration ? 0 : 2;
        const bool nal = sample.kind == Mp4SampleKind::kAvc;
        // The composition offset goes out as 24 bits, high byte first, and a negative one keeps
        // its two's complement form: -2 becomes FF FF FE. Configuration and end of sequence carry
        // zeros there.
        const uint8_t prefix[] = {frameByte(sample, 7), packet, uint8_t(nal ? composition >> 16 : 0),
                                  uint8_t(nal ? composition >> 8 : 0), uint8_t(nal ? composition : 0)};
        return readWithPrefix(sample, kVideoType, prefix, sizeof(prefix), time);
    }
    case Mp4SampleKind::kMp3: {
        const uint8_t prefix[] = {0x2F};
        return readWithPrefix(sample, kAudioType, prefix, sizeof(prefix), time);
    }
    case Mp4SampleKind::kAacConfiguration:
    case Mp4SampleKind::kAac: {
        // The second byte tells the AAC configuration (0) from coded audio (1); MP3 above has no
        // such byte.
        const uint8_t prefix[] = {0xAF, uint8_t(sample.kind == Mp4SampleKind::kAac ? 1 : 0)};
        return readWithPrefix(sample, kAudioType, prefix, sizeof(prefix), time);
    }
    case Mp4SampleKind::kTimedText:
    case Mp4SampleKind::kPicture: {
        const std::vector<uint8_t> bytes = readBytes(sample);
        // Empty bytes are a failed read only if the sample should have had some; a sample of size
        // zero still goes to the writer.
        if (bytes.empty() && sample.size != 0)
            return nullptr;
        ScriptDataWriter writer(*m_movie, m_amf3);
        const std::vector<uint8_t> body =
            sample.kind == Mp4SampleKind::kTimedText
                ? writer.buildTextData(sample.track, bytes.data(), int64_t(bytes.size()))
                : writer.buildImageData(sample.track, bytes.data(), int64_t(bytes.size()));
        // A sample that converts to nothing never will: it is passed over
        // rather than tried again for ever.
        skip = body.empty();
        return dataMessage(body, time);
    }
    default:
        // VP6 in MP4 needs the track's adjustment values, which the movie
        // reader does not keep; such samples, like unknown ones, are passed.
        skip = true;
        return nullptr;
    }
}

// For AVC and then AAC, finds the latest configuration not after the given time and adds it to
// out. It is stamped with that time, not its own, so that it does not run backwards against the
// sample that follows it.
void Mp4Demuxer::replayConfiguration(int32_t time, std::vector<MediaMessage*>& out) {
    for (const Mp4SampleKind kind : {Mp4SampleKind::kAvcConfiguration, Mp4SampleKind::kAacConfiguration}) {
        for (int32_t i = int32_t(m_samples.size()) - 1; i >= 0; --i) {
            const Mp4SampleRecord& sample = m_samples[size_t(i)];
            if (sample.kind != kind || timeOf(sample) > time)
                continue;
            bool skip = false;
            if (MediaMessage* message = buildSample(sample, skip)) {
                message->setTimestamp(uint32_t(time));
                out.push_back(message);
            }
            break;
        }
    }
}

// Gives the remembered text and pictures the time of the sample at the cursor, so they show at
// once after a seek. m_cursor must lie inside m_samples.
void Mp4Demuxer::queuePendingTracks(std::vector<MediaMessage*>& out) {
    const uint32_t time = uint32_t(timeOf(m_samples[size_t(m_cursor)]));
    for (const int32_t index : m_pendingTracks) {
        bool skip = false;
        if (MediaMessage* message = buildSample(m_samples[size_t(index)], skip)) {
            message->setTimestamp(time);
            out.push_back(message);
        }
    }
    m_pendingTracks.clear();
}

void Mp4Demuxer::readNext(DemuxTurn& turn) {
    if (m_samples.empty() || size_t(m_cursor) >= m_samples.size())
        return;
    m_source.lock(true);
    // Noted before anything is read, so that a failed attempt reports the end only if it was this
    // attempt that got there.
    const bool wasAtEnd = atEnd();
    std::vector<MediaMessage*> out;
    // Sent once in the demuxer's life, so a seek back to the first sample does not repeat it.
    if (m_cursor == 0 && !m_metaDataSent) {
        ScriptDataWriter writer(*m_movie, m_amf3);
        if (MediaMessage* message = dataMessage(writer.buildMetaData(), 0))
            out.push_back(message);
        m_metaDataSent = true;
    }
    if (!m_xmpSent && !m_movie->xmp().empty()) {
        ScriptDataWriter writer(*m_movie, m_amf3);
        if (MediaMessage* message = dataMessage(writer.buildXMPData(m_amf3), 0))
            out.push_back(message);
        m_xmpSent = true;
    }
    if (!m_pendingTracks.empty())
        queuePendingTracks(out);
    const Mp4SampleRecord& sample = m_samples[size_t(m_cursor)];
    // The first flagged AVC sample after a seek settles the wait. A coded frame needs the
    // configuration replayed before it, while a configuration or end-of-sequence sample goes out
    // as it is.
    if (isVideo(sample.kind) && sample.kind >= Mp4SampleKind::kAvc && m_resumePending && sample.flags) {
        if (sample.kind == Mp4SampleKind::kAvc)
            replayConfiguration(timeOf(sample), out);
        m_resumePending = false;
    }
    bool skip = false;
    MediaMessage* message = buildSample(sample, skip);
    if (message || skip) {
        // The lock is given up before the sink is called, so the sink does not run while the
        // source is held.
        m_source.unlock(true);
        if (isVideo(sample.kind))
            m_hasVideo = true;
        // The end is reported in the same turn as the last sample, not in the one after it.
        if (size_t(m_cursor) + 1 == m_samples.size())
            turn.endReached = true;
        turn.tagTime = timeOf(sample);
        // The order matters to the receiver: metadata, XMP, remembered tracks and configuration go
        // ahead of the sample itself.
        for (MediaMessage* before : out)
            m_sink.putMessage(before);
        if (message)
            m_sink.putMessage(message);
        ++m_cursor;
        return;
    }
    if (!wasAtEnd && atEnd())
        turn.endReached = true;
    m_source.unlock(false);
    // What was built for this attempt goes with it: the next attempt at the
    // same sample builds it again (the metadata only once).
    for (MediaMessage* before : out)
        m_sink.putMessage(before);
}

// Binary search for the last sample at or before the target, which needs m_samples in time order.
// For times 0, 40, 40, 80 and target 50 it returns index 2; if all samples are later it returns 0.
int32_t Mp4Demuxer::searchSamples(int32_t target) const {
    int32_t low = 0;
    int32_t high = int32_t(m_samples.size()) - 1;
    int32_t found = 0;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        if (timeOf(m_samples[size_t(middle)]) <= target) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

// Goes to the first of a run with the same time; in the example of searchSamples, index 2 becomes
// 1.
int32_t Mp4Demuxer::backOverEqualTimes(int32_t i) const {
    while (i > 0 && timeOf(m_samples[size_t(i - 1)]) == timeOf(m_samples[size_t(i)]))
        --i;
    return i;
}

FlvDemuxer::SeekResult Mp4Demuxer::seekStep(int32_t target, DemuxTurn& turn) {
    if (m_samples.empty())
        return FlvDemuxer::kSeekPending;
    // A target after the last sample fails at once, since the sample list is already complete; the
    // last sample's time is kept for the caller.
    if (timeOf(m_samples.back()) < target) {
        turn.endReached = true;
        turn.seekFailed = true;
        m_invalidSeekTime = timeOf(m_samples.back());
        return FlvDemuxer::kSeekFailed;
    }
    int32_t i = backOverEqualTimes(searchSamples(target));
    // Decoding can only start at a keyframe: with keyframes at 0 and 2000, a target of 2500 goes
    // back to 2000. Without a keyframe before it the walk stops at sample 0. m_hasVideo is set by
    // readNext once it has passed a video sample.
    if (m_hasVideo) {
        while (i > 0 && !(isVideo(m_samples[size_t(i)].kind) && (m_samples[size_t(i)].flags & Mp4SampleRecord::kKeyFrame)))
            --i;
    }
    // Samples of other tracks may share the keyframe's time and stand before it; starting at the
    // keyframe itself would lose them.
    i = backOverEqualTimes(i);
    m_cursor = i;
    m_source.lock(true);
    int64_t position = 0;
    const int64_t offset = m_samples[size_t(i)].offset;
    const bool placed = m_source.seek(offset, StreamByteSource::kFromStart, position) && position == offset;
    m_source.unlock(placed);
    m_resumePending = true;
    m_pendingTracks.clear();
    // Text and pictures stay up until replaced, so the newest one of each track up to the cursor
    // is remembered. If track 3 has samples at indices 5 and 9 and the cursor is 12, index 9 is
    // kept. Tracks numbered outside the slots are left out.
    int32_t latest[kTrackSlots];
    std::fill(latest, latest + kTrackSlots, -1);
    for (int32_t j = 0; j <= i; ++j) {
        const Mp4SampleRecord& sample = m_samples[size_t(j)];
        const bool shown = sample.kind == Mp4SampleKind::kTimedText || sample.kind == Mp4SampleKind::kPicture;
        if (shown && sample.track >= 0 && sample.track < kTrackSlots)
            latest[sample.track] = j;
    }
    for (int32_t track = 0; track < kTrackSlots; ++track)
        if (latest[track] >= 0)
            m_pendingTracks.push_back(latest[track]);
    // The cursor and the pending tracks have already moved to the new place when this failure is
    // reported.
    if (!placed) {
        turn.seekFailed = true;
        return FlvDemuxer::kSeekFailed;
    }
    turn.seekDone = true;
    return FlvDemuxer::kSeekDone;
}

} // namespace coreplayer
