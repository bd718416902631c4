// GPU fill and line style objects read from shape style records the movie
// builder writes: stop counts and ramp hashes, focal clamping, join and miter
// limits, translucency, the colours of missing bitmaps, and morph styles
// between their start and end values.

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/gpu/renderer/GpuMorphBitmapFill.h"
#include "player/gpu/renderer/GpuMorphGradientFill.h"
#include "player/gpu/renderer/GpuMorphLineStyle.h"
#include "player/gpu/renderer/GpuMorphSolidFill.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/ShapeRecordReader.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ShapeParser.h"
#include "tests/player/core/PlayerFixture.h"
#include "tools/swf/RecordSink.h"
#include "tools/swf/RecordWriter.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

using swfbuild::RecordWriter;

constexpr uint16_t kBitmapId = 1;
// Names a character that exists but is not a bitmap, for the tests of bitmap fills whose id leads
// to the wrong kind of character.
constexpr uint16_t kShapeId = 2;

// Takes colours in the 0xAARRGGBB order that the fills report, so a test can write and expect the
// same number. For 0xfe102030 the parts are red 10, green 20, blue 30 and alpha fe.
swfbuild::Rgba rgba(uint32_t argb)
{
    return swfbuild::Rgba{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                          static_cast<uint8_t>(argb >> 24)};
}

// Pairs colours with ratios by position. The loop runs over the colours, so there must be at least
// as many ratios.
swfbuild::FillStyle gradientStyle(uint8_t type, std::vector<uint32_t> colors, std::vector<uint8_t> ratios)
{
    swfbuild::FillStyle fill{.type = type};
    for (size_t i = 0; i < colors.size(); ++i)
        fill.stops.push_back({ratios[i], rgba(colors[i])});
    return fill;
}

// Scales are 16.16 fixed point: 0x10000 is 1, 0x20000 is 2 and 0x8000 is one half. Translations
// are plain integers.
swfbuild::Matrix scaled(int32_t sx, int32_t sy, int32_t tx, int32_t ty)
{
    swfbuild::Matrix matrix = swfbuild::Matrix::translation(tx, ty);
    matrix.scale = {sx, sy};
    return matrix;
}

// The bytes of one record and a parser over them.
struct Records {
    // The parser is given the address of bytes, so bytes must be declared, and thus initialised,
    // first. Movie and list may be left out as long as the style refers to no bitmap.
    explicit Records(std::vector<uint8_t> written, bool alpha = true, ScriptPlayer* movie = nullptr,
                     DisplayList* list = nullptr)
        : bytes(std::move(written)), parser(movie, list, bytes.data(), 0, static_cast<int32_t>(bytes.size()), MATRIX())
    {
        parser.hasAlpha = alpha;
    }
    std::vector<uint8_t> bytes;
    ShapeParser parser;
};

// The alpha flag decides whether colours are written with an alpha byte, so the Records that reads
// these bytes must be given the same value.
std::vector<uint8_t> fillBytes(const swfbuild::FillStyle& fill, bool alpha = true)
{
    swfbuild::RecordSink sink;
    RecordWriter::fillStyle(sink, fill, swfbuild::ShapeForm{.alpha = alpha, .lineStyle2 = true});
    return sink.take();
}

// Colours are written with alpha here, which agrees with the default of Records. The lineStyle2
// flag has to be passed to the reader again, since the bytes do not tell which form they are in.
std::vector<uint8_t> lineBytes(const swfbuild::LineStyle& line, bool lineStyle2)
{
    swfbuild::RecordSink sink;
    RecordWriter::lineStyle(sink, line, swfbuild::ShapeForm{.alpha = true, .lineStyle2 = lineStyle2});
    return sink.take();
}

std::vector<uint8_t> morphFillBytes(const swfbuild::MorphFillStyle& fill)
{
    swfbuild::RecordSink sink;
    RecordWriter::morphFillStyle(sink, fill);
    return sink.take();
}

std::vector<uint8_t> morphLineBytes(const swfbuild::MorphLineStyle& line, bool lineStyle2)
{
    swfbuild::RecordSink sink;
    RecordWriter::morphLineStyle(sink, line, lineStyle2);
    return sink.take();
}

