/*
 * Turns the fill and line records of a shape or morph shape, read from the parser's stream, into
 * the renderer's fill and line style objects. A type byte picks the reader for a fill, and line
 * styles call back into the fill readers when their flags announce a fill in place of a colour.
 * Fields must be consumed in exactly the order they are stored, since all the readers advance one
 * shared stream position. A null style means an unknown fill type, while a bitmap that cannot be
 * found becomes a solid fill instead.
 */
#include "player/gpu/renderer/ShapeRecordReader.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/gpu/renderer/GpuMorphBitmapFill.h"
#include "player/gpu/renderer/GpuMorphGradientFill.h"
#include "player/gpu/renderer/GpuMorphLineStyle.h"
#include "player/gpu/renderer/GpuMorphSolidFill.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ShapeParser.h"

namespace coreplayer {

namespace {

constexpr uint8_t kSolidType = 0x00;
constexpr uint8_t kLinearType = 0x10;
constexpr uint8_t kRadialType = 0x12;
constexpr uint8_t kFocalType = 0x13;
constexpr uint8_t kRepeatedSmoothBitmap = 0x40;
constexpr uint8_t kClampedSmoothBitmap = 0x41;
constexpr uint8_t kRepeatedBitmap = 0x42;
constexpr uint8_t kClampedHardBitmap = 0x43;
// Players before this version keep a morph's bitmap at its start matrix.
constexpr int32_t kMorphBitmapEndVersion = 8;

// Relies on the four bitmap types being consecutive, 0x40 to 0x43.
bool isBitmapType(uint8_t type) { return type >= kRepeatedSmoothBitmap && type <= kClampedHardBitmap; }
bool repeatsBitmap(uint8_t type) { return type == kRepeatedSmoothBitmap || type == kRepeatedBitmap; }
bool smoothsBitmap(uint8_t type) { return type == kRepeatedSmoothBitmap || type == kClampedSmoothBitmap; }

// The spread bits of a gradient's count byte (bits 7-6): 1 reflects, 2
// repeats.
int32_t spreadOf(uint8_t countByte)
{
    // The value 3 falls to the default and pads, as 0 does.
    switch (countByte >> 6) {
    case 1:
        return GpuGradientFill::kReflect;
    case 2:
        return GpuGradientFill::kRepeat;
    default:
        return GpuGradientFill::kPad;
    }
}

int32_t morphSpreadOf(uint8_t countByte)
{
    // Bit 6 is tested first, so a byte with both bits set (0xC0) reflects here, whereas spreadOf
    // pads for it.
    if (countByte & 0x40)
        return GpuGradientFill::kReflect;
    return (countByte & 0x80) ? GpuGradientFill::kRepeat : GpuGradientFill::kPad;
}

CorePlayer* listPlayer(const ShapeParser& parser)
{
    // Null when the parser has no display list, so callers must check the result.
    return parser.displayList() ? parser.displayList()->player() : nullptr;
}

} // namespace

// The type byte is consumed here, so the readers it hands over to start at the field after it. For
// an unknown type nothing further is read and null is returned: the stream is then left just
// behind the type byte, not at the next record.
std::unique_ptr<GpuFillStyle> ShapeRecordReader::readFillStyle(ShapeParser& parser)
{
    const uint8_t type = parser.stream().readU8();
    if (type == kSolidType)
        return std::make_unique<GpuSolidFill>(parser.readColor());
    if (type == kLinearType || type == kRadialType || type == kFocalType)
        return readGradient(parser, type);
    if (isBitmapType(type))
        return readBitmap(parser, type);
    return nullptr;
}

std::unique_ptr<GpuFillStyle> ShapeRecordReader::readGradient(ShapeParser& parser, uint8_t type)
{
    SwfStream& stream = parser.stream();
    const auto kind = type == kLinearType   ? GpuGradientFill::kLinear
                      : type == kRadialType ? GpuGradientFill::kRadial
                                            : GpuGradientFill::kFocal;
    auto fill = std::make_unique<GpuGradientFill>(kind);
    MATRIX matrix;
    stream.readMatrix(matrix);
    fill->setMatrix(matrix);
    // One byte carries three values. 0x93, for instance, gives spread 2 (repeat) from bits 7-6,
    // interpolation 1 (linear RGB) from bits 5-4 and 3 stops from the low four bits.
    const uint8_t countByte = stream.readU8();
    const int32_t count = countByte & 0x0f;
    uint8_t ratios[GpuGradientFill::kMaxStops] = {};
    uint32_t colors[GpuGradientFill::kMaxStops] = {};
    for (int32_t i = 0; i < count; ++i) {
        ratios[i] = stream.readU8();
        colors[i] = parser.readColor();
    }
    fill->setStops(count, colors, ratios);
    fill->setSpread(spreadOf(countByte));
    fill->setInterpolation(((countByte >> 4) & 3) == 1 ? GpuGradientFill::kLinearRgb : GpuGradientFill::kRgb);
    // Only the focal type stores this extra field, after the stops; reading it for another type
    // would eat into the next record.
    if (type == kFocalType) {
        // A signed 8.8 fixed-point number, hence the cast before scaling: 128 gives 32768 / 65535,
        // about 0.5, and a negative value puts the focus on the other side of the centre.
        const auto focal = static_cast<int16_t>(stream.readU16());
        fill->setFocal(static_cast<float>((focal * 256) / 65535.0));
    }
    return fill;
}

// Null when there is no movie, the id is unknown, the character is not a bitmap or it has no core
// yet. The pointer returned is the one the character holds, not a new object.
SBitmapCore* ShapeRecordReader::bitmapOf(ShapeParser& parser, uint16_t id)
{
    ScriptPlayer* movie = parser.movie();
    SCharacter* character = movie ? movie->findCharacter(id) : nullptr;
    if (!character || character->kind != SCharacter::kBitmap || !character->bitmapCore)
        return nullptr;
    // Runs before the core is handed out, so the callers' hasAlpha query comes after it.
    character->bitmapCore->ensureBits();
    return character->bitmapCore;
}

std::unique_ptr<GpuFillStyle> ShapeRecordReader::readBitmap(ShapeParser& parser, uint8_t type)
{
    SwfStream& stream = parser.stream();
    const uint16_t id = stream.readU16();
    MATRIX matrix;
    stream.readMatrix(matrix);
    SBitmapCore* core = bitmapOf(parser, id);
    if (!core)
        return std::make_unique<GpuSolidFill>(kMissingBitmap);
    auto fill = std::make_unique<GpuBitmapFill>();
    fill->bitmap = core;
    fill->translucent = core->hasAlpha();
    fill->setMatrix(matrix);
    fill->repeat = repeatsBitmap(type) ? 1 : 0;
    // The condition groups as (smooth type or forced) ? 1 : 0, so the parser's setting can turn
    // smoothing on but never off.
    fill->smooth = smoothsBitmap(type) || parser.forceSmoothBitmaps ? 1 : 0;
    return fill;
}

std::unique_ptr<GpuLineStyle> ShapeRecordReader::readLineStyle(ShapeParser& parser, bool lineStyle2)
{
    auto style = std::make_unique<GpuLineStyle>();
    style->setWidth(parser.stream().readU16());
    // The older record holds just a width and a colour; the flag bytes exist only in the second
    // form.
    if (!lineStyle2) {
        style->setFill(std::make_unique<GpuSolidFill>(parser.readColor()));
        return style;
    }
    if (readLineFlags(parser, *style, true)) {
        auto fill = readFillStyle(parser);
        // An unreadable fill discards the whole line style, width and flags included.
        if (!fill)
            return nullptr;
        style->setFill(std::move(fill));
    } else {
        style->setFill(std::make_unique<GpuSolidFill>(parser.readColor()));
    }
    return style;
}

// Reads the two flag bytes and, for miter joins, the limit behind them. Returns whether a fill
// record follows instead of a colour, which the caller must then read. Flags of 0x5E give start
// cap 1, join 1, noScale 6 and true.
bool ShapeRecordReader::readLineFlags(ShapeParser& parser, GpuLineStyle& style, bool takeNoScale)
{
    SwfStream& stream = parser.stream();
    const uint8_t flags = stream.readU8();
    const uint8_t endFlags = stream.readU8();
    style.startCap = flags >> 6;
    style.join = (flags >> 4) & 3;
    // The two bits stay in place, so the value is 0, 2, 4 or 6. Morph lines pass false and keep
    // the style's own default.
    if (takeNoScale)
        style.noScale = flags & 6;
    style.endCap = endFlags & 3;
    // The limit is present in the stream only for miter joins, so the read has to stay
    // conditional.
    style.setMiterLimit(style.join == GpuLineStyle::kMiterJoin ? stream.readU16() : 0);
    return (flags & 0x08) != 0;
}

std::unique_ptr<GpuFillStyle> ShapeRecordReader::readMorphFillStyle(ShapeParser& parser)
{
    SwfStream& stream = parser.stream();
    const uint8_t type = stream.readU8();
    if (type == kSolidType) {
        // Start and end are read in separate statements because C++ leaves the evaluation order of
        // call arguments open, and the two colours could otherwise be swapped.
        const uint32_t start = stream.readRgb(true);
        const uint32_t end = stream.readRgb(true);
        return std::make_unique<GpuMorphSolidFill>(start, end);
    }
    // The focal type is not accepted for morphs and ends in the null return.
    if (type == kLinearType || type == kRadialType)
        return readMorphGradient(parser, type);
    if (isBitmapType(type))
        return readMorphBitmap(parser, type);
    return nullptr;
}

std::unique_ptr<GpuFillStyle> ShapeRecordReader::readMorphGradient(ShapeParser& parser, uint8_t type)
{
    SwfStream& stream = parser.stream();
    // Bit 1 separates the two types that get here: 0x12 has it, 0x10 does not.
    auto fill = std::make_unique<GpuMorphGradientFill>((type & 2) ? GpuGradientFill::kRadial : GpuGradientFill::kLinear);
    MATRIX start, end;
    stream.readMatrix(start);
    stream.readMatrix(end);
    fill->setMatrices(start, end);
    const uint8_t countByte = stream.readU8();
    const int32_t count = countByte & 0x0f;
    uint8_t startRatios[GpuGradientFill::kMaxStops] = {}, endRatios[GpuGradientFill::kMaxStops] = {};
    uint32_t startColors[GpuGradientFill::kMaxStops] = {}, endColors[GpuGradientFill::kMaxStops] = {};
    // Each stop is stored as a start pair followed by its end pair, not as two separate lists.
    for (int32_t i = 0; i < count; ++i) {
        startRatios[i] = stream.readU8();
        startColors[i] = stream.readRgb(true);
        endRatios[i] = stream.readU8();
        endColors[i] = stream.readRgb(true);
    }
    fill->setSpread(morphSpreadOf(countByte));
    fill->setStops(count, startColors, startRatios, endColors, endRatios);
    return fill;
}

std::unique_ptr<GpuFillStyle> ShapeRecordReader::readMorphBitmap(ShapeParser& parser, uint8_t type)
{
    SwfStream& stream = parser.stream();
    const uint16_t id = stream.readU16();
    MATRIX start, end;
    stream.readMatrix(start);
    stream.readMatrix(end);
    SBitmapCore* core = bitmapOf(parser, id);
    if (!core)
        return std::make_unique<GpuMorphSolidFill>(kMissingMorphBitmap, kMissingMorphBitmap);
    auto fill = std::make_unique<GpuMorphBitmapFill>();
    fill->bitmap = core;
    fill->translucent = core->hasAlpha();
    fill->repeat = repeatsBitmap(type) ? 1 : 0;
    fill->smooth = smoothsBitmap(type) ? 1 : 0;
    CorePlayer* player = listPlayer(parser);
    // Without a player the version is unknown and the bitmap stays at its start matrix. The end
    // matrix has been read in either case, which keeps the stream in step.
    const bool moves = player && player->currentSwfVersion() >= kMorphBitmapEndVersion;
    fill->setMatrices(start, moves ? end : start);
    return fill;
}

std::unique_ptr<GpuLineStyle> ShapeRecordReader::readMorphLineStyle(ShapeParser& parser, bool lineStyle2)
{
    SwfStream& stream = parser.stream();
    const uint16_t startWidth = stream.readU16();
    const uint16_t endWidth = stream.readU16();
    auto style = std::make_unique<GpuMorphLineStyle>(startWidth, endWidth);
    // The order of the test matters: flags are read only for the second form. When they announce
    // no fill, control falls through to the colour pair, which both forms share.
    if (lineStyle2 && readLineFlags(parser, *style, false)) {
        auto fill = readMorphFillStyle(parser);
        if (!fill)
            return nullptr;
        style->setFill(std::move(fill));
        return style;
    }
    const uint32_t start = stream.readRgb(true);
    const uint32_t end = stream.readRgb(true);
    style->setFill(std::make_unique<GpuMorphSolidFill>(start, end));
    return style;
}

} // namespace coreplayer
