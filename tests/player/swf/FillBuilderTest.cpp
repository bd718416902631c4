// Fill styles into raster fills: bitmap lookups and their fallbacks, morph
// bitmap matrices by player version, gradient colour transforms, and the
// device-to-fill matrices of every version's rules measured against a
// double-precision reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>
#include <numbers>
#include <ostream>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/GradRampHashTable.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/FillBuilder.h"
#include "player/swf/ShapeParser.h"
#include "tests/player/swf/MovieTestSupport.h"
#include "tests/player/swf/ShapeBits.h"
#include "tests/player/swf/TestMovieRoot.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

using test::ShapeBits;

constexpr int32_t kFillFactor = 4;
// movieOf creates a character under this id and turns it into a bitmap whose core has no pixels
// yet. A test that wants a drawable bitmap adds them with giveBitmapPixels.
constexpr uint16_t kBitmapId = 1;
// The character under this id exists in the movie but is not made a bitmap, so a bitmap fill
// naming it tests the wrong-kind case, apart from the unknown id 77.
constexpr uint16_t kShapeId = 2;

// An affine map in doubles: x' = a x + c y + tx, y' = b x + d y + ty.
struct FillAffine {
    double a, b, c, d, tx, ty;

    // The scale touches only tx and ty; the linear part is read as plain factors. The caller picks
    // it so that the translation is in the same units as the points sent through the map.
    static FillAffine of(const MATRIX& m, double translationScale)
    {
        return FillAffine{MATRIX::getA(m), MATRIX::getB(m), MATRIX::getC(m), MATRIX::getD(m),
                          m.tx * translationScale, m.ty * translationScale};
    }
    // This map first, then next.
    FillAffine then(const FillAffine& n) const
    {
        // The order matters. Doubling and then moving by 5 gives tx = 0 * 1 + 0 * 0 + 5 = 5, while
        // moving by 5 and then doubling gives 5 * 2 = 10.
        return FillAffine{a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d,
                          tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
    }
    // The translation is scaled along with the linear part, so this equals following the map with
    // a uniform scale by k.
    FillAffine scaled(double k) const { return FillAffine{a * k, b * k, c * k, d * k, tx * k, ty * k}; }
    FillAffine inverse() const
    {
        // The determinant has to be nonzero, which holds for the matrices these tests combine.
        // With a = d = 2 and tx = 10, det is 4, ia is 0.5 and the new tx is -(0.5 * 10) = -5,
        // which sends 10 back to 0.
        const double det = a * d - b * c;
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return FillAffine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    void apply(double x, double y, double& outX, double& outY) const
    {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }
};

MATRIX fixedMatrix(double a, double b, double c, double d, int32_t tx, int32_t ty)
{
    MATRIX m;
    // setFromDoubles takes the translation before the linear part, the reverse of this helper's
    // own parameter order.
    MATRIX::setFromDoubles(m, tx, ty, a, b, c, d);
    return m;
}

// Shape twips to device units at four sub-pixels per pixel, turned by 30
// degrees.
MATRIX shapeMatrix(const CorePlayer* player)
{
    MATRIX m;
    // The identity is set with the player because the player's root movie decides the matrix form,
    // so a test calls movieOf before this function.
    MATRIX::setIdentity(m, player);
    // 0.2 units per twip over 20 twips makes the 4 units of one pixel. The 0.1 beside it is 0.2
    // times the sine of 30 degrees, so the map turns and scales evenly without skewing.
    MATRIX::setFromDoubles(m, 1000, -400, 0.2 * std::cos(std::numbers::pi / 6), 0.1, -0.1, 0.2 * std::cos(std::numbers::pi / 6));
    return m;
}

// Owns the style bytes together with the parser that reads them. A test builds one, sets the
// parser's public options such as morphRatio or colorTransform, and only then reads, since the
// options act while the styles are read. The fill it gets back belongs to the parser, so the
// harness has to outlive it.
struct FillHarness {
    FillHarness(ScriptPlayer* movie, DisplayList* list, const ShapeBits& bits, const MATRIX& matrix,
                RasterContext* context)
        : bytes(bits.bytes), parser(movie, list, bytes.data(), 0, static_cast<int32_t>(bytes.size()), matrix)
    {
        // Set before anything is read, because the fills are built during the read. Tests that
        // look only at parsed values pass null.
        parser.rasterContext = context;
    }
    // One static fill style and no lines.
    RColor* readStatic()
    {
        // Both conditions guard the fill(1) below, whose index counts from one. A failed read
        // returns 0, as the aborting player's test shows, and becomes a null that callers catch
        // with ASSERT_NE.
        if (parser.readStyleArrays() != 1 || parser.fillCount() != 1)
            return nullptr;
        return parser.fill(1);
    }
    RColor* readMorph()
    {
        // Unlike the static read, this one is handed the size of the whole buffer, as the styles
        // are the only thing in it.
        if (parser.readMorphStyleArrays(static_cast<int32_t>(bytes.size())) != 1 || parser.fillCount() != 1)
            return nullptr;
        return parser.fill(1);
    }
    // Declared ahead of the parser because members are initialised in declaration order and the
    // parser is given bytes.data(). Swapping the two would hand it the pointer of a vector not yet
    // built. The vector must not grow afterwards either, or the pointer would go stale.
    std::vector<uint8_t> bytes;
    ShapeParser parser;
};

// Wraps one fill style into a complete style array: a count of one, the style, no line styles, and
// then the two index widths.
ShapeBits staticStyle(const ShapeBits& fillStyle)
{
    ShapeBits bits;
    bits.u8(1);
    bits.bytes.insert(bits.bytes.end(), fillStyle.bytes.begin(), fillStyle.bytes.end());
    // The four-bit widths say that a fill index takes one bit, enough for index 1, and a line
    // index none, as there are no lines.
    return bits.u8(0).ub(4, 1).ub(4, 0);
}

ShapeBits bitmapStyle(uint8_t type, uint16_t id, const MATRIX& matrix)
{
    ShapeBits bits;
    return bits.u8(type).u16(id).matrix(matrix);
}

// Writes a gradient of two stops with three colour bytes each: red at ratio 0 and blue at ratio
// 255.
ShapeBits gradientStyle(uint8_t type, uint32_t spread, const MATRIX& matrix)
{
    ShapeBits bits;
    // The spread sits in the top two bits and the number of stops in the low ones, so spread 1
    // gives 1 << 6 | 2 = 66, and spread 0 gives just 2.
    bits.u8(type).matrix(matrix).u8(spread << 6 | 2);
    return bits.u8(0).u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(255);
}

// Gives each test a raster context at the shared fill factor and movies whose version can differ
// from the player's. The usual path is movieOf, then giveBitmapPixels if the bitmap must be
// drawable, then a FillHarness over hand-written style bytes with &context, and last the checks on
// the fill it read.
class FillBuilderTest : public test::MovieFixture {
protected:
    void SetUp() override
    {
        MovieFixture::SetUp();
        // Only the factor is given here. Tests that need a destination attach their own array and
        // detach it before they end.
        context.beginPaint(nullptr, nullptr, kFillFactor);
    }

    // A movie of the given version in a player whose root movie, which
    // decides the matrix form, has playerVersion.
    ScriptPlayer* movieOf(int32_t version, int32_t playerVersion)
    {
        // The two versions are kept apart so that a movie can run in a player of another version,
        // as the {9, 7} and {7, 8} cases of the matrix test do.
        movie.version = playerVersion;
        ScriptPlayer* made = newMovie();
        // The movie gets a bare pointer to its root object, and the vector keeps the ownership.
        // Because it holds unique_ptrs, adding the root of a later movie does not move the earlier
        // ones.
        roots.push_back(std::make_unique<test::TestMovieRoot>(version));
        made->setRootObject(roots.back().get());
        made->createCharacter(kShapeId);
        SCharacter* bitmap = made->createCharacter(kBitmapId);
        bitmap->kind = SCharacter::kBitmap;
        // Built by placement new in memory from systemAlloc, so it must not be released with an
        // ordinary delete.
        bitmap->bitmapCore = new (TVgc::systemAlloc(sizeof(SBitmapCore))) SBitmapCore;
        return made;
    }
    static SBitmapCore* giveBitmapPixels(ScriptPlayer* made)
    {
        SBitmapCore* core = made->findCharacter(kBitmapId)->bitmapCore;
        // EXPECT rather than ASSERT, because the ASSERT macros of GoogleTest return without a
        // value and so only compile in functions returning void.
        EXPECT_TRUE(core->createBits(bmArgb32, 4, 4, nullptr, false, false));
        return core;
    }

    RasterContext context;
    std::vector<std::unique_ptr<test::TestMovieRoot>> roots;
};

TEST_F(FillBuilderTest, BitmapFillsWithoutADrawableBitmapShowOpaqueRed)
{
    struct Case {
        uint16_t id;
        bool pixels;
        uint8_t kind;
    };
    // In order: a character that is no bitmap, an id with no character, a bitmap without pixels,
    // and a bitmap with them. Only the last gives a bitmap fill; the other three fall back to a
    // solid colour without raising a parser error.
    const Case cases[] = {
        {kShapeId, false, RColor::kSolid},
        {77, false, RColor::kSolid},
        {kBitmapId, false, RColor::kSolid},
        {kBitmapId, true, RColor::kBitmap},
    };
    uint32_t destination[4] = {};
    // Two rows of 8 bytes, which is two 32-bit pixels each, cover the 16 bytes of the array
    // exactly.
    context.attachDestination(reinterpret_cast<uint8_t*>(destination), 8, 2, kDestinationOpaque32);
    for (const Case& c : cases) {
        // A fresh movie for each case keeps the pixels given in one from making another case's
        // bitmap drawable.
        ScriptPlayer* made = movieOf(8, 8);
        if (c.pixels)
            giveBitmapPixels(made);
        FillHarness h(made, nullptr, staticStyle(bitmapStyle(0x43, c.id, MATRIX())), shapeMatrix(player), &context);
        // Has to be set before the read, which settles the fill type. The style's 0x43 then comes
        // out as 0x41, differing only in the bit worth 2.
        h.parser.forceSmoothBitmaps = true;
        RColor* fill = h.readStatic();
        ASSERT_NE(fill, nullptr) << c.id;
        EXPECT_FALSE(h.parser.error());
        EXPECT_EQ(fill->kind(), c.kind) << c.id;
        if (c.kind == RColor::kSolid) {
            EXPECT_EQ(fill->color().red, 255);
            EXPECT_EQ(fill->color().green, 0);
            EXPECT_EQ(fill->color().alpha, 255);
            EXPECT_EQ(fill->blend(), RColor::kOpaque);
            EXPECT_TRUE(fill->prepared()) << "drawn, not left blank";
        } else {
            EXPECT_EQ(fill->bitmapFill()->fillType, 0x41) << "smoothing forced";
            EXPECT_EQ(fill->bitmapFill()->core, made->findCharacter(kBitmapId)->bitmapCore);
        }
    }
    // The destination is an array on this function's stack, while the context belongs to the
    // fixture and outlives it.
    context.attachDestination(nullptr, 0, 0, kDestinationOpaque32);
}

TEST_F(FillBuilderTest, LineFillsAreBuiltAndPrepared)
{
    ScriptPlayer* made = movieOf(8, 8);
    uint32_t destination[4] = {};
    context.attachDestination(reinterpret_cast<uint8_t*>(destination), 8, 2, kDestinationOpaque32);
    // A LINESTYLE2 whose fill is a gradient, then one with a colour.
    ShapeBits bits;
    // No fill styles and two line styles. With kHasFill among its flags, the first line style
    // carries a whole fill style where the second, with flags of 0, carries a colour.
    bits.u8(0).u8(2).u16(40).u16(ShapeParser::kHasFill);
    const ShapeBits gradient = gradientStyle(0x10, 0, fixedMatrix(0.8, 0, 0, 0.8, 0, 0));
    bits.bytes.insert(bits.bytes.end(), gradient.bytes.begin(), gradient.bytes.end());
    // The last field gives line indices two bits, since index 2 does not fit in one.
    bits.u16(40).u16(0).u8(10).u8(20).u8(30).ub(4, 0).ub(4, 2);
    FillHarness h(made, nullptr, bits, shapeMatrix(player), &context);
    // The mode must match the bytes: they hold flags after the width, and read as another kind of
    // line style they would be taken for something else.
    h.parser.lineStyleMode = 2;
    ASSERT_EQ(h.parser.readStyleArrays(), 1);
    ASSERT_EQ(h.parser.lineCount(), 2);
    const GradientFill* lineGradient = h.parser.line(1).fill->gradient();
    ASSERT_NE(lineGradient, nullptr);
    EXPECT_EQ(lineGradient->deviceToGradient.form, MATRIX::kFixedInverting);
    EXPECT_NE(lineGradient->deviceToGradient.a, MATRIX::kOne) << "built from the shape's matrix";
    EXPECT_TRUE(h.parser.line(2).fill->prepared());
    EXPECT_EQ(h.parser.line(2).fill->color().green, 20);
    context.attachDestination(nullptr, 0, 0, kDestinationOpaque32);
}

// A prepared gradient read again, as a shape's styles are when it is
// parsed anew, gives the ramp it held back to the context's cache.
TEST_F(FillBuilderTest, AGradientReadAgainWhilePreparedGivesItsRampBack)
{
    ScriptPlayer* made = movieOf(8, 8);
    uint32_t destination[4] = {};
    context.attachDestination(reinterpret_cast<uint8_t*>(destination), 8, 2, kDestinationOpaque32);
    // Declared before the harnesses, so it is destroyed after the fills that may hold one of its
    // ramps.
    GradRampHashTable ramps;
    context.setGradientRamps(&ramps);
    const ShapeBits style = staticStyle(gradientStyle(0x10, 0, MATRIX()));
    FillHarness first(made, nullptr, style, shapeMatrix(player), &context);
    RColor* fill = first.readStatic();
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->prepared());
    const RampEntry* held = fill->gradient()->cachedRamp;
    ASSERT_NE(held, nullptr);
    // One reference means that this fill is the ramp's sole holder, so the entry should go as soon
    // as the fill lets go of it.
    ASSERT_EQ(held->refCount, 1);
    // A second parser over the same bytes plays the part of the new parse, but it reads into the
    // first parser's fill, which is still prepared.
    FillHarness again(made, nullptr, style, shapeMatrix(player), &context);
    // Past the style count, at the gradient's fill style.
    again.parser.stream().readU8();
    again.parser.readFillStyle(*fill);
    EXPECT_FALSE(again.parser.error());
    EXPECT_EQ(fill->gradient()->cachedRamp, nullptr);
    // Reading the style has to release the ramp before it overwrites the gradient. If it only
    // cleared the pointer, the entry would stay in the table with a reference that nobody could
    // return.
    EXPECT_EQ(ramps.entryCount(), 0);
    fill->releasePrepared();
    context.setGradientRamps(nullptr);
    context.attachDestination(nullptr, 0, 0, kDestinationOpaque32);
}

TEST_F(FillBuilderTest, SolidColoursAreTransformedThenPremultiplied)
{
    struct Case {
        ColorTransform::Pair alpha;
        ColorTransform::Pair red;
        uint16_t storedRed;
        uint16_t storedAlpha;
        uint8_t blend;
    };
    // The colour is 200, 100, 50. Halving alpha gives 255 * 128 >> 8 = 127, and red is then 200 *
    // 128 >> 8 = 100. An offset of 100 takes red to 300, clamped to 255. An alpha offset of -255
    // leaves alpha 0, which brings red to 0 as well.
    const Case cases[] = {
        {{128, 0}, {256, 0}, (128 * 200) >> 8, 127, RColor::kTransparent},
        {{256, 0}, {256, 100}, 255, 255, RColor::kOpaque},
        {{256, -255}, {256, 0}, 0, 0, RColor::kTransparent},
    };
    for (const Case& c : cases) {
        // A solid colour is read here without a movie, a display list or a raster context.
        FillHarness h(nullptr, nullptr, staticStyle(ShapeBits().solid(0xc86432)), MATRIX(), nullptr);
        h.parser.colorTransform.flags = 3;
        // Only alpha and red are set; green and blue keep the defaults of the transform.
        h.parser.colorTransform.alpha = c.alpha;
        h.parser.colorTransform.red = c.red;
        RColor* fill = h.readStatic();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->color().red, c.storedRed) << c.red.offset;
        EXPECT_EQ(fill->color().alpha, c.storedAlpha);
        EXPECT_EQ(fill->blend(), c.blend);
    }
}