// An unchecked cast: the caller has to know the type already, from the fill's kind or from the
// record it wrote.
template <typename T> T* as(GpuFillStyle* fill)
{
    return static_cast<T*>(fill);
}

TEST(GpuStyleRecords, SolidFillsAreTranslucentOnlyBelowFullAlpha)
{
    struct Case {
        uint32_t argb;
        bool alpha;
        uint32_t expected;
        bool translucent;
    };
    // Full alpha alone counts as opaque, so 0xfe is already translucent. In the last row the shape
    // has no alpha: the 0x10 is never written and the colour comes back with ff.
    const Case cases[] = {
        {0xff102030, true, 0xff102030, false},
        {0xfe102030, true, 0xfe102030, true},
        {0x00102030, true, 0x00102030, true},
        {0x10102030, false, 0xff102030, false},
    };
    for (const Case& c : cases) {
        Records r(fillBytes({.type = 0x00, .color = rgba(c.argb)}, c.alpha), c.alpha);
        auto fill = ShapeRecordReader::readFillStyle(r.parser);
        ASSERT_NE(fill, nullptr);
        ASSERT_EQ(fill->kind, GpuFillStyle::kSolid);
        EXPECT_EQ(as<GpuSolidFill>(fill.get())->argb, c.expected) << std::hex << c.argb;
        EXPECT_EQ(fill->translucent, c.translucent) << std::hex << c.argb;
    }
}

// One byte holds the spread in its top two bits, the interpolation in the next two and the stop
// count in the low four. Reflect, linear RGB and 2 stops make 0x52; 15 stops with nothing else set
// make 0x0f.
TEST(GpuStyleRecords, GradientCountByteGivesStopsSpreadAndInterpolation)
{
    struct Case {
        uint8_t spreadBits;
        uint8_t interpolationBits;
        int32_t stops;
        int32_t spread;
        int32_t interpolation;
    };
    // Values outside the known ones fall back to a default: spread 3 pads, and interpolation 2 and
    // 3 are plain RGB. The last row also shows that a gradient with no stops is still read.
    const Case cases[] = {
        {0, 0, 15, GpuGradientFill::kPad, GpuGradientFill::kRgb},
        {1, 1, 2, GpuGradientFill::kReflect, GpuGradientFill::kLinearRgb},
        {2, 2, 1, GpuGradientFill::kRepeat, GpuGradientFill::kRgb},
        {3, 3, 0, GpuGradientFill::kPad, GpuGradientFill::kRgb},
    };
    for (const Case& c : cases) {
        swfbuild::FillStyle style{.type = 0x12, .spread = c.spreadBits, .interpolation = c.interpolationBits};
        // Each stop gets its own ratio and colour, so the checks on the last stop notice a shift
        // by one. The highest ratio is 14 * 16 = 224, which still fits a byte.
        for (int32_t i = 0; i < c.stops; ++i)
            style.stops.push_back({static_cast<uint8_t>(i * 16), rgba(0xff000000u | static_cast<uint32_t>(i))});
        Records r(fillBytes(style));
        auto fill = ShapeRecordReader::readFillStyle(r.parser);
        ASSERT_NE(fill, nullptr);
        ASSERT_EQ(fill->kind, GpuFillStyle::kGradient);
        auto* gradient = as<GpuGradientFill>(fill.get());
        EXPECT_EQ(gradient->type, GpuGradientFill::kRadial);
        EXPECT_EQ(gradient->count, c.stops);
        EXPECT_EQ(gradient->spread, c.spread) << int(c.spreadBits);
        EXPECT_EQ(gradient->interpolation, c.interpolation) << int(c.interpolationBits);
        // Without stops there is no last entry, and the index would be -1.
        if (c.stops > 0) {
            EXPECT_EQ(gradient->ratios[c.stops - 1], (c.stops - 1) * 16);
            EXPECT_EQ(gradient->colors[c.stops - 1], 0xff000000u | static_cast<uint32_t>(c.stops - 1));
        }
        EXPECT_FALSE(fill->translucent);
        EXPECT_FALSE(r.parser.error());
    }
}

