#pragma once

// Reads a file playback's byte source as FLV, one tag per turn of the
// playback worker: each whole tag becomes a media message, a tag not yet
// fully downloaded is read again from its header on a later turn, and every
// tag read is indexed by time, offset, keyframe and configuration kind so a
// seek can go back to a keyframe without reading the file again. After a
// seek the codec configuration in force is replayed before the first AVC
// keyframe, and an AVC stream that ends without an end of sequence is
// closed with one.
//
// It also tells what the first bytes of a source are (FLV, MP4, playlist),
// for the worker to pick its reader.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace coreplayer {

class MediaMessage;
class StreamByteSource;

// Where the demuxer's messages go, in the order they were read; the sink
// owns each message it is given.
class DemuxMessageSink {
public:
    virtual void putMessage(MediaMessage* message) = 0;

protected:
    ~DemuxMessageSink() = default;
};

struct FlvIndexEntry {
    int32_t time = 0;
    // The tag header's position in the file.
    int64_t offset = 0;
    uint16_t keyframe = 0;
    // 0, or kAvcSequenceHeader or kAacSequenceHeader.
    uint16_t headerKind = 0;
};

// What one turn found; reset at the start of every turn.
struct DemuxTurn {
    int32_t tagTime = -1;
    int64_t tagOffset = 0;
    bool tagIsKeyframe = false;
    int32_t tagHeaderKind = 0;
    bool endReached = false;
    bool seekFailed = false;
    bool seekDone = false;
    bool parseError = false;
};

class FlvDemuxer {
public:
    enum Container { kNotKnownYet, kFlvContainer, kMp4Container, kPlaylist, kUnknownContainer };
    enum SeekResult { kSeekPending, kSeekDone, kSeekFailed };
    static constexpr int32_t kAvcSequenceHeader = 6;
    static constexpr int32_t kAacSequenceHeader = 9;
    static constexpr size_t kFirstIndexCapacity = 8192;
    // The index stops growing here (its entries stay under 4 GiB).
    static constexpr size_t kMaxIndexEntries = (size_t(1) << 32) / sizeof(FlvIndexEntry) - 1;

    FlvDemuxer(StreamByteSource& source, DemuxMessageSink& sink);

    // The script's SWF version decides the seek rules and the end of
    // sequence; expectedTotal, when known (> 0), where the file ends.
    void setSwfVersion(int32_t version) { m_swfVersion = version; }
    void setExpectedTotal(int64_t total) { m_expectedTotal = total; }

    // What the source's first bytes are. kNotKnownYet while fewer than 8
    // bytes, or an FLV header not yet whole, have arrived: ask again later.
    // For FLV the reader's cursor is left at the first tag.
    Container recognize();

    // Reads the next whole tag into a message for the sink and indexes it.
    void readNext(DemuxTurn& turn);
    // One step towards the target: an index hit positions the reader at
    // once; a target past the index reads one more tag per step (pending).
    // invalidSeekTime tells the last reachable keyframe time on failure.
    SeekResult seekStep(int32_t target, DemuxTurn& turn);
    // At the end of the file: an AVC stream that sent no end of sequence
    // gets one one millisecond after its last video tag (SWF 11 and later).
    void queueEndOfSequence();

    int32_t invalidSeekTime() const { return m_invalidSeekTime; }
    bool hasVideo() const { return m_hasVideo; }
    bool endOfSequencePending() const { return m_endOfSequencePending; }
    const std::vector<FlvIndexEntry>& index() const { return m_index; }
    int32_t cursor() const { return m_cursor; }

private:

    bool readExactly(void* destination, int64_t count);
    bool atEndOf(int64_t position) const;
    bool positionAtEnd();
    // Appends the turn's tag to the index when the cursor is at its end.
    void extendIndex(const DemuxTurn& turn);
    int32_t searchIndex(int32_t target) const;
    int32_t backOverEqualTimes(int32_t i) const;
    SeekResult forwardScan(DemuxTurn& turn);
    void replayConfiguration(int32_t time, std::vector<MediaMessage*>& out);
    MediaMessage* readTagAt(int64_t offset, int32_t time);
    int32_t lastKeyframeTime() const;

    StreamByteSource& m_source;
    DemuxMessageSink& m_sink;
    int32_t m_swfVersion = 10;
    int64_t m_expectedTotal = 0;
    bool m_hasVideo = false;
    int32_t m_lastVideoCodec = 0;
    bool m_endOfSequencePending = false;
    uint32_t m_endOfSequenceTime = 0;
    bool m_resumePending = false;
    int32_t m_invalidSeekTime = 0;
    std::vector<FlvIndexEntry> m_index;
    int32_t m_cursor = 0;
    // Index positions of configuration tags, oldest first, and how far the
    // index has been scanned for them.
    std::vector<int32_t> m_configurations;
    size_t m_scanMark = 0;
};

} // namespace coreplayer