TEST_F(FillBuilderTest, BitmapOfAnAbortingPlayerFailsTheStyles)
{
    ScriptPlayer* made = movieOf(8, 8);
    // Set after the movie is built, so that the bitmap lookup is what meets the aborting player.
    // Unlike a missing bitmap, which falls back to red, this ends the read with an error and a
    // result of 0.
    player->setAborting(true);
    FillHarness h(made, nullptr, staticStyle(bitmapStyle(0x40, kBitmapId, MATRIX())), MATRIX(), nullptr);
    EXPECT_EQ(h.parser.readStyleArrays(), 0);
    EXPECT_TRUE(h.parser.error());
}

TEST_F(FillBuilderTest, MorphBitmapMatrixFollowsThePlayersCurrentVersion)
{
    struct Case {
        int32_t playerVersion;
        int32_t ratio;
        int32_t expectedTx;
    };
    // From a translation of 100 twips to one of 300.
    const Case cases[] = {{7, 65535, 100}, {7, 32768, 100}, {8, 65535, 300}, {8, 32768, 200}};
    for (const Case& c : cases) {
        ScriptPlayer* made = movieOf(c.playerVersion, c.playerVersion);
        DisplayList* list = hold(DisplayList::create(player));
        ShapeBits bits;
        // A morph style holds its start and end matrices one after the other. The array stops
        // after the count of line styles, without the index widths that staticStyle appends.
        bits.u8(1).u8(0x40).u16(kBitmapId).matrix(fixedMatrix(20, 0, 0, 20, 100, 0));
        bits.matrix(fixedMatrix(20, 0, 0, 20, 300, 0)).u8(0);
        FillHarness h(made, list, bits, MATRIX(), nullptr);
        h.parser.morphRatio = c.ratio;
        RColor* fill = h.readMorph();
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(fill->bitmapFill(), nullptr);
        EXPECT_EQ(fill->bitmapFill()->fillMatrix.tx, c.expectedTx) << c.playerVersion << " " << c.ratio;
    }
}

