#pragma once

// The ATF texture container: one 2D texture or cube map with its mip
// levels, stored plain (8-bit or 16-bit pixels, raw or as JPEG XR images) or
// as blocks for four GPU families at once (S3TC, PVRTC, ETC1, ETC2), whose
// endpoints are small JPEG XR images and whose index and mode bits are LZMA
// streams. The reader validates the container and decodes every level of
// every face for one family (or into 32-bit pixels in software) into one
// zero-filled buffer laid out as a legacy PVR texture file: a 52-byte header
// of thirteen little-endian words, then the levels face by face.
//
// Every length, offset and level size read from the file is checked in 64
// bits against the remaining input and the output before use.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace coreplayer {

enum AtfTarget : int32_t {
    kAtfTargetDxt = 0,
    kAtfTargetPvrtc = 1,
    kAtfTargetEtc1 = 2,
    kAtfTargetEtc2 = 3,
    // 32-bit pixels from the first part a level holds: DXT, PVRTC, ETC1, ETC2.
    kAtfTargetSoftware = 4,
    kAtfTargetSoftwareDxt = 5,
    kAtfTargetSoftwarePvrtc = 6,
    kAtfTargetSoftwareEtc1 = 7,
};

// Words of the output's header.
enum AtfHeaderWord : int32_t {
    kAtfWordHeaderSize = 0,
    kAtfWordHeight = 1,
    kAtfWordWidth = 2,
    kAtfWordLevelsMinusOne = 3,
    kAtfWordFlags = 4,
    kAtfWordDataSize = 5,
    kAtfWordBitsPerPixel = 6,
    kAtfWordSignature = 11,
    kAtfWordSurfaces = 12,
};

// The sub-image kinds: how a JPEG XR endpoint image is packed into blocks.
enum AtfPackKind : int32_t {
    kAtfPackPlain = 0,
    kAtfPackDxtColour = 1,
    kAtfPackDxtAlphaColour = 2,
    kAtfPackEtc1 = 3,
    kAtfPackPvrtcOpaque = 5,
    kAtfPackPvrtcAlpha = 6,
    kAtfPackEtc2Colour = 8,
    kAtfPackEtc2AlphaColour = 9,
};

class AtfReader {
public:
    static constexpr int32_t kHeaderBytes = 52;
    static constexpr int32_t kMaxLevels = 16;

    // swfVersionCeiling is the player's: extended headers need 30, container
    // version 3 needs 46. allowAlphaCodes admits codes 4 and 5.
    AtfReader(int32_t swfVersionCeiling, const uint8_t* data, size_t length, bool allowAlphaCodes);
    AtfReader(const AtfReader&) = delete;
    AtfReader& operator=(const AtfReader&) = delete;

    // Parses, validates and decodes everything; on failure the output may
    // be partly filled and must not be used.
    bool decode(int32_t target);
    // Parses and validates the header alone, as decode does for target; no
    // level is read and nothing is allocated.
    bool readHeaderFor(int32_t target);

    // Null past the last level or face.
    const uint8_t* levelData(int32_t level, int32_t face) const;
    size_t levelSize(int32_t level) const;

    const uint8_t* output() const { return m_output.data(); }
    size_t outputSize() const { return m_output.size(); }
    uint32_t headerWord(int32_t word) const;
    bool levelEmpty(int32_t level) const { return level >= 0 && level < kMaxLevels && m_empty[level]; }

    int32_t formatCode() const { return m_format & 0x7f; }
    bool isCube() const { return (m_format & 0x80) != 0; }
    int32_t faceCount() const { return isCube() ? 6 : 1; }
    int32_t levelCount() const { return m_levelCount; }
    int32_t width() const { return 1 << m_log2Width; }
    int32_t height() const { return 1 << m_log2Height; }
    int32_t version() const { return m_version; }
    bool hasAlpha() const { return m_hasAlpha; }
    int32_t target() const { return m_target; }

    // The Y, Co, Cg codes.
    bool isYCoCg() const { return formatCode() == 10 || formatCode() == 11; }
    bool isCompressed() const;
    bool decodesInSoftware() const { return isCompressed() && m_target >= kAtfTargetSoftware; }

    // What a sub-image's samples are packed into, for the packing.
    struct PackTarget {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        int32_t kind = kAtfPackPlain;
        int32_t formatCode = 0;
        // The level's pixel size for the plain codes.
        int32_t levelWidth = 0;
        int32_t levelHeight = 0;
    };

private:
    struct Level {
        int32_t width;
        int32_t height;
    };
    struct Destination {
        uint8_t* bytes;
        size_t size;
    };
    enum class Family { Dxt, Pvrtc, Etc1, Etc2 };

    bool readHeader();
    bool validate() const;
    void writeHeader();
    uint32_t pixelFlags() const;
    Level levelAt(int32_t level) const;
    size_t levelOffset(int32_t level, int32_t face) const;
    size_t faceSize() const;

    bool readLength(uint64_t& length);
    bool remains(uint64_t count) const { return count <= m_length - m_position; }
    bool decodeLevel(const Level& level, Destination destination, bool& empty);
    bool decodePlainLevel(const Level& level, Destination destination, bool& empty);
    bool decodeBlockLevel(const Level& level, Destination destination, bool& empty);
    bool decodeSoftwareLevel(const Level& level, Destination destination, bool& empty);
    bool readPart(Family family, const Level& level, Destination blocks, bool& empty);
    bool skipPart(Family family, const Level& level);
    // A smaller image than width x height is accepted; decoded runs once the
    // image is decoded, before it is packed.
    static bool decodeSubImage(const uint8_t* payload, uint64_t length, uint8_t pixelFormat, int32_t width,
                               int32_t height, const PackTarget& target, const std::function<void()>& decoded);
    void softwareDecode(Family family, const Level& level, const uint8_t* blocks, size_t size, uint32_t* pixels) const;

    int32_t m_swfVersionCeiling;
    const uint8_t* m_data;
    uint64_t m_length;
    uint64_t m_position = 0;
    bool m_allowAlphaCodes;

    int32_t m_target = 0;
    int32_t m_version = 0;
    uint64_t m_declaredLength = 0;
    uint8_t m_format = 0;
    int32_t m_log2Width = 0;
    int32_t m_log2Height = 0;
    int32_t m_levelCount = 0;
    bool m_hasAlpha = false;
    bool m_fullEtc2 = false;
    bool m_empty[kMaxLevels] = {};
    std::vector<uint8_t> m_output;
};

} // namespace coreplayer
