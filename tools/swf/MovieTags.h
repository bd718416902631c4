#pragma once

// The fields of the tags that carry more than a few values, as MovieBuilder
// encodes them. Raw fields (flags, offsets, counts) left empty are worked out
// from the others.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/swf/SwfRecords.h"

namespace swfbuild {

struct DefineShape {
    uint16_t id = 0;
    int version = 1;  // DefineShape 1 to 4
    Rect bounds{};
    Rect edgeBounds{};  // DefineShape4
    uint8_t flags = 0;  // DefineShape4
    Shape shape{};  // an End record is added
};

struct DefineMorphShape {
    uint16_t id = 0;
    int version = 1;
    Rect startBounds{}, endBounds{};
    Rect startEdgeBounds{}, endEdgeBounds{};  // version 2
    uint8_t flags = 0;                    // version 2
    std::vector<MorphFillStyle> fills{};
    std::vector<MorphLineStyle> lines{};
    Shape start{}, end{};  // records only; their index sizes come from the styles; End records are added
    // Bytes from the end of the offset field to the end edges.
    std::optional<uint32_t> endEdgesOffset{};
};

struct PlaceObject {
    int version = 2;  // PlaceObject 1 to 4
    uint16_t depth = 1;
    std::optional<uint16_t> id{};
    bool move = false;
    std::optional<Matrix> matrix{};
    std::optional<ColorTransform> cxform{};
    std::optional<uint16_t> ratio{};
    std::optional<std::string> name{};
    std::optional<uint16_t> clipDepth{};
    std::optional<std::vector<Filter>> filters{};
    std::optional<uint8_t> blend{};
    std::optional<uint8_t> cacheAsBitmap{};
    std::optional<uint8_t> visible{};
    std::optional<Rgba> background{};
    std::optional<std::string> className{};
    bool hasImage = false;
    std::optional<std::vector<uint8_t>> clipActions{};
    std::vector<uint8_t> trailing{};  // PlaceObject4's serialised properties
    std::optional<uint16_t> flags{};  // written in place of the computed flags
};

struct Pixels {
    uint16_t width = 0, height = 0;
    std::vector<uint32_t> argb{};  // row by row, straight (not premultiplied) colour
};

struct DefineBitsLossless {
    uint16_t id = 0;
    int version = 1;     // 1 (tag 20, no alpha) or 2 (tag 36)
    uint8_t format = 5;  // 3 palette, 4 x1555 (version 1 only), 5 32-bit
    Pixels pixels{};
    std::optional<uint8_t> colorTableSize{};
};

struct DefineBitsJpeg {
    uint16_t id = 0;
    int version = 2;  // 1 (DefineBits, tag 6), 2, 3 or 4 (tags 21, 35, 90)
    std::vector<uint8_t> image{};  // JPEG, PNG or GIF bytes
    std::vector<uint8_t> alpha{};  // the zlib-compressed alpha plane (versions 3 and 4)
    uint16_t deblocking = 0;
    std::optional<uint32_t> alphaOffset{};
};

struct DefineSound {
    uint16_t id = 0;
    uint8_t format = 0;  // bits 7-4 format, 3-2 rate, bit 1 16-bit, bit 0 stereo
    uint32_t sampleCount = 0;
    std::optional<uint16_t> seekSamples{};  // MP3 only
    std::vector<uint8_t> data{};
    bool loadedSound = false;  // code 1022
};

struct SoundStreamHead {
    int version = 1;
    uint8_t playback = 0;
    uint8_t format = 0;
    uint16_t samplesPerBlock = 0;
    std::optional<int16_t> latencySeek{};  // MP3 only
};

struct FontLayout {
    int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<int16_t> advances{};
    std::vector<Rect> bounds{};
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, int16_t>> kerning{};
};

struct DefineFont2 {
    uint16_t id = 0;
    int version = 2;     // 2 or 3
    uint8_t flags = 0;   // bold 0x01, italic 0x02, small text 0x20, ShiftJIS 0x40; the rest follows
    bool wideOffsets = false, wideCodes = false;
    uint8_t language = 1;
    std::string name{};
    std::vector<Shape> glyphs{};  // records only, one fill style
    std::vector<uint16_t> codes{};
    std::optional<FontLayout> layout{};
};

struct DefineFontInfo {
    uint16_t id = 0;
    int version = 1;
    std::string name{};
    uint8_t flags = 0;  // small text 0x20, ShiftJIS 0x10, ANSI 0x08, italic 0x04, bold 0x02, wide codes 0x01
    uint8_t language = 1;  // version 2
    std::vector<uint16_t> codes{};
};

struct AlignZone {
    std::vector<std::pair<uint16_t, uint16_t>> zones{};  // 16-bit floats: position, range
    uint8_t mask = 3;
};

struct DefineText {
    uint16_t id = 0;
    int version = 1;
    Rect bounds{};
    Matrix matrix{};
    std::optional<int> glyphBits{}, advanceBits{};
    std::vector<TextRecord> records{};
};

struct EditTextLayout {
    uint8_t align = 0;
    uint16_t leftMargin = 0, rightMargin = 0;
    int16_t indent = 0, leading = 0;
};

struct DefineEditText {
    uint16_t id = 0;
    Rect bounds{};
    uint16_t flags = 0;  // ReadOnly, Password, Multiline ... ; the has-bits follow from the fields
    std::optional<uint16_t> fontId{};
    std::optional<std::string> fontClass{};
    std::optional<uint16_t> height{};
    std::optional<Rgba> color{};
    std::optional<uint16_t> maxLength{};
    std::optional<EditTextLayout> layout{};
    std::string variable{};
    std::optional<std::string> text{};
};

struct ButtonCondAction {
    uint16_t conditions = 0;
    std::vector<uint8_t> actions{};
};

struct DefineButton {
    uint16_t id = 0;
    int version = 2;
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records{};
    std::vector<uint8_t> actions{};             // DefineButton
    std::vector<ButtonCondAction> conditions{};  // DefineButton2
};

struct SceneLabels {
    std::vector<std::pair<uint32_t, std::string>> scenes{};  // frame offset, name
    std::vector<std::pair<uint32_t, std::string>> labels{};  // frame, name
};

struct DoAbc {
    bool lazy = false;
    std::optional<uint32_t> flags{};  // written in place of the lazy bit
    std::string name{};
    std::vector<uint8_t> data{};
    bool oldForm = false;  // tag 72: the data alone
};

}