TEST_F(FillBuilderTest, GradientColoursAreClampedAndCut)
{
    struct Case {
        ColorTransform::Pair pair;
        uint32_t color;
        uint32_t expected;
    };
    // The sums per channel are 200 * 512 >> 8 = 400, clamped to 255; 10 - 20 = -10, clamped to 0;
    // 100 * -1 = -100, clamped to 0; 100 * 128 >> 8 = 50, plus 10 is 60 or 0x3c; and 1 + 300 =
    // 301, clamped to 255.
    const Case cases[] = {
        {{512, 0}, 0xc8c8c8c8, 0xffffffff},
        {{256, -20}, 0x0a0a0a0a, 0x00000000},
        {{-256, 0}, 0x64646464, 0x00000000},
        {{128, 10}, 0x64646464, 0x3c3c3c3c},
        {{256, 300}, 0x01010101, 0xffffffff},
    };
    for (const Case& c : cases) {
        ColorTransform transform;
        transform.flags = 3;
        // One pair for all four channels and four equal bytes in each colour let a single expected
        // word check every channel.
        transform.alpha = transform.red = transform.green = transform.blue = c.pair;
        uint32_t colors[GradientStops::kMaxStops + 4];
        std::fill(std::begin(colors), std::end(colors), c.color);
        // The count goes in by reference and comes back cut to kMaxStops. The array has room for
        // all 20 entries, so the ones past the cut can be checked for writes.
        uint8_t count = 20;
        FillBuilder::transformGradientColors(transform, count, colors);
        EXPECT_EQ(count, GradientStops::kMaxStops);
        EXPECT_EQ(colors[0], c.expected) << std::hex << c.color;
        EXPECT_EQ(colors[15], c.expected);
        EXPECT_EQ(colors[16], c.color) << "past the cut nothing is written";
    }
    uint32_t untouched = 0x12345678;
    uint8_t count = 20;
    // A count of 20 over a single word works only because an identity transform returns before it
    // looks at any colour.
    FillBuilder::transformGradientColors(ColorTransform{}, count, &untouched);
    EXPECT_EQ(untouched, 0x12345678u);
    EXPECT_EQ(count, 20) << "an identity transform leaves the count";
}

