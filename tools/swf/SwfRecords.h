#pragma once

// The records shared by many tags, with raw fields: a bit count or a count
// left empty is chosen by the writer (the fewest bits, the short count form),
// one given is written as it stands, so that a test can make a malformed
// record. Coordinates are twips; matrix scales are 16.16 fixed point.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace swfbuild {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Rect {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    std::optional<int> bits{};
};

struct Matrix {
    std::optional<std::pair<int32_t, int32_t>> scale{};   // scaleX, scaleY
    std::optional<std::pair<int32_t, int32_t>> rotate{};  // rotateSkew0, rotateSkew1
    int32_t tx = 0, ty = 0;
    std::optional<int> scaleBits{}, rotateBits{}, translateBits{};

    static Matrix translation(int32_t x, int32_t y)
    {
        Matrix matrix{};
        matrix.tx = x;
        matrix.ty = y;
        return matrix;
    }
};

// Multipliers (8.8) and offsets in the order red, green, blue, alpha; the alpha
// terms are written only in the with-alpha form.
struct ColorTransform {
    std::optional<std::array<int16_t, 4>> mult{};
    std::optional<std::array<int16_t, 4>> add{};
    std::optional<int> bits{};
};

struct GradientStop {
    uint8_t ratio = 0;
    Rgba color{};
};

// type 0x00 solid, 0x10 linear, 0x12 radial, 0x13 focal, 0x40..0x43 bitmap.
struct FillStyle {
    uint8_t type = 0;
    Rgba color{};
    Matrix matrix{};
    uint8_t spread = 0;
    uint8_t interpolation = 0;
    std::vector<GradientStop> stops{};
    std::optional<uint8_t> stopCount{};
    int16_t focal = 0;
    uint16_t bitmapId = 0;
};

// LINESTYLE2 flag bits as the shape parser reads them.
namespace line_flags {
constexpr uint16_t kPixelHinting = 0x0001;
constexpr uint16_t kNoVScale = 0x0002;
constexpr uint16_t kNoHScale = 0x0004;
constexpr uint16_t kHasFill = 0x0008;
constexpr uint16_t kJoinBevel = 0x0010;
constexpr uint16_t kJoinMiter = 0x0020;
constexpr uint16_t kJoinMask = 0x0030;
constexpr uint16_t kNoClose = 0x0400;
constexpr int kStartCapShift = 6;
constexpr int kEndCapShift = 8;
}

// flags and miter are written only in the LINESTYLE2 form; the has-fill bit
// is set when there is a fill.
struct LineStyle {
    uint16_t width = 20;
    Rgba color{};
    uint16_t flags = 0;
    uint16_t miter = 0;
    std::optional<FillStyle> fill{};
};

struct StyleArrays {
    std::vector<FillStyle> fills{};
    std::vector<LineStyle> lines{};
    // Counts of 255 and more are always written in the escaped form.
    bool escapeFillCount = false;
    bool escapeLineCount = false;
    std::optional<int> fillBits{}, lineBits{};
};

struct ShapeRecord {
    enum class Kind { End, Change, Line, Curve };
    Kind kind = Kind::End;
    // Change records.
    std::optional<std::pair<int32_t, int32_t>> moveTo{};
    std::optional<int> moveBits{};
    std::optional<uint32_t> fill0{}, fill1{}, line{};
    std::optional<StyleArrays> newStyles{};
    // Edges: the anchor delta (dx, dy) and, for curves, the control delta.
    int32_t dx = 0, dy = 0, cx = 0, cy = 0;
    std::optional<int> numBits{};
    bool general = false;  // a straight edge in the general form even when axis-aligned

    static ShapeRecord change()
    {
        ShapeRecord record{};
        record.kind = Kind::Change;
        return record;
    }
    static ShapeRecord straight(int32_t dx, int32_t dy)
    {
        ShapeRecord record{};
        record.kind = Kind::Line;
        record.dx = dx;
        record.dy = dy;
        return record;
    }
    static ShapeRecord curve(int32_t cx, int32_t cy, int32_t dx, int32_t dy)
    {
        ShapeRecord record = straight(dx, dy);
        record.kind = Kind::Curve;
        record.cx = cx;
        record.cy = cy;
        return record;
    }
};

// The style arrays (not written for glyphs and morph edges) and the records
// (an End record is not added).
struct Shape {
    StyleArrays styles{};
    std::vector<ShapeRecord> records{};
};

// How a shape tag's version shapes its records.
struct ShapeForm {
    bool alpha = false;          // RGBA colours (DefineShape3, 4)
    bool lineStyle2 = false;     // LINESTYLE2 (DefineShape4)
    bool extendedCounts = true;  // 0xFF escapes of style counts (DefineShape2 and later)
};

struct MorphFillStyle {
    FillStyle start{}, end{};  // the type, spread, interpolation and bitmap id of start
};

struct MorphLineStyle {
    LineStyle start{}, end{};  // flags, miter and the has-fill choice of start
};

struct Filter {
    uint8_t id = 0;  // 0 drop shadow, 1 blur, 2 glow, 3 bevel, 4 gradient glow, 5 convolution, 6 colour matrix, 7 gradient bevel
    Rgba color{}, color2{};
    uint32_t blurX = 0x40000, blurY = 0x40000;  // 16.16
    int32_t angle = 0, distance = 0;            // 16.16
    uint16_t strength = 0x100;                  // 8.8
    bool inner = false, knockout = false, composite = true, onTop = false;
    uint8_t passes = 1;
    std::vector<std::pair<Rgba, uint8_t>> gradient{};
    uint8_t matrixX = 0, matrixY = 0;
    float divisor = 1, bias = 0;
    std::vector<float> matrix{};  // the convolution matrix or the 20 colour-matrix values
    Rgba defaultColor{};
    bool preserveAlpha = false, clamp = false;
    std::vector<uint8_t> raw{};  // the body of any other id
};

struct SoundEnvelopePoint {
    uint32_t position = 0;
    uint16_t left = 0, right = 0;
};

struct SoundInfo {
    bool stop = false, noMultiple = false;
    std::optional<uint32_t> inPoint{}, outPoint{};
    std::optional<uint16_t> loops{};
    std::optional<std::vector<SoundEnvelopePoint>> envelope{};
};

// The state flags 0x01 up, 0x02 over, 0x04 down, 0x08 hit test; filters and
// blend add 0x10 and 0x20.
struct ButtonRecord {
    uint8_t states = 0x0f;
    uint16_t id = 0, depth = 1;
    Matrix matrix{};
    ColorTransform cxform{};  // DefineButton2 only
    std::optional<std::vector<Filter>> filters{};
    std::optional<uint8_t> blend{};
};

struct TextRecord {
    std::optional<uint16_t> fontId{};
    std::optional<Rgba> color{};
    std::optional<int16_t> x{}, y{};
    std::optional<uint16_t> height{};  // written with the font id
    std::vector<std::pair<uint32_t, int32_t>> glyphs{};  // glyph index, advance
};

}
