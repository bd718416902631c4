#pragma once

// Reads an MP4 (ISO base media) file's movie box through the file source's
// byte reader, then hands out the samples of all its usable tracks in
// decoding order, with the AVC and AAC configurations before the samples
// that need them and an end of sequence after each AVC track. It also finds
// the file's XMP packet. What it read feeds the script-data messages
// (ScriptDataWriter).

#include <cstdint>
#include <string>
#include <vector>

#include "player/media/mp4/BoundedSourceReader.h"
#include "player/media/mp4/Mp4MovieRecords.h"
#include "player/media/mp4/Mp4Track.h"

namespace coreplayer {

class FileSourceReader;

class Mp4MovieReader {
public:
    static constexpr size_t kMaxTracks = 64;
    static constexpr size_t kMaxTags = 256;
    static constexpr uint32_t kMaxTableEntries = 1398101;
    static constexpr uint32_t kMaxDescriptions = 149796;
    static constexpr int64_t kMaxSamples = 0xFFFFFF;
    static constexpr int64_t kDefaultLargestSample = 0x1000000;
    // The sound format of AAC.
    static constexpr int kAacCodec = 10;

    enum class Status { kReading, kDone, kInvalid, kShortRead, kRefused };

    // Reads the file's boxes up to and with the movie box. kDone when the
    // movie is ready to hand out samples; kRefused for more samples than a
    // movie may have; kReading when the file has no movie box yet and
    // kShortRead when it ends inside one: both are called again once more
    // of the file has arrived, and read it from its start.
    Status parse(FileSourceReader& reader);
    bool done() const { return m_status == Status::kDone; }

    // The next sample in decoding order; false when all are out.
    bool nextSample(Mp4SampleRecord& record);
    // A size of 0 or less stands for 16 MiB.
    void setLargestSampleSize(int64_t size) { m_largestSample = size > 0 ? size : kDefaultLargestSample; }

    // The top-level "uuid" XMP packet before the movie box or directly
    // after it; true when found.
    bool findXmp(FileSourceReader& reader);
    const std::string& xmp() const { return m_xmp; }

    uint32_t timeScale() const { return m_timeScale; }
    uint32_t duration() const { return m_duration; }
    int64_t moovPosition() const { return m_moovPosition; }
    const std::vector<Mp4Track>& tracks() const { return m_tracks; }
    const std::vector<Mp4Tag>& tags() const { return m_tags; }
    const std::vector<Mp4Chapter>& chapters() const { return m_chapters; }
    const std::vector<Mp4DownloadRate>& downloadRates() const { return m_downloadRates; }
    bool hasDownloadRates() const { return m_hasDownloadRates; }
    int32_t avcTrack() const { return m_avcTrack; }
    bool hasAvcConfiguration() const { return m_hasAvcConfiguration; }
    int32_t audioTrack() const { return m_audioTrack; }
    int audioCodec() const { return m_audioCodec; }
    bool hasDataTrack() const { return m_hasDataTrack; }
    bool hasTextTrack() const { return m_hasTextTrack; }
    int64_t sampleCount() const { return m_sampleCount; }

private:
    // Nesting deeper than this is no movie a writer makes; it would only
    // run the stack out.
    static constexpr int kMaxDepth = 32;

    void clearMovie();
    void parseBoxes(BoundedSourceReader& reader, int depth);
    void parseBox(uint32_t type, int64_t start, BoundedSourceReader& box, int depth);
    // Reads a box header into its type and payload: false at the end of the
    // level.
    bool readBoxHeader(BoundedSourceReader& reader, uint32_t& type, BoundedSourceReader& payload);
    // The same where a malformed header ends a walk without making the file
    // invalid: the boxes after a sample entry's fields (another version's
    // fields are no boxes) and the XMP search.
    bool readInnerBoxHeader(BoundedSourceReader& reader, uint32_t& type, BoundedSourceReader& payload);
    void readMovieHeader(BoundedSourceReader& box);
    void readTrackHeader(BoundedSourceReader& box);
    void readMediaHeader(BoundedSourceReader& box);
    void readDescriptions(BoundedSourceReader& box);
    void readDescription(uint32_t code, BoundedSourceReader& entry);
    void readTimedTextDescription(BoundedSourceReader& entry, Mp4SampleDescription& description);
    void readTable(uint32_t type, BoundedSourceReader& box);
    void readSampleSizes(BoundedSourceReader& box);
    void readAvcConfiguration(BoundedSourceReader& box);
    void readElementaryStream(BoundedSourceReader& box);
    void readAudioSpecificConfig(BoundedSourceReader& info, Mp4SampleDescription& description);
    void readChapters(BoundedSourceReader& box);
    void readDownloadRates(BoundedSourceReader& box);
    void readTextTag(uint32_t type, BoundedSourceReader& box);
    void readItems(BoundedSourceReader& box);
    void readItemData(uint32_t code, BoundedSourceReader& data);
    void readTrackUuid(BoundedSourceReader& box);
    void finishMovie();
    void buildSeekTables();
    Mp4Track* currentTrack();

    void takeSample(Mp4Track& track, int32_t index, Mp4SampleKind kind, Mp4SampleRecord& record);
    int64_t milliseconds(const Mp4Track& track, int64_t time) const;
    int32_t earliestTrack() const;
    bool endOfSequence(Mp4SampleRecord& record);

    Status m_status = Status::kReading;
    bool m_invalid = false;
    uint32_t m_timeScale = 0;
    uint32_t m_duration = 0;
    bool m_seenMovieHeader = false;
    int64_t m_moovPosition = 0;
    std::vector<Mp4Track> m_tracks;
    // The "trak" being read; beyond the 64th none.
    bool m_inTrack = false;
    Mp4SampleDescription* m_description = nullptr;
    std::vector<Mp4Tag> m_tags;
    std::vector<Mp4Chapter> m_chapters;
    std::vector<Mp4DownloadRate> m_downloadRates;
    bool m_hasDownloadRates = false;
    int32_t m_avcTrack = -1;
    bool m_hasAvcConfiguration = false;
    int32_t m_audioTrack = -1;
    int m_audioCodec = 0;
    bool m_hasDataTrack = false;
    bool m_hasTextTrack = false;
    int64_t m_sampleCount = 0;
    int64_t m_largestSample = kDefaultLargestSample;
    std::string m_xmp;
};

} // namespace coreplayer