enum class FillKind { kPadGradient, kReflectGradient, kBitmap };
// Says whether an extra matrix is applied, and on which side of the shape's matrix.
enum class Cell { kNone, kBefore, kAfter };

struct DeviceMatrixCase {
    int32_t version;
    int32_t playerVersion;
    FillKind kind;
    Cell cell;
    int32_t fillTx;
    int32_t fillTy;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeviceMatrixCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const DeviceMatrixCase& c, std::ostream* os)
{
    *os << "version " << c.version << " player " << c.playerVersion << " kind " << int(c.kind) << " cell "
        << int(c.cell) << " translation " << c.fillTx << "," << c.fillTy;
}

// Gradient matrices map the square of 32768 units, bitmap matrices bitmap
// pixels, into twips.
MATRIX fillMatrixOf(const DeviceMatrixCase& c)
{
    // The four linear terms all differ in both matrices, so swapping b with c or a with d would
    // move the tested points.
    if (c.kind == FillKind::kBitmap)
        return fixedMatrix(18, 2, -3, 16, c.fillTx, c.fillTy);
    return fixedMatrix(0.8, 0.2, -0.3, 0.6, c.fillTx, c.fillTy);
}

// A cell before the shape's matrix works in twips, one after it in device
// units.
MATRIX cellMatrixOf(const DeviceMatrixCase& c)
{
    return c.cell == Cell::kBefore ? fixedMatrix(1.5, 0, 0, 0.75, -300, 120) : fixedMatrix(1.25, 0, 0, 0.5, -80, 48);
}

