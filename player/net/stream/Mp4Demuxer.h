#pragma once

// Reads a file playback's byte source as MP4, one sample per turn of the
// playback worker: the movie reader parses the structure (again on later
// turns while the download has not brought the movie box), its samples are
// copied into a table, and each sample becomes an FLV-shaped media message
// (the prefix its codec needs before the sample's bytes), the one message
// format the stream's decoders take. "onMetaData" (and "onXMPData" when the
// file has XMP) come before the first sample, once per file; a seek goes
// back to the video's sync sample and replays the codec configuration at
// the first AVC key frame after it, and timed text or pictures in force at
// the new place.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/media/mp4/Mp4MovieRecords.h"
#include "player/net/stream/FlvDemuxer.h"

namespace coreplayer {

class MediaMessage;
class Mp4MovieReader;
class StreamByteSource;

class Mp4Demuxer {
public:
    enum OpenResult { kNotReadyYet, kReady, kStructureInvalid, kNoSupportedTrack };
    // The movie reader's track slots; a track number past them gets no
    // pending text or picture after a seek.
    static constexpr int32_t kTrackSlots = 64;

    // amf3: data messages in AMF3 (type 15) rather than AMF0 (type 18).
    Mp4Demuxer(StreamByteSource& source, DemuxMessageSink& sink, bool amf3);
    ~Mp4Demuxer();

    void setExpectedTotal(int64_t total) { m_expectedTotal = total; }
    // Parses the structure and copies the sample table. kNotReadyYet while
    // the movie box has not arrived whole.
    OpenResult open();
    void readNext(DemuxTurn& turn);
    // Done or failed at once: past the last sample it fails, telling that
    // sample's time.
    FlvDemuxer::SeekResult seekStep(int32_t target, DemuxTurn& turn);

    int32_t invalidSeekTime() const { return m_invalidSeekTime; }
    const std::vector<Mp4SampleRecord>& samples() const { return m_samples; }
    int32_t cursor() const { return m_cursor; }
    bool hasVideo() const { return m_hasVideo; }

private:
    class Reader;

    bool atEnd();
    MediaMessage* dataMessage(const std::vector<uint8_t>& body, uint32_t time) const;
    // The sample's message, or null; skip: it can never make one.
    MediaMessage* buildSample(const Mp4SampleRecord& sample, bool& skip);
    MediaMessage* readWithPrefix(const Mp4SampleRecord& sample, uint8_t type, const uint8_t* prefix,
                                 uint32_t prefixLength, uint32_t time);
    std::vector<uint8_t> readBytes(const Mp4SampleRecord& sample);
    void replayConfiguration(int32_t time, std::vector<MediaMessage*>& out);
    void queuePendingTracks(std::vector<MediaMessage*>& out);
    int32_t searchSamples(int32_t target) const;
    int32_t backOverEqualTimes(int32_t i) const;
    static bool isVideo(Mp4SampleKind kind);
    static int32_t timeOf(const Mp4SampleRecord& sample) { return int32_t(sample.timestamp); }

    StreamByteSource& m_source;
    DemuxMessageSink& m_sink;
    bool m_amf3;
    int64_t m_expectedTotal = 0;
    std::unique_ptr<Reader> m_reader;
    std::unique_ptr<Mp4MovieReader> m_movie;
    std::vector<Mp4SampleRecord> m_samples;
    int32_t m_cursor = 0;
    bool m_hasVideo = false;
    bool m_resumePending = false;
    bool m_metaDataSent = false;
    bool m_xmpSent = false;
    int32_t m_invalidSeekTime = 0;
    // The text or picture sample each track shows at a seek's new place.
    std::vector<int32_t> m_pendingTracks;
};

} // namespace coreplayer
