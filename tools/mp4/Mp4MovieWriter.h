#pragma once

// Writes small MP4 movies from a description: the movie header, tracks with
// their sample entries and tables, extra boxes where a test wants them, and
// the media data, with the movie box before or after it. A test may replace
// or leave out any sample table to make the malformed files a writer would
// never make.

#include <map>
#include <string>
#include <vector>

#include "tools/mp4/Mp4BoxWriter.h"

namespace mp4build {

struct SamplePlan {
    uint32_t size = 16;
    uint32_t duration = 100;
    bool sync = false;
    int32_t composition = 0;
    // Counted from 1.
    uint32_t description = 1;
};

struct TrackPlan {
    // Whole sample entries for "stsd" (avcEntry and the others below).
    std::vector<Bytes> descriptions;
    std::string handler = "vide";
    uint32_t timeScale = 1000;
    uint16_t language = 0;
    std::vector<SamplePlan> samples;
    uint32_t samplesPerChunk = 1;
    bool syncTable = false;
    bool compositionTable = false;
    bool largeOffsets = false;
    // Sample-table boxes by type: replaced by these bytes, or left out.
    std::map<std::string, Bytes> replaced;
    std::vector<std::string> omitted;
    // More children of "trak" (a "udta", a spherical-video "uuid").
    std::vector<Bytes> trackBoxes;
};

struct MoviePlan {
    uint32_t timeScale = 1000;
    std::vector<TrackPlan> tracks;
    // More children of "moov" (a "udta" with tags and chapters).
    std::vector<Bytes> movieBoxes;
    // Top-level boxes after "ftyp" and before the movie box, and after it.
    std::vector<Bytes> before;
    std::vector<Bytes> after;
    bool movieFirst = true;
    // "moov" and "mdat" with 64-bit sizes.
    bool largeSizes = false;
};

struct WrittenMovie {
    Bytes bytes;
    int64_t moovPosition = 0;
    // Each sample's file offset, by track.
    std::vector<std::vector<int64_t>> sampleOffsets;
};

WrittenMovie writeMovie(const MoviePlan& movie);
// The byte every byte of a sample holds.
uint8_t sampleFill(size_t track, size_t sample);

// The usual sample entries.
Bytes defaultAvcConfiguration();
Bytes videoEntry(std::string_view code, uint16_t width, uint16_t height, const std::vector<Bytes>& children);
Bytes avcEntry(uint16_t width, uint16_t height, const Bytes& configuration = defaultAvcConfiguration());
// An "mp4a" entry with its elementary stream descriptor for AAC LC.
Bytes aacEntry(uint16_t channels, uint32_t rate);
// An entry with no fields beyond the data reference.
Bytes plainEntry(std::string_view code);

struct TimedTextFont {
    uint16_t id;
    std::string name;
};
Bytes timedTextEntry(const std::vector<TimedTextFont>& fonts);

} // namespace mp4build