// Where device pixel (x, y) lands in the fill's space by the reference: the
// fill's matrix, the cell before, the shape's matrix and the cell after,
// then a scale to pixels, inverted in doubles. Gradient translations carry
// the scale of their spread (255 or 256) and the shape's 256, pixels enter
// times 256 and come out in units of the gradient square; bitmap
// translations and pixels are 16.16.
void referencePoint(const DeviceMatrixCase& c, const MATRIX& shape, double x, double y, double& outX, double& outY)
{
    const bool bitmap = c.kind == FillKind::kBitmap;
    // A translation of 20000 becomes 20000 * 256 = 5120000 for a pad gradient, but 20000 * 255 =
    // 5100000 for a reflecting one. The reference keeps that difference because the fills under
    // test have it.
    const double fillScale = bitmap ? 65536 : c.kind == FillKind::kReflectGradient ? 255 : 256;
    const double shapeScale = bitmap ? 65536 : 256;
    FillAffine forward = FillAffine::of(fillMatrixOf(c), 1);
    // Joined while the translations are still plain twips, hence the scale of 1. The fill scale is
    // then applied once to the combined translation.
    if (c.cell == Cell::kBefore)
        forward = forward.then(FillAffine::of(cellMatrixOf(c), 1));
    forward.tx *= fillScale;
    forward.ty *= fillScale;
    forward = forward.then(FillAffine::of(shape, shapeScale));
    // A cell on this side meets a translation that is already scaled, so its own must carry the
    // same fill scale to be added to it.
    if (c.cell == Cell::kAfter)
        forward = forward.then(FillAffine::of(cellMatrixOf(c), fillScale));
    forward = forward.scaled(1.0 / kFillFactor);
    const double inputScale = bitmap ? 65536 : 256;
    // The map so far runs from fill to device, and its inverse answers the question asked. The
    // point is scaled up to match the translations, and the result is scaled back below.
    forward.inverse().apply(x * inputScale, y * inputScale, outX, outY);
    outX /= inputScale;
    outY /= inputScale;
}

