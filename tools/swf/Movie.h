#pragma once

// The movie model: a header and a list of tags whose bodies are written
// bytes with the layout of their fields. Fields left empty are worked out by
// the writer (the file length, the frame count, the short tag form); given
// ones are written as they stand.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/swf/MovieLayout.h"
#include "tools/swf/SwfRecords.h"

namespace swfbuild {

enum class Compression { None, Zlib, Lzma };

struct MovieHeader {
    Compression compression = Compression::None;
    // Three bytes written in place of "FWS", "CWS" or "ZWS".
    std::optional<std::string> signature{};
    uint8_t version = 10;
    std::optional<uint32_t> fileLength{};
    Rect frame{0, 550 * 20, 0, 400 * 20, {}};
    uint16_t rate = 24 << 8;  // 8.8 frames per second
    std::optional<uint16_t> frameCount{};
};

struct Tag {
    uint16_t code = 0;
    std::vector<uint8_t> body{};
    MovieLayout bodyLayout{};
    // Written after the body (a sprite's timeline).
    std::vector<Tag> children{};
    std::optional<uint32_t> length{};
    bool longForm = false;
    // A second name of the tag in the layout, such as "shape(3)".
    std::string label{};
};

struct Movie {
    MovieHeader header{};
    std::vector<Tag> tags{};
};

namespace tag_codes {
constexpr uint16_t kEnd = 0, kShowFrame = 1, kDefineShape = 2, kPlaceObject = 4, kRemoveObject = 5, kDefineBits = 6,
                   kDefineButton = 7, kJpegTables = 8, kSetBackgroundColor = 9, kDefineFont = 10, kDefineText = 11,
                   kDoAction = 12, kDefineFontInfo = 13, kDefineSound = 14, kStartSound = 15, kDefineButtonSound = 17,
                   kSoundStreamHead = 18, kSoundStreamBlock = 19, kDefineBitsLossless = 20, kDefineBitsJpeg2 = 21,
                   kDefineShape2 = 22, kDefineButtonCxform = 23, kPlaceObject2 = 26, kRemoveObject2 = 28,
                   kDefineShape3 = 32, kDefineText2 = 33, kDefineButton2 = 34, kDefineBitsJpeg3 = 35,
                   kDefineBitsLossless2 = 36, kDefineEditText = 37, kDefineSprite = 39, kFrameLabel = 43,
                   kSoundStreamHead2 = 45, kDefineMorphShape = 46, kDefineFont2 = 48, kExportAssets = 56,
                   kImportAssets = 57, kDoInitAction = 59, kDefineVideoStream = 60, kVideoFrame = 61,
                   kDefineFontInfo2 = 62, kDebugId = 63, kEnableDebugger2 = 64, kScriptLimits = 65, kSetTabIndex = 66,
                   kFileAttributes = 69, kPlaceObject3 = 70, kImportAssets2 = 71, kDoAbc1 = 72, kDefineFontAlignZones = 73,
                   kCsmTextSettings = 74, kDefineFont3 = 75, kSymbolClass = 76, kMetadata = 77, kDefineScalingGrid = 78,
                   kDoAbc = 82, kDefineShape4 = 83, kDefineMorphShape2 = 84, kPlaceBitmap = 85,
                   kDefineSceneAndFrameLabelData = 86, kDefineBinaryData = 87, kStartSound2 = 89, kDefineBitsJpeg4 = 90,
                   kDefineFont4 = 91, kEnableTelemetry = 93, kPlaceObject4 = 94, kLoadedSound = 1022;
}

}