TEST(GpuStyleRecords, StopsPastSixteenAreCut)
{
    std::vector<uint32_t> colors(20, 0xff336699);
    std::vector<uint8_t> ratios(20, 7);
    // Index 16 is the seventeenth stop, the first one to be cut. It is the only colour that is not
    // opaque, so the translucent flag shows whether it was looked at.
    colors[16] = 0x00ffffff;
    GpuGradientFill fill(GpuGradientFill::kLinear);
    // The stops are set directly because a record cannot hold this many: its count has four bits
    // and ends at 15.
    fill.setStops(20, colors.data(), ratios.data());
    EXPECT_EQ(fill.count, 16);
    EXPECT_FALSE(fill.translucent) << "the cut stop's alpha does not count";
    GpuMorphGradientFill morph(GpuGradientFill::kLinear);
    morph.setStops(20, colors.data(), ratios.data(), colors.data(), ratios.data());
    EXPECT_EQ(morph.stopCount, 16);
}

TEST(GpuStyleRecords, RampHashFollowsColoursTypeAndInterpolationOnly)
{
    const std::vector<uint32_t> colors{0xffff0000, 0x800000ff, 0xff00ff00};
    // Writes and reads the style afresh each time, so equal hashes come from equal input and not
    // from a shared object. The hash is copied out before the fill is destroyed.
    auto hashOf = [](const swfbuild::FillStyle& style) {
        Records r(fillBytes(style));
        auto fill = ShapeRecordReader::readFillStyle(r.parser);
        return as<GpuGradientFill>(fill.get())->rampHash;
    };
    const uint32_t base = hashOf(gradientStyle(0x10, colors, {0, 128, 255}));
    // Two gradients with the same hash can still differ in ratios and spread, so the hash alone
    // does not identify a whole gradient.
    EXPECT_EQ(hashOf(gradientStyle(0x10, colors, {10, 20, 30})), base) << "ratios";
    swfbuild::FillStyle reflected = gradientStyle(0x10, colors, {0, 128, 255});
    reflected.spread = 1;
    EXPECT_EQ(hashOf(reflected), base) << "spread";
    // Only the blue of the last stop differs, by one, so the hash has to take in every stop down
    // to the lowest bits.
    EXPECT_NE(hashOf(gradientStyle(0x10, {0xffff0000, 0x800000ff, 0xff00ff01}, {0, 128, 255})), base) << "colour";
    EXPECT_NE(hashOf(gradientStyle(0x12, colors, {0, 128, 255})), base) << "type";
    swfbuild::FillStyle linearRgb = gradientStyle(0x10, colors, {0, 128, 255});
    linearRgb.interpolation = 1;
    EXPECT_NE(hashOf(linearRgb), base) << "interpolation";
}

TEST(GpuStyleRecords, FocalValuesAreClampedToTheRing)
{
    struct Case {
        int16_t focal;
        float expected;
    };
    // The record holds 8.8 fixed point. 0x0100 works out just above 1 and is held at 0.9765625,
    // which is 250/256, and likewise below zero. 0x0080 gives 128 * 256 / 65535, slightly more
    // than one half, because the divisor is 65535.
    const Case cases[] = {
        {0x0100, 0.9765625f},
        {-0x0100, -0.9765625f},
        {0x0080, 128.0f * 256.0f / 65535.0f},
        {0, 0.0f},
    };
    for (const Case& c : cases) {
        swfbuild::FillStyle style = gradientStyle(0x13, {0xff000000, 0xffffffff}, {0, 255});
        style.focal = c.focal;
        Records r(fillBytes(style));
        auto fill = ShapeRecordReader::readFillStyle(r.parser);
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(as<GpuGradientFill>(fill.get())->type, GpuGradientFill::kFocal);
        EXPECT_FLOAT_EQ(as<GpuGradientFill>(fill.get())->focal, c.expected) << c.focal;
    }
    swfbuild::FillStyle cut = gradientStyle(0x13, {0xff000000}, {0});
    cut.focal = 0x40;
    std::vector<uint8_t> bytes = fillBytes(cut);
    // The focal value is the last two bytes of the record. It was written as 0x40, so a result of
    // 0 can only come from the missing bytes being read as zero.
    bytes.resize(bytes.size() - 2);
    Records r(bytes);
    auto fill = ShapeRecordReader::readFillStyle(r.parser);
    ASSERT_NE(fill, nullptr) << "a stream that runs out reads zeros";
    EXPECT_EQ(as<GpuGradientFill>(fill.get())->focal, 0.0f);
}

