#pragma once

// What the movie reader keeps of a movie box: its tracks with their sample
// descriptions and tables, the metadata tags, the chapters and the
// progressive-download rates, and the sample records it hands out.

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

// The kind of a sample handed out, from its sample entry's code.
enum class Mp4SampleKind : uint8_t {
    kUnknown = 0,
    kAmf0Data = 1,
    kAmf3Data = 2,
    kVp6 = 3,
    kVp6Alpha = 4,
    kAvc = 5,
    kAvcConfiguration = 6,
    kAvcEndOfSequence = 7,
    kMp3 = 8,
    kAacConfiguration = 9,
    kAac = 10,
    kTimedText = 11,
    kPicture = 12,
};

Mp4SampleKind mp4SampleKindOf(uint32_t code);
constexpr uint32_t mp4Code(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

struct Mp4SampleRecord {
    // Flags: a key frame of video or pictures, a sync sample of the others.
    static constexpr uint8_t kKeyFrame = 1;
    static constexpr uint8_t kSyncSample = 2;

    int64_t offset = 0;
    int64_t size = 0;
    int64_t timestamp = 0;
    int64_t compositionOffset = 0;
    Mp4SampleKind kind = Mp4SampleKind::kUnknown;
    uint8_t flags = 0;
    int32_t track = 0;
};

struct Mp4Font {
    uint16_t id = 0;
    std::string name;
};

struct Mp4SampleDescription {
    uint32_t code = 0;
    uint32_t dataReference = 0;
    double sampleRate = 0;
    uint16_t channels = 0;
    uint16_t sampleSize = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    // The codec configuration: the avcC record or the AAC decoder-specific
    // information.
    int64_t configOffset = 0;
    int64_t configLength = 0;
    // Timed text.
    uint32_t displayFlags = 0;
    uint8_t horizontalJustification = 0;
    uint8_t verticalJustification = 0;
    uint32_t backgroundColor = 0;
    int16_t textBox[4] = {}; // top, left, bottom, right
    uint16_t styleStartChar = 0;
    uint16_t styleEndChar = 0;
    uint16_t styleFontId = 0;
    uint8_t styleFaceFlags = 0;
    uint8_t styleFontSize = 0;
    uint32_t styleTextColor = 0;
    std::vector<Mp4Font> fonts;
};

struct Mp4Tag {
    // Data types: 0 and 21 integers, 1 UTF-8 text, 13 JPEG, 14 PNG.
    static constexpr uint32_t kInteger = 0;
    static constexpr uint32_t kText = 1;
    static constexpr uint32_t kJpeg = 13;
    static constexpr uint32_t kPng = 14;
    static constexpr uint32_t kSignedInteger = 21;
    static constexpr size_t kMaxValues = 64;

    uint32_t code = 0;
    uint32_t type = 0;
    std::vector<int64_t> values;
    uint16_t language = 0;
    std::string text;
    std::vector<uint8_t> picture;
};

struct Mp4Chapter {
    int64_t start = 0;
    std::string title;
};

struct Mp4DownloadRate {
    uint32_t rate = 0;
    uint32_t initialDelay = 0;
};

// One run of the sample-to-chunk table: from its first chunk (counted from
// 0) to the next run's, each chunk holds samplesPerChunk samples of the
// description (counted from 1).
struct Mp4ChunkRun {
    int64_t firstChunk = 0;
    uint32_t samplesPerChunk = 0;
    uint32_t description = 0;
};

// Deltas of "stts" (negative ones stored as 0) and offsets of "ctts" both
// fit 32 bits: a table of a million runs then takes 8 MB.
struct Mp4TimeRun {
    uint32_t count = 0;
    int32_t delta = 0;
};

struct Mp4SyncSample {
    uint32_t number = 0; // counted from 1
    int64_t time = 0;
    int64_t offset = 0;
};

} // namespace coreplayer
