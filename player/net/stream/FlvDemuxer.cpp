/*
 * Cuts an FLV byte source into messages for a sink and builds an index of tag times and offsets as
 * it goes. Once recognize has left the reader at the first tag, each readNext delivers one tag and
 * extends the index. A seek is answered from the index, or by scanning one tag per call beyond it,
 * and the first keyframe read after an indexed seek is preceded by the decoder configurations in
 * force there. The cursor ties the reader's place to the index and must move with it.
 */
#include "player/net/stream/FlvDemuxer.h"

#include <cstring>

#include "player/core/util/StreamByteSource.h"
#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

namespace {

constexpr int64_t kTagHeaderSize = MediaMessage::kTagHeaderSize;
constexpr int64_t kPreviousTagSize = 4;
constexpr uint8_t kAudioTag = 8;
constexpr uint8_t kVideoTag = 9;
constexpr int32_t kAvcCodec = 7;
constexpr uint8_t kAvcNalUnits = 1;
constexpr uint8_t kAvcEndOfSequence = 2;

// The type also matches with kRtmpFilterMark set, so marked tags are treated like plain ones.
bool isAudioTag(uint8_t type) {
    return type == kAudioTag || type == (kAudioTag | kRtmpFilterMark);
}

bool isVideoTag(uint8_t type) {
    return type == kVideoTag || type == (kVideoTag | kRtmpFilterMark);
}

// FLV keeps the low 24 bits of the time first and the top 8 bits in the byte after them: 00 10 00
// followed by 01 is 0x01001000, or 16781312 ms.
int32_t tagTimeOf(const uint8_t* header) {
    return static_cast<int32_t>(uint32_t(header[7]) << 24 | MediaMessage::read24(header + 4));
}

uint32_t readBig32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The configuration kind a tag's first two body bytes make it.
int32_t headerKindOf(uint8_t type, const uint8_t* body, uint32_t size) {
    // Both bytes are needed to tell: AF 00 is an AAC configuration and 17 00 an AVC one, while AF
    // 01 and 17 01 carry media and give 0.
    if (size < 2)
        return 0;
    if (isAudioTag(type) && (body[0] & 0xF0) == 0xA0 && body[1] == 0)
        return FlvDemuxer::kAacSequenceHeader;
    if (isVideoTag(type) && (body[0] & 0x0F) == kAvcCodec && body[1] == 0)
        return FlvDemuxer::kAvcSequenceHeader;
    return 0;
}

} // namespace

FlvDemuxer::FlvDemuxer(StreamByteSource& source, DemuxMessageSink& sink) : m_source(source), m_sink(sink) {
    m_index.reserve(kFirstIndexCapacity);
}

// A short read counts as a failure, though bytes may have been consumed by then.
bool FlvDemuxer::readExactly(void* destination, int64_t count) {
    int64_t got = 0;
    return m_source.read(destination, count, got) && got == count;
}

// A total of 0 or less means the length is not known, and no position is then the end.
bool FlvDemuxer::atEndOf(int64_t position) const {
    return m_expectedTotal > 0 && m_expectedTotal <= position;
}

// Whether the reader stands at the end: where it cannot tell, or at the
// known total.
bool FlvDemuxer::positionAtEnd() {
    int64_t position = 0;
    return !m_source.tell(position) || atEndOf(position);
}

// Too few bytes give kNotKnownYet rather than a refusal, so the question can be asked again when
// more have come.
FlvDemuxer::Container FlvDemuxer::recognize() {
    m_source.lock(false);
    int64_t size = 0;
    uint8_t head[8];
    int64_t position = 0;
    if (!m_source.size(size) || size < 8 || !m_source.seek(0, StreamByteSource::kFromStart, position) ||
        !readExactly(head, 8)) {
        m_source.unlock(false);
        return kNotKnownYet;
    }
    if (std::memcmp(head, "FLV", 3) == 0) {
        uint8_t header[9];
        uint8_t previous[4];
        // The header's bytes 5 to 8 give the offset of the data, and the 4-byte previous-tag size
        // there is read too. With the usual offset of 9 the reader ends at 13, on the first tag.
        // The lock is ended with true only when all of this succeeded.
        const bool whole = m_source.seek(0, StreamByteSource::kFromStart, position) && readExactly(header, 9) &&
                           m_source.seek(readBig32(header + 5), StreamByteSource::kFromStart, position) &&
                           position == int64_t(readBig32(header + 5)) && readExactly(previous, 4);
        m_source.unlock(whole);
        return whole ? kFlvContainer : kNotKnownYet;
    }
    m_source.unlock(false);
    // An MP4 file has its first box's type after the 4-byte box size.
    if (std::memcmp(head + 4, "wide", 4) == 0 || std::memcmp(head + 4, "moov", 4) == 0 ||
        std::memcmp(head + 4, "ftyp", 4) == 0)
        return kMp4Container;
    if (std::memcmp(head, "#EXTM3U", 7) == 0)
        return kPlaylist;
    return kUnknownContainer;
}