TEST(GpuStyleRecords, GradientMatricesMapTheRampOntoTheGradientSquare)
{
    struct Case {
        uint8_t type;
        // Order is x scale, two skews, y scale, x and y offset. The gradient square runs from
        // -16384 to 16384. A linear ramp starts at its corner and spans 32768, so a scale of 2
        // gives 65536 and an x offset of 100 - 32768. A radial ramp starts at the centre and spans
        // 16384, which gives 32768 and leaves the offset at 100.
        float expected[6];
    };
    // A scale of 2 and 0.5 at (100, 200).
    const Case cases[] = {
        {0x10, {65536, 0, 0, 16384, 100 - (131072 >> 2), 200 - (32768 >> 2)}},
        {0x12, {32768, 0, 0, 8192, 100, 200}},
    };
    for (const Case& c : cases) {
        swfbuild::FillStyle style = gradientStyle(c.type, {0xff000000}, {0});
        style.matrix = scaled(0x20000, 0x8000, 100, 200);
        Records r(fillBytes(style));
        auto fill = ShapeRecordReader::readFillStyle(r.parser);
        ASSERT_NE(fill, nullptr);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(as<GpuGradientFill>(fill.get())->matrix[i], c.expected[i]) << int(c.type) << " " << i;
    }
}

TEST(GpuStyleRecords, UnknownFillTypesFailAndFailTheirLine)
{
    // These values lie next to valid types or between their groups. The zeros behind the type
    // leave the readers data to go on with, so the null result is due to the type and not to a
    // stream that ends.
    for (uint8_t type : {0x01, 0x11, 0x14, 0x20, 0x44}) {
        Records fill(std::vector<uint8_t>{type, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(ShapeRecordReader::readFillStyle(fill.parser), nullptr) << int(type);
        Records morph(std::vector<uint8_t>{type, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(ShapeRecordReader::readMorphFillStyle(morph.parser), nullptr) << int(type);
    }
    // Type 0x13 is a focal gradient in a plain fill, so the two readers do not accept the same set
    // of types.
    Records focalMorph(std::vector<uint8_t>{0x13, 0, 0, 0});
    EXPECT_EQ(ShapeRecordReader::readMorphFillStyle(focalMorph.parser), nullptr) << "no focal morph gradients";

    swfbuild::LineStyle line{.width = 40, .fill = swfbuild::FillStyle{.type = 0x00, .color = rgba(0xff00ff00)}};
    std::vector<uint8_t> bytes = lineBytes(line, true);
    // Width and flags take two bytes each, and without a miter join no limit follows, so byte 4 is
    // the type of the line's fill. A fill that cannot be read makes the whole line null, not a
    // line without a fill.
    bytes[4] = 0x30;
    Records r(bytes);
    EXPECT_EQ(ShapeRecordReader::readLineStyle(r.parser, true), nullptr);
}

TEST(GpuStyleRecords, LineStyleFlagsGiveJoinsCapsAndMiterLimits)
{
    namespace flags = swfbuild::line_flags;
    struct Case {
        bool lineStyle2;
        uint16_t flags;
        uint16_t miter;
        int32_t join;
        float miterLimit;
        int32_t startCap;
        int32_t endCap;
        int32_t noScale;
    };
    // The older form has no flags and gets a limit of 4. In the newer form the limit is 8.8 fixed
    // point and read for miter joins only: 0x0300 is 3, 0x0180 is 1.5, and 0x0080 would be 0.5 but
    // is raised to 1. Other joins keep 1.
    const Case cases[] = {
        {false, 0, 0, GpuLineStyle::kRoundJoin, 4.0f, 0, 0, 0},
        {true, 0, 0, GpuLineStyle::kRoundJoin, 1.0f, 0, 0, 0},
        {true, flags::kJoinBevel, 0, GpuLineStyle::kBevelJoin, 1.0f, 0, 0, 0},
        {true, flags::kJoinMiter, 0x0080, GpuLineStyle::kMiterJoin, 1.0f, 0, 0, 0},
        {true, flags::kJoinMiter, 0x0300, GpuLineStyle::kMiterJoin, 3.0f, 0, 0, 0},
        {true, flags::kJoinMiter, 0x0180, GpuLineStyle::kMiterJoin, 1.5f, 0, 0, 0},
        {true, 2 << flags::kStartCapShift | 1 << flags::kEndCapShift | flags::kNoHScale, 0, 0, 1.0f, 2, 1, 4},
        {true, 1 << flags::kStartCapShift | 2 << flags::kEndCapShift | flags::kNoVScale | flags::kNoHScale, 0, 0,
         1.0f, 1, 2, 6},
    };
    for (const Case& c : cases) {
        swfbuild::LineStyle line{.width = 60, .color = rgba(0x80112233), .flags = c.flags, .miter = c.miter};
        Records r(lineBytes(line, c.lineStyle2));
        auto style = ShapeRecordReader::readLineStyle(r.parser, c.lineStyle2);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->width, 60.0f);
        EXPECT_EQ(style->join, c.join) << std::hex << c.flags;
        EXPECT_EQ(style->miterLimit, c.miterLimit) << std::hex << c.flags << " " << c.miter;
        EXPECT_EQ(style->startCap, c.startCap) << std::hex << c.flags;
        EXPECT_EQ(style->endCap, c.endCap) << std::hex << c.flags;
        // The two scale flags are combined as bits: kNoHScale gives 4, and together with kNoVScale
        // the value is 6.
        EXPECT_EQ(style->noScale, c.noScale) << std::hex << c.flags;
        ASSERT_NE(style->fill, nullptr);
        EXPECT_EQ(as<GpuSolidFill>(style->fill.get())->argb, 0x80112233u);
        // A miter join adds two bytes to the record. Leaving them unread would put every later
        // style in the array out of step, even though this one looked right.
        EXPECT_EQ(r.parser.stream().position(), static_cast<int32_t>(r.bytes.size())) << "the whole record is read";
    }
}

TEST(GpuStyleRecords, LineWithAFillOwnsIt)
{
    // The second stop has alpha 0, so the fill reports itself as translucent. The line takes its
    // paint from this gradient and not from a colour of its own.
    swfbuild::LineStyle line{.width = 20, .fill = gradientStyle(0x10, {0xff000000, 0x00ffffff}, {0, 255})};
    Records r(lineBytes(line, true));
    auto style = ShapeRecordReader::readLineStyle(r.parser, true);
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->fill, nullptr);
    EXPECT_EQ(style->fill->kind, GpuFillStyle::kGradient);
    EXPECT_TRUE(style->fill->translucent);
}

TEST(GpuStyleRecords, MorphStylesMoveBetweenTheirEnds)
{
    swfbuild::MorphLineStyle line{.start = {.width = 20, .color = rgba(0xff000000)},
                                  .end = {.width = 60, .color = rgba(0x0000ff80)}};
    // The two record forms must give the same style, so one set of expected values serves both.
    for (bool lineStyle2 : {false, true}) {
        Records r(morphLineBytes(line, lineStyle2));
        auto style = ShapeRecordReader::readMorphLineStyle(r.parser, lineStyle2);
        ASSERT_NE(style, nullptr);
        // Before the first update the style stands at its start values.
        EXPECT_EQ(style->width, 20.0f);
        style->update(0.5f);
        EXPECT_EQ(style->width, 40.0f);
        // Each channel moves on its own, alpha included. Halfway, alpha ff to 00 and green 00 to
        // ff both come to 127.5 and round up to 80, and blue goes from 00 to 80 and reaches 40.
        EXPECT_EQ(as<GpuSolidFill>(style->fill.get())->argb, 0x80008040u) << "the fill moves with its line";
        EXPECT_TRUE(style->fill->translucent);
        style->update(1.0f);
        EXPECT_EQ(style->width, 60.0f);
        EXPECT_EQ(as<GpuSolidFill>(style->fill.get())->argb, 0x0000ff80u);
    }
}

TEST(GpuStyleRecords, MorphGradientIsWorkedOutOncePerRatio)
{
    swfbuild::MorphFillStyle style{.start = gradientStyle(0x12, {0xff000000, 0xff0000ff}, {0, 100}),
                                   .end = gradientStyle(0x12, {0xffff0000, 0x0000ffff}, {50, 200})};
    // The spread is set on the start style only, and the gradient takes it from there.
    style.start.spread = 2;
    style.start.matrix = scaled(0x10000, 0x10000, 0, 0);
    style.end.matrix = scaled(0x30000, 0x30000, 400, 0);
    Records r(morphFillBytes(style));
    auto fill = ShapeRecordReader::readMorphFillStyle(r.parser);
    ASSERT_NE(fill, nullptr);
    auto* gradient = as<GpuMorphGradientFill>(fill.get());
    EXPECT_EQ(gradient->type, GpuGradientFill::kRadial);
    EXPECT_EQ(gradient->spread, GpuGradientFill::kRepeat);
    fill->update(0.5f);
    EXPECT_EQ(gradient->count, 2);
    // Ratios and colours are both interpolated stop by stop: 0 and 50 give 25, 100 and 200 give
    // 150. The second colour loses half its alpha, which makes the fill translucent although it
    // began opaque.
    EXPECT_EQ(gradient->ratios[0], 25);
    EXPECT_EQ(gradient->ratios[1], 150);
    EXPECT_EQ(gradient->colors[0], 0xff800000u);
    EXPECT_EQ(gradient->colors[1], 0x800080ffu);
    EXPECT_TRUE(fill->translucent);
    // The scales 1 and 3 meet at 2, or 0x20000. A radial ramp spans 16384 units, and 0x20000 / 4
    // is 2 * 16384. The x offset is midway between 0 and 400.
    EXPECT_EQ(gradient->matrix[0], 0x20000 / 4);
    EXPECT_EQ(gradient->matrix[4], 200.0f);
    const uint32_t hash = gradient->rampHash;

    // Changing a start colour behind the fill's back shows whether update does any work. At the
    // same ratio the old colour stays; a new ratio picks up the change and brings a new hash. Code
    // that alters the end values therefore sees no effect until the ratio changes.
    gradient->startColors[0] = 0xff00ff00;
    fill->update(0.5f);
    EXPECT_EQ(gradient->colors[0], 0xff800000u) << "the same ratio again changes nothing";
    fill->update(0.0f);
    EXPECT_EQ(gradient->colors[0], 0xff00ff00u);
    EXPECT_NE(gradient->rampHash, hash);
}

TEST(GpuStyleRecords, MorphSolidRoundsItsRatio)
{
    GpuMorphSolidFill fill(0xff000000, 0xff0000ff);
    fill.update(1.0f / 3.0f);
    // A third of 255 is exactly 85, or 0x55. A result of 0x54 would mean that a fraction had been
    // dropped on the way. Alpha is ff at both ends and stays there.
    EXPECT_EQ(fill.argb, 0xff000055u);
    EXPECT_FALSE(fill.translucent);
}

class GpuStyleBitmapRecords : public PlayerFixture {
protected:
    ScriptPlayer* movieWithBitmap(int32_t version)
    {
        movie.version = version;
        ScriptPlayer* made = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        // This character is given no bitmap kind, so looking up its id succeeds but yields nothing
        // that can be painted as a bitmap.
        made->createCharacter(kShapeId);
        SCharacter* bitmap = made->createCharacter(kBitmapId);
        bitmap->kind = SCharacter::kBitmap;
        // The core is built in place in memory from systemAlloc and has no pixels set up. The
        // tests compare its address and look at nothing inside it.
        bitmap->bitmapCore = new (TVgc::systemAlloc(sizeof(SBitmapCore))) SBitmapCore;
        return made;
    }
};

TEST_F(GpuStyleBitmapRecords, BitmapTypesGiveRepeatAndSmoothing)
{
    struct Case {
        uint8_t type;
        bool forceSmooth;
        int32_t repeat;
        uint8_t smooth;
    };
    // In the type, bit 0 turns repeating off and bit 1 turns smoothing off. Forced smoothing
    // overrides bit 1 and leaves the repeat alone, as the last two rows show.
    const Case cases[] = {
        {0x40, false, 1, 1}, {0x41, false, 0, 1}, {0x42, false, 1, 0},
        {0x43, false, 0, 0}, {0x42, true, 1, 1},  {0x43, true, 0, 1},
    };
    ScriptPlayer* made = movieWithBitmap(8);
    for (const Case& c : cases) {
        swfbuild::FillStyle style{.type = c.type, .matrix = scaled(0x140000, 0x8000, 30, -40), .bitmapId = kBitmapId};
        Records r(fillBytes(style), true, made);
        // Smoothing is settled while the record is read, so the flag has to be set on the parser
        // first.
        r.parser.forceSmoothBitmaps = c.forceSmooth;
        auto fill = ShapeRecordReader::readFillStyle(r.parser);
        ASSERT_NE(fill, nullptr);
        ASSERT_EQ(fill->kind, GpuFillStyle::kBitmap) << int(c.type);
        auto* bitmap = as<GpuBitmapFill>(fill.get());
        EXPECT_EQ(bitmap->bitmap, made->findCharacter(kBitmapId)->bitmapCore);
        EXPECT_EQ(bitmap->repeat, c.repeat) << int(c.type);
        EXPECT_EQ(bitmap->smooth, c.smooth) << int(c.type) << " " << c.forceSmooth;
        // Bitmap matrices are only turned from fixed point into floats, 0x140000 into 20 and
        // 0x8000 into 0.5. Nothing is rescaled as it is for gradients.
        const float expected[6] = {20.0f, 0, 0, 0.5f, 30, -40};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(bitmap->matrix[i], expected[i]) << i;
    }
}

TEST_F(GpuStyleBitmapRecords, MissingBitmapsPaintRedAndInMorphsBlue)
{
    ScriptPlayer* made = movieWithBitmap(8);
    // Covers a character of the wrong kind and an id with no character, each with a movie and
    // without one. All four end in a solid fill and not in a failed read, so the rest of the shape
    // can still be drawn.
    for (uint16_t id : {kShapeId, uint16_t{77}}) {
        for (ScriptPlayer* movie : {made, static_cast<ScriptPlayer*>(nullptr)}) {
            Records fill(fillBytes({.type = 0x41, .bitmapId = id}), true, movie);
            auto read = ShapeRecordReader::readFillStyle(fill.parser);
            ASSERT_NE(read, nullptr);
            ASSERT_EQ(read->kind, GpuFillStyle::kSolid);
            EXPECT_EQ(as<GpuSolidFill>(read.get())->argb, 0xffff0000u) << id;
            EXPECT_FALSE(read->translucent);

            Records morph(morphFillBytes({.start = {.type = 0x41, .bitmapId = id}}), true, movie);
            auto morphRead = ShapeRecordReader::readMorphFillStyle(morph.parser);
            ASSERT_NE(morphRead, nullptr);
            ASSERT_EQ(morphRead->kind, GpuFillStyle::kSolid);
            // The replacement colour is the same at every ratio, so an update must leave it blue
            // and opaque.
            morphRead->update(0.5f);
            EXPECT_EQ(as<GpuSolidFill>(morphRead.get())->argb, 0xff0000ffu) << id;
        }
    }
}

TEST_F(GpuStyleBitmapRecords, MorphBitmapEndsWhereThePlayersVersionSays)
{
    struct Case {
        int32_t version;
        float ratio;
        float tx;
    };
    // At version 7 the bitmap stays at its start offset of 100 whatever the ratio. From version 8
    // it moves, and halfway between 100 and 300 it stands at 200.
    const Case cases[] = {{7, 1.0f, 100}, {7, 0.5f, 100}, {8, 1.0f, 300}, {8, 0.5f, 200}};
    for (const Case& c : cases) {
        ScriptPlayer* made = movieWithBitmap(c.version);
        // Of the bitmap tests this is the one that gives the parser a display list as well as a
        // movie.
        DisplayList* list = hold(DisplayList::create(player));
        // The end carries nothing but its matrix. The type and the bitmap id are those of the
        // start, so both ends show the same bitmap.
        swfbuild::MorphFillStyle style{.start = {.type = 0x40, .matrix = scaled(0x10000, 0x10000, 100, 0), .bitmapId = kBitmapId},
                                       .end = {.matrix = scaled(0x10000, 0x10000, 300, 0)}};
        Records r(morphFillBytes(style), true, made, list);
        auto fill = ShapeRecordReader::readMorphFillStyle(r.parser);
        ASSERT_NE(fill, nullptr);
        ASSERT_EQ(fill->kind, GpuFillStyle::kBitmap);
        fill->update(c.ratio);
        EXPECT_EQ(as<GpuBitmapFill>(fill.get())->matrix[4], c.tx) << c.version << " " << c.ratio;
    }
}

} // namespace
} // namespace coreplayer
