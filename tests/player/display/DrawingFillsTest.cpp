/*
 * Checks how DrawingFills turns the fill records of a GraphicsCommandList into RColor fills on a
 * linked chain. Each test appends records to the list, passes them to add and inspects the
 * returned fill: its order number, colour, gradient or bitmap steps. Without a scale-9 mapping the
 * matrices are ready as soon as add returns. With one, they wait until the outline's bounds are
 * stored in the fill and prepareMapped is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "player/core/PlayerFixture.h"
#include "player/display/DrawingFills.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/Scale9Mapping.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "tests/player/display/HeldBitmapData.h"
#include "tests/player/display/TestMatrices.h"

namespace coreplayer {
namespace {

// Bitmap fills bind script bitmap data, which lives on a player.
class DrawingFillsTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        // The fills outlive the DrawingFills local that made them, so the fixture frees them here.
        // The next pointer has to be read before its fill is deleted.
        while (RColor* fill = chain) {
            chain = fill->nextInList();
            delete fill;
        }
        // Records can refer to bitmap data that lives on the player, so the list is emptied before
        // the player is torn down.
        list.clear(nullptr);
        PlayerFixture::TearDown();
    }

    GraphicsCommandList list{10};
    RColor* chain = nullptr;
};

TEST_F(DrawingFillsTest, SolidFillsTakeTheNextOrderNumberAtTheHeadOfTheChain)
{
    list.appendFill(nullptr, 0x336699, false, 100);
    list.appendFill(nullptr, 0xff8000, false, 50);
    DrawingFills fills(&chain, nullptr, nullptr, MATRIX{}, nullptr, nullptr);
    RColor* opaque = fills.add(list.record(0));
    RColor* half = fills.add(list.record(1));
    EXPECT_EQ(chain, half);
    EXPECT_EQ(half->nextInList(), opaque);
    EXPECT_EQ(opaque->depthKey(), 0);
    EXPECT_EQ(half->depthKey(), 1);
    EXPECT_EQ(fills.counter(), 2);
    EXPECT_EQ(opaque->blend(), RColor::kOpaque);
    EXPECT_EQ(opaque->color().red, 0x33);
    EXPECT_EQ(half->blend(), RColor::kTransparent);
    // 50 percent of 255 is 127.5, cut to 127. Premultiplying then scales by alpha + 1: 255 * 128
    // >> 8 gives 127 for red as well.
    EXPECT_EQ(half->color().alpha, 127);
    EXPECT_EQ(half->color().red, (128 * 255) >> 8) << "premultiplied";
}

TEST_F(DrawingFillsTest, GradientTakesItsRampModeAndDeviceMatrix)
{
    const uint32_t colors[2] = {0xff0000, 0x0000ff};
    const double alphas[2] = {100, 100};
    const int32_t ratios[2] = {0, 255};
    // The 32768-twip gradient square shrunk to 200 twips and moved by (100, 60).
    MATRIX square = test::floatMatrix(200.0f / 32768, 0, 0, 200.0f / 32768);
    square.tx = 100;
    square.ty = 60;
    // The 64 in the packed argument must come back as focalPoint 64.
    list.appendGradientFill(nullptr, false, 2, colors, alphas, ratios, square, 0x200 | 64, false);
    list.appendGradientFill(nullptr, true, 2, colors, alphas, ratios, square, 0, false);
    const MATRIX object = test::floatMatrix(0.2f, 0, 0, 0.2f);
    DrawingFills fills(&chain, nullptr, nullptr, object, nullptr, nullptr);
    RColor* focal = fills.add(list.record(0));
    const GradientFill* record = focal->gradient();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, GradientFill::kFocalRadial);
    EXPECT_EQ(record->mode, GradientFill::kLinearRgb);
    EXPECT_EQ(record->focalPoint, 64);
    EXPECT_EQ(record->stops.count, 2);
    // The stop's 100 percent alpha becomes ff in the top byte, above the blue 0x0000ff.
    EXPECT_EQ(record->stops.colors[1], 0xff0000ffu);

    RColor* linear = fills.add(list.record(1));
    const MATRIX& back = linear->gradient()->deviceToGradient;
    EXPECT_EQ(back.form, MATRIX::kFixedInverting);
    // Gradient point (16384, -16384), in device pixels at factor 1:
    // (100 + 100) * 0.2 = 40, (60 - 100) * 0.2 = -8; both sides in 1/256.
    const double x = 40 * 256.0, y = -8 * 256.0;
    // One device pixel is 32768 / 200 / 0.2 = 819.2 gradient units, and the square's centre lies
    // at (20, 12) in device pixels. So x gives (40 - 20) * 819.2 = 16384 and y gives (-8 - 12) *
    // 819.2 = -16384. The tolerance of 256 is one gradient unit.
    EXPECT_NEAR(back.a / 65536.0 * x + back.c / 65536.0 * y + back.tx, 16384 * 256.0, 256);
    EXPECT_NEAR(back.b / 65536.0 * x + back.d / 65536.0 * y + back.ty, -16384 * 256.0, 256);
}

TEST_F(DrawingFillsTest, BitmapFillsStepThroughTheirBitmapAndEmptyOnesPaintNothing)
{
    const test::HeldBitmapData core(*player, 4, 4);
    const test::HeldBitmapData empty(*player, 0, 0);
    const MATRIX twentyTwips = test::floatMatrix(20, 0, 0, 20);
    list.appendBitmapFill(nullptr, *core, twentyTwips, false, true, false);
    list.appendBitmapFill(nullptr, *empty, twentyTwips, false, true, false);
    DrawingFills fills(&chain, nullptr, nullptr, test::floatMatrix(0.05f, 0, 0, 0.05f), nullptr, nullptr);
    RColor* drawn = fills.add(list.record(0));
    ASSERT_NE(drawn->bitmapFill(), nullptr);
    EXPECT_EQ(drawn->bitmapFill()->a, 65536) << "one bitmap pixel per device pixel";
    EXPECT_EQ(drawn->bitmapFill()->d, 65536);
    RColor* nothing = fills.add(list.record(1));
    // With no pixels to sample, the 0 by 0 bitmap's fill becomes a solid one of alpha 0, so add
    // still returns a usable fill.
    EXPECT_EQ(nothing->kind(), RColor::kSolid);
    EXPECT_EQ(nothing->color().alpha, 0);
    // The two bitmap holders are locals and go away before TearDown runs, so the list lets go of
    // its records while they still exist.
    list.clear(nullptr);
}

TEST_F(DrawingFillsTest, UnderAScale9GridMatricesWaitForTheMappedOutline)
{
    const uint32_t colors[1] = {0xff0000};
    const double alphas[1] = {100};
    const int32_t ratios[1] = {0};
    list.appendGradientFill(nullptr, true, 1, colors, alphas, ratios, MATRIX{}, 0, false);
    Scale9Mapping mapping;
    mapping.init(nullptr, MATRIX{});
    DrawingFills fills(&chain, nullptr, nullptr, MATRIX{}, &mapping, nullptr);
    RColor* fill = fills.add(list.record(0));
    // kFixedInverting marks a finished device-to-gradient matrix. Its absence shows that add left
    // the work for prepareMapped, which needs the outline's bounds.
    EXPECT_NE(fill->gradient()->deviceToGradient.form, MATRIX::kFixedInverting);
}

TEST_F(DrawingFillsTest, MappedFillsCarryTheirOutlineOntoTheMappedOne)
{
    const uint32_t colors[1] = {0xff0000};
    const double alphas[1] = {100};
    const int32_t ratios[1] = {0};
    // The gradient square onto 0..100 of the drawing.
    MATRIX square = test::floatMatrix(100.0f / 32768, 0, 0, 100.0f / 32768);
    square.tx = square.ty = 50;
    list.appendGradientFill(nullptr, true, 1, colors, alphas, ratios, square, 0, false);
    list.appendFill(nullptr, 0, false, 100);
    Scale9Mapping mapping;
    mapping.init(nullptr, MATRIX{});
    DrawingFills fills(&chain, nullptr, nullptr, test::floatMatrix(2, 0, 0, 2), &mapping, nullptr);
    // Plays the part of a fill from an earlier run: it is passed to prepareMapped as the place to
    // stop, and must stay unprepared although its bounds are filled in too.
    RColor* older = fills.add(list.record(0));
    older->bounds().fill = SRECT{0, 200, 0, 200};
    older->bounds().stroke = SRECT{0, 800, 0, 400};
    RColor* gradient = fills.add(list.record(0));
    // New fills go to the head of the chain, so this solid one stands before the gradient and
    // preparing has to get past it.
    fills.add(list.record(1));
    for (const bool inDeviceUnits : {true, false}) {
        // The outline 0..100 of the drawing is 0..200 in device units;
        // mapped, it spans 800 by 400.
        gradient->bounds().fill = inDeviceUnits ? SRECT{0, 200, 0, 200} : SRECT{0, 100, 0, 100};
        // Here the fill rectangle holds the plain outline and the stroke rectangle the mapped one,
        // in the order xmin, xmax, ymin, ymax. Both cases lead to the same matrix: the corner is
        // at 16384 * 100 / 32768 + 50 = 100 in the drawing, which maps to (400, 200) and is
        // doubled by the object matrix, or is 200 in device units and maps straight to (800, 400).
        gradient->bounds().stroke = inDeviceUnits ? SRECT{0, 800, 0, 400} : SRECT{0, 400, 0, 200};
        fills.prepareMapped(older, inDeviceUnits);
        const MATRIX& back = gradient->gradient()->deviceToGradient;
        ASSERT_EQ(back.form, MATRIX::kFixedInverting);
        // The square's corner (16384, 16384) lands on the mapped corner.
        const double x = 800 * 256.0, y = 400 * 256.0;
        EXPECT_NEAR(back.a / 65536.0 * x + back.c / 65536.0 * y + back.tx, 16384 * 256.0, 512) << inDeviceUnits;
        EXPECT_NEAR(back.b / 65536.0 * x + back.d / 65536.0 * y + back.ty, 16384 * 256.0, 512) << inDeviceUnits;
    }
    EXPECT_NE(older->gradient()->deviceToGradient.form, MATRIX::kFixedInverting) << "made before: left alone";
}

} // namespace
} // namespace coreplayer