// Where the fill's own inverse sends device pixel (x, y), in the same units.
void builtPoint(const RColor& fill, double x, double y, double& outX, double& outY)
{
    // The bitmap's terms and its translation are both 16.16 over whole pixels, so one division by
    // 65536 serves for the entire sum.
    if (const BitmapFill* bitmap = fill.bitmapFill()) {
        outX = (bitmap->a * x + bitmap->c * y + bitmap->tx) / 65536.0;
        outY = (bitmap->b * x + bitmap->d * y + bitmap->ty) / 65536.0;
        return;
    }
    const MATRIX& m = fill.gradient()->deviceToGradient;
    // Pixels enter times 256 and come out times 256.
    outX = (m.a * x + m.c * y) / 65536.0 + m.tx / 256.0;
    // For the linear terms, the 256 going in and the 256 coming out cancel, leaving only the 16.16
    // of the matrix. The translation carries the output's 256 alone.
    outY = (m.b * x + m.d * y) / 65536.0 + m.ty / 256.0;
}

class FillDeviceMatrixTest : public FillBuilderTest, public ::testing::WithParamInterface<DeviceMatrixCase> {};

TEST_P(FillDeviceMatrixTest, InverseMatchesTheDoubleReference)
{
    const DeviceMatrixCase& c = GetParam();
    ScriptPlayer* made = movieOf(c.version, c.playerVersion);
    // Without pixels the bitmap cases would fall back to a solid red and have no matrix to
    // compare. The gradient cases do not use them.
    giveBitmapPixels(made);
    const MATRIX shape = shapeMatrix(player);
    const ShapeBits style = c.kind == FillKind::kBitmap
                                ? bitmapStyle(0x40, kBitmapId, fillMatrixOf(c))
                                : gradientStyle(0x10, c.kind == FillKind::kReflectGradient ? 1 : 0, fillMatrixOf(c));
    FillHarness h(made, nullptr, staticStyle(style), shape, &context);
    RColor* fill = h.readStatic();
    ASSERT_NE(fill, nullptr);
    if (c.cell != Cell::kNone) {
        const MATRIX cell = cellMatrixOf(c);
        // The read has already built the fill without a cell, and this builds it again with the
        // matrix added. The last argument tells whether it goes after the shape's matrix.
        h.parser.buildFill(*fill, false, &cell, c.cell == Cell::kAfter);
    }
    if (const GradientFill* gradient = fill->gradient()) {
        EXPECT_EQ(gradient->deviceToGradient.form, MATRIX::kFixedInverting);
    } else {
        ASSERT_NE(fill->bitmapFill(), nullptr);
    }
    // Gradient units are 1/32768 of the square; bitmap units are pixels.
    // Version 6 brings the shape's matrix to pixels first, in 16.16, which
    // keeps fewer bits of it.
    const double tolerance = (c.kind == FillKind::kBitmap ? 1.0 / 32 : 8) * (c.version < 7 ? 4 : 1);
    // The point (0, 0) tests the translation alone. The others lie far enough out for an error in
    // the linear terms to grow beyond the tolerance.
    const double points[][2] = {{250, -100}, {0, 0}, {400, 120}, {-150, -300}};
    for (const auto& p : points) {
        double expectedX, expectedY, builtX, builtY;
        referencePoint(c, shape, p[0], p[1], expectedX, expectedY);
        builtPoint(*fill, p[0], p[1], builtX, builtY);
        EXPECT_NEAR(builtX, expectedX, tolerance) << p[0] << "," << p[1];
        EXPECT_NEAR(builtY, expectedY, tolerance) << p[0] << "," << p[1];
    }
}