void FlvDemuxer::readNext(DemuxTurn& turn) {
    m_source.lock(true);
    // Noted before reading, so that a failed read reports the end only when it was this read that
    // got there.
    const bool atEnd = positionAtEnd();
    int64_t position = 0;
    m_source.tell(position);
    // The offset of the tag's header is what the index stores and what seeks return to.
    turn.tagOffset = position;
    uint8_t header[kTagHeaderSize];
    MediaMessage* message = nullptr;
    bool produced = false;
    int64_t size = 0;
    if (readExactly(header, kTagHeaderSize) && m_source.size(size)) {
        const uint32_t bodySize = MediaMessage::read24(header + 1);
        // Checked before allocating, so a body that has not fully arrived costs no message. With
        // 1000 bytes in the source, a tag at 900 and an 11-byte header, 89 bytes are left and a
        // body of 100 is refused.
        if (int64_t(bodySize) <= size - (position + kTagHeaderSize)) {
            message = MediaMessage::create(bodySize);
            uint8_t previous[kPreviousTagSize];
            if (message && readExactly(message->data(), bodySize) && readExactly(previous, kPreviousTagSize)) {
                std::memcpy(message->tagHeader(), header, kTagHeaderSize);
                turn.tagHeaderKind = headerKindOf(header[0], message->data(), bodySize);
                if (isVideoTag(header[0]) && bodySize >= 2)
                    m_lastVideoCodec = message->data()[0] & 0x0F;
                if (positionAtEnd()) {
                    turn.endReached = true;
                    // An AVC stream that ends is owed an end-of-sequence message. If this last tag
                    // is itself one, the video branch below takes the mark away again.
                    if (m_lastVideoCodec == kAvcCodec && !m_endOfSequencePending)
                        m_endOfSequencePending = true;
                }
                produced = true;
            }
        }
    }
    if (!produced) {
        // A tag that is merely incomplete comes here too. The message was never handed on, so it
        // is released here.
        turn.parseError = true;
        if (message)
            message->release();
        if (!atEnd && positionAtEnd())
            turn.endReached = true;
        m_source.unlock(false);
        return;
    }
    // The source is unlocked before any replay, because readTagAt takes the lock itself.
    m_source.unlock(true);
    turn.tagTime = tagTimeOf(header);
    std::vector<MediaMessage*> replayed;
    const uint32_t bodySize = message->dataSize();
    if (isVideoTag(header[0])) {
        m_hasVideo = true;
        if (bodySize >= 1) {
            const uint8_t* body = message->data();
            turn.tagIsKeyframe = (body[0] >> 4) == 1;
            const bool avc = (body[0] & 0x0F) == kAvcCodec && bodySize >= 2;
            if (avc && body[1] == kAvcEndOfSequence)
                m_endOfSequencePending = false;
            else if (avc)
                m_endOfSequenceTime = uint32_t(turn.tagTime) + 1;
            if (m_resumePending && turn.tagIsKeyframe) {
                // Only a keyframe with picture data needs the replay. A configuration tag also
                // carries the keyframe mark, but it brings its own setup and just ends the wait.
                if (avc && body[1] == kAvcNalUnits)
                    replayConfiguration(turn.tagTime, replayed);
                m_resumePending = false;
            }
        }
    }
    // The configurations go ahead of the keyframe, as the decoder needs them to read it.
    for (MediaMessage* configuration : replayed)
        m_sink.putMessage(configuration);
    m_sink.putMessage(message);
    extendIndex(turn);
}

