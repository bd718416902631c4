#pragma once

// One "trak" of a movie: its header values, sample descriptions and sample
// tables as read, and the cursor that walks its samples.

#include <cstdint>
#include <string>
#include <vector>

#include "player/media/mp4/Mp4MovieRecords.h"
#include "player/media/mp4/Mp4TrackCursor.h"

namespace coreplayer {

struct Mp4Track {
    // "mdhd", "stsd", "stts", "stsc", a chunk-offset table and "stsz".
    static constexpr int kRequiredBoxes = 6;

    bool usable() const { return requiredBoxes >= kRequiredBoxes && supported; }
    bool hasCompositionOffsets() const { return !compositionRuns.empty(); }
    Mp4SampleKind kindOf(uint32_t description) const;

    uint32_t timeScale = 0;
    int64_t duration = 0;
    uint16_t language = 0;
    int32_t matrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    int requiredBoxes = 0;
    bool video = false;
    bool audio = false;
    bool timedText = false;
    bool supported = false;

    std::vector<Mp4SampleDescription> descriptions;
    std::vector<int64_t> chunkOffsets;
    std::vector<Mp4ChunkRun> chunkRuns;
    std::vector<Mp4TimeRun> timeRuns;
    std::vector<Mp4TimeRun> compositionRuns;
    std::vector<Mp4SyncSample> syncSamples;
    bool hasSyncTable = false;
    // A constant size when not 0, else one size per sample.
    uint32_t constantSampleSize = 0;
    uint32_t sampleCount = 0;
    std::vector<uint32_t> sampleSizes;
    // Which tables were met: a second one of a kind is not read.
    bool seenMediaHeader = false;
    bool seenDescriptions = false;
    bool seenTimes = false;
    bool seenChunkRuns = false;
    bool seenChunkOffsets = false;
    bool seenSizes = false;
    bool seenCompositions = false;
    bool seenSyncs = false;

    uint8_t avcProfile = 0;
    uint8_t avcLevel = 0;
    uint8_t aacObjectType = 0;
    std::string sphericalMetadata;

    // Handing out.
    Mp4TrackCursor cursor;
    int64_t lastDescription = -1;
    bool endSent = false;
};

} // namespace coreplayer