// In the out-of-range rows, 40000 * 65536 = 2621440000 exceeds the 2147483647 of a signed 32-bit
// value, and -32769 is the first whole number below the 16.16 range.
INSTANTIATE_TEST_SUITE_P(
    Versions, FillDeviceMatrixTest,
    ::testing::Values(DeviceMatrixCase{6, 6, FillKind::kPadGradient, Cell::kNone, 20000, -12000},
                      DeviceMatrixCase{7, 7, FillKind::kPadGradient, Cell::kNone, 20000, -12000},
                      DeviceMatrixCase{8, 8, FillKind::kPadGradient, Cell::kNone, 20000, -12000},
                      DeviceMatrixCase{9, 9, FillKind::kPadGradient, Cell::kNone, 20000, -12000},
                      DeviceMatrixCase{7, 7, FillKind::kReflectGradient, Cell::kNone, 20000, -12000},
                      DeviceMatrixCase{9, 9, FillKind::kReflectGradient, Cell::kNone, 20000, -12000},
                      DeviceMatrixCase{7, 7, FillKind::kPadGradient, Cell::kBefore, 20000, -12000},
                      DeviceMatrixCase{9, 9, FillKind::kPadGradient, Cell::kAfter, 20000, -12000},
                      DeviceMatrixCase{6, 6, FillKind::kBitmap, Cell::kNone, 700, 200},
                      DeviceMatrixCase{7, 7, FillKind::kBitmap, Cell::kNone, 700, 200},
                      DeviceMatrixCase{8, 8, FillKind::kBitmap, Cell::kNone, 700, 200},
                      DeviceMatrixCase{9, 9, FillKind::kBitmap, Cell::kNone, 700, 200},
                      DeviceMatrixCase{9, 7, FillKind::kBitmap, Cell::kNone, 700, 200},
                      DeviceMatrixCase{7, 7, FillKind::kBitmap, Cell::kBefore, 700, 200},
                      DeviceMatrixCase{8, 8, FillKind::kBitmap, Cell::kBefore, 700, 200},
                      DeviceMatrixCase{7, 7, FillKind::kBitmap, Cell::kAfter, 700, 200},
                      DeviceMatrixCase{9, 9, FillKind::kBitmap, Cell::kAfter, 700, 200},
                      // Translations that do not fit 16.16, either sign.
                      DeviceMatrixCase{6, 6, FillKind::kBitmap, Cell::kNone, -40000, 200},
                      DeviceMatrixCase{7, 7, FillKind::kBitmap, Cell::kNone, 700, -32769},
                      DeviceMatrixCase{7, 7, FillKind::kBitmap, Cell::kNone, 40000, 200},
                      DeviceMatrixCase{7, 8, FillKind::kBitmap, Cell::kNone, -40000, -40000}));

} // namespace
} // namespace coreplayer