void FlvDemuxer::extendIndex(const DemuxTurn& turn) {
    if (turn.tagTime == -1)
        return;
    // Appends only when the cursor stands at the end, so tags read again after a seek back are not
    // entered twice. With 100 entries and a seek to entry 40, the next 60 tags only move the
    // cursor, and the one after them becomes entry 100.
    if (size_t(m_cursor) >= m_index.size() && m_index.size() < kMaxIndexEntries) {
        FlvIndexEntry entry;
        entry.time = turn.tagTime;
        entry.offset = turn.tagOffset;
        entry.keyframe = turn.tagIsKeyframe ? 1 : 0;
        entry.headerKind = uint16_t(turn.tagHeaderKind);
        m_index.push_back(entry);
    }
    ++m_cursor;
}

// Reads one tag out of turn and returns it with the given time in place of its own. The caller
// owns the result, which is null when the tag cannot be read whole.
MediaMessage* FlvDemuxer::readTagAt(int64_t offset, int32_t time) {
    m_source.lock(false);
    int64_t position = 0;
    uint8_t header[kTagHeaderSize];
    MediaMessage* message = nullptr;
    if (m_source.seek(offset, StreamByteSource::kFromStart, position) && position == offset &&
        readExactly(header, kTagHeaderSize)) {
        const uint32_t bodySize = MediaMessage::read24(header + 1);
        message = MediaMessage::create(bodySize);
        if (message && readExactly(message->data(), bodySize)) {
            std::memcpy(message->tagHeader(), header, kTagHeaderSize);
            // Set after the header is copied, so that the stored time does not replace the one
            // asked for.
            message->setTimestamp(uint32_t(time));
        } else if (message) {
            message->release();
            message = nullptr;
        }
    }
    m_source.unlock(false);
    return message;
}

void FlvDemuxer::replayConfiguration(int32_t time, std::vector<MediaMessage*>& out) {
    // Scanned on from where the last scan stopped, so a configuration that
    // changes later in the file is the one replayed past it.
    for (; m_scanMark < m_index.size(); ++m_scanMark) {
        if (m_index[m_scanMark].headerKind)
            m_configurations.push_back(int32_t(m_scanMark));
    }
    for (const int32_t kind : {kAvcSequenceHeader, kAacSequenceHeader}) {
        // Walks from the newest entry back and takes the first that is not later than the time, at
        // most one of each kind. With AVC configurations at 0 and 60000, a resume at 45000 gets
        // the one at 0 and a resume at 70000 the one at 60000.
        for (auto it = m_configurations.rbegin(); it != m_configurations.rend(); ++it) {
            const FlvIndexEntry& entry = m_index[size_t(*it)];
            if (entry.headerKind != kind || entry.time > time)
                continue;
            if (MediaMessage* message = readTagAt(entry.offset, time))
                out.push_back(message);
            // Ends the search even when the read failed, so an older configuration is never sent
            // in its place.
            break;
        }
    }
}

void FlvDemuxer::queueEndOfSequence() {
    if (m_endOfSequencePending && m_swfVersion > 10) {
        // An AVC keyframe byte, the end-of-sequence packet type and a zero 24-bit composition
        // time.
        static const uint8_t kPayload[] = {0x17, kAvcEndOfSequence, 0, 0, 0};
        if (MediaMessage* message = MediaMessage::create(sizeof(kPayload))) {
            std::memcpy(message->data(), kPayload, sizeof(kPayload));
            message->setType(kVideoTag);
            message->setDataSize(sizeof(kPayload));
            message->setTimestamp(m_endOfSequenceTime);
            message->setStreamId(0);
            m_sink.putMessage(message);
        }
    }
    // Cleared whether or not a message was sent, so one end yields at most one.
    m_endOfSequencePending = false;
}

// Binary search for the last entry not later than the target; relies on index times that do not
// fall. For times 0, 40, 40, 80 and target 50 it gives entry 2, which backOverEqualTimes then
// moves to 1. A target before the first entry gives 0.
int32_t FlvDemuxer::searchIndex(int32_t target) const {
    int32_t low = 0;
    int32_t high = int32_t(m_index.size()) - 1;
    int32_t found = 0;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        if (m_index[size_t(middle)].time <= target) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

int32_t FlvDemuxer::backOverEqualTimes(int32_t i) const {
    if (m_swfVersion <= 7)
        return i;
    while (i > 0 && m_index[size_t(i - 1)].time == m_index[size_t(i)].time)
        --i;
    return i;
}

// Falls back to the last entry's time when there is no video or no keyframe, and to 0 for an empty
// index.
int32_t FlvDemuxer::lastKeyframeTime() const {
    if (m_hasVideo && m_index.size() >= 2) {
        for (auto it = m_index.rbegin(); it != m_index.rend(); ++it)
            if (it->keyframe)
                return it->time;
    }
    return m_index.empty() ? 0 : m_index.back().time;
}

FlvDemuxer::SeekResult FlvDemuxer::seekStep(int32_t target, DemuxTurn& turn) {
    // A seek leaves the end of the stream, so a closing message still owed is dropped.
    m_endOfSequencePending = false;
    if (m_index.empty() || target > m_index.back().time)
        return forwardScan(turn);
    int32_t i = backOverEqualTimes(searchIndex(target));
    // Playback can start only at a keyframe, and the search goes forward, not back: with keyframes
    // at 0 and 2000, a target of 900 lands on 2000. When no later keyframe is indexed, the scan
    // looks further on.
    if (m_hasVideo && !m_index[size_t(i)].keyframe) {
        int32_t next = i + 1;
        while (size_t(next) < m_index.size() && !m_index[size_t(next)].keyframe)
            ++next;
        if (size_t(next) >= m_index.size())
            return forwardScan(turn);
        i = next;
    }
    // Backs up again from the keyframe, so that tags sharing its time, such as audio, are not
    // skipped.
    i = backOverEqualTimes(i);
    // Must match the offset sought below, or extendIndex would add tags it already has or miss new
    // ones.
    m_cursor = i;
    m_source.lock(true);
    int64_t position = 0;
    const int64_t offset = m_index[size_t(i)].offset;
    const bool placed = m_source.seek(offset, StreamByteSource::kFromStart, position) && position == offset;
    m_source.unlock(placed);
    turn.seekDone = m_swfVersion > 7;
    m_resumePending = true;
    return kSeekDone;
}

// Enters the tag at the reader's place in the index without delivering it. A scanned tag returns
// kSeekPending, so the caller repeats the seek step until the index covers the target.
FlvDemuxer::SeekResult FlvDemuxer::forwardScan(DemuxTurn& turn) {
    m_source.lock(true);
    const bool atEnd = positionAtEnd();
    int64_t start = 0;
    m_source.tell(start);
    uint8_t header[kTagHeaderSize];
    bool scanned = readExactly(header, kTagHeaderSize);
    if (scanned) {
        const uint32_t bodySize = MediaMessage::read24(header + 1);
        uint8_t body[2] = {0, 0};
        const uint32_t peeked = bodySize >= 2 ? 2 : bodySize;
        scanned = (isAudioTag(header[0]) || isVideoTag(header[0])) ? readExactly(body, peeked) : true;
        if (scanned) {
            const uint32_t taken = (isAudioTag(header[0]) || isVideoTag(header[0])) ? peeked : 0;
            int64_t reached = 0;
            // Only the type bytes are read and the rest is jumped over: a 500-byte video body
            // leaves 498 bytes plus the 4 of the previous-tag size, 502 in all.
            const int64_t skip = int64_t(bodySize - taken) + kPreviousTagSize;
            scanned = m_source.seek(skip, StreamByteSource::kFromCurrent, reached) &&
                      reached == start + kTagHeaderSize + int64_t(bodySize) + kPreviousTagSize;
            if (!scanned)
                turn.seekFailed = true;
            else {
                turn.tagOffset = start;
                turn.tagTime = tagTimeOf(header);
                turn.tagHeaderKind = headerKindOf(header[0], body, peeked);
                if (isVideoTag(header[0])) {
                    m_hasVideo = true;
                    turn.tagIsKeyframe = peeked >= 1 && (body[0] >> 4) == 1;
                }
                if (atEndOf(reached))
                    turn.endReached = true;
            }
        }
    }
    if (scanned) {
        m_source.unlock(true);
        turn.seekDone = m_swfVersion == 8;
        extendIndex(turn);
        return kSeekPending;
    }
    turn.seekFailed = false;
    if (m_swfVersion > 7) {
        // The partial read is forgotten.
        m_source.unlock(false);
        m_source.lock(true);
    }
    if (!atEnd && positionAtEnd())
        turn.endReached = true;
    m_source.unlock(false);
    // Up to version 7 the seek stays pending when the bytes run out. Later versions fail it and
    // keep the last keyframe's time in m_invalidSeekTime.
    if (m_swfVersion <= 7)
        return kSeekPending;
    m_invalidSeekTime = lastKeyframeTime();
    turn.seekFailed = true;
    return kSeekFailed;
}

} // namespace coreplayer
