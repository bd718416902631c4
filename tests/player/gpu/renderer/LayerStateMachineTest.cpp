// The renderer's layers on Mesa: pushing and popping targets, clears
// deferred and folded, scissor clips in GL's rows, object masks as stencil
// levels, fills stencilled by their rule and then covered, and unique
// depth, read back as pixels.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/renderer/LayerFixture.h"

namespace coreplayer {
namespace {

// Transparent black, which is what beginFrame clears to, so a pixel with this value was not
// painted in the frame.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kMaskedRedPixel = 0xff0000ff;
// Pixels are read back as 0xRRGGBBAA but the machine takes 0xAARRGGBB, so a clear to 0xff00ff00
// reads as this value.
constexpr uint32_t kGreenPixel = 0x00ff00ff;
constexpr Premultiplied kRed{1, 0, 0, 1};
constexpr Premultiplied kGreen{0, 1, 0, 1};
constexpr Premultiplied kBlue{0, 0, 1, 1};
// SRECT lists xmin, xmax, ymin, ymax, both x before both y. This one covers the fixture's whole
// target of 64 by 64 pixels.
constexpr SRECT kWhole{0, 64, 0, 64};

bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

using LayerStateMachineTest = LayerFixture;

TEST_F(LayerStateMachineTest, ALayerThatCannotBeBoundIsNotPushed)
{
    layer->refuseBind = true;
    layer->attach(0);
    // The refused bind has to leave no trace: no layer is counted and the host is not told to
    // reset its state.
    EXPECT_FALSE(machine.pushLayer(*layer));
    EXPECT_EQ(machine.layerCount(), 0u);
    EXPECT_EQ(host.resets, 0);
}

TEST_F(LayerStateMachineTest, PoppingALayerClearsWhatItWasAskedToAndBindsTheOneBelow)
{
    beginFrame();
    // Its size differs from the fixture layer's 64 by 64, so the scissor reference shows which of
    // the two layers is current.
    FramebufferLayer inner(context->gl(), 32, 16);
    inner.attach(0);
    ASSERT_TRUE(machine.pushLayer(inner));
    EXPECT_EQ(inner.armedClears, RenderLayer::kAllBuffers);
    EXPECT_EQ(host.referenceWidth, 32);
    // One reset for the push in beginFrame and one for this push.
    EXPECT_EQ(host.resets, 2);
    // This only asks for the clear. Nothing is drawn into the inner layer, so the pop has to carry
    // the clear out while that target is still bound.
    machine.clear(0xff00ff00, nullptr);

    ASSERT_TRUE(machine.popLayer());
    // pixel() binds the inner framebuffer to read it and then puts the previous binding back, so
    // the checks after it still see what the pop bound.
    EXPECT_EQ(inner.pixel(5, 5), kGreenPixel);
    EXPECT_EQ(machine.currentLayer(), &*layer);
    EXPECT_EQ(host.referenceWidth, kSize);
    EXPECT_EQ(host.referenceHeight, kSize);
    // The fill goes to whatever framebuffer is bound, so red in the lower layer shows that the pop
    // bound its target again and not just its record.
    fillPixels(SRECT{0, 8, 0, 8}, kRed);
    EXPECT_EQ(pixelAt(2, 2), kMaskedRedPixel);
}

TEST_F(LayerStateMachineTest, AMaskOfTheLayerBelowHoldsAgainOnceTheLayerAboveIsPopped)
{
    beginFrame();
    machine.beginMask(kWhole);
    // The mask lets the left half through, columns 0 to 31.
    fillPixels(SRECT{0, 32, 0, kSize}, kBlue);
    machine.endMaskShape();

    FramebufferLayer inner(context->gl(), 32, 32);
    inner.attach(0);
    ASSERT_TRUE(machine.pushLayer(inner));
    EXPECT_FALSE(stencilTestOn()) << "the layer above has no mask";
    machine.clear(0, nullptr);
    fillPixels(SRECT{0, 32, 0, 32}, kGreen);
    ASSERT_TRUE(machine.popLayer());

    // The pop has to turn the stencil test on again for the mask still open below. A fill of
    // everything then reaches column 10 and stops short of column 40.
    EXPECT_TRUE(stencilTestOn());
    fillPixels(kWhole, kRed);
    EXPECT_EQ(pixelAt(10, 10), kMaskedRedPixel);
    EXPECT_EQ(pixelAt(40, 10), kClear);
    machine.endMask();
}

TEST_F(LayerStateMachineTest, ClearsOfOneRectangleAreOneGlClear)
{
    const SRECT top{0, kSize, 0, 10};
    struct Case {
        const char* name;
        uint32_t used;
        std::function<void(LayerStateMachine&)> request;
        int32_t clears;
    };
    // Clears that cover the same rectangle fold into one glClear, whichever buffers they name. A
    // band of colour and a depth clear of the whole layer need different scissors, so the last
    // case takes two.
    const Case cases[] = {
        {"colour and depth of the layer", RenderLayer::kDepthBuffer,
         [](LayerStateMachine& m) { m.clear(0xff00ff00, nullptr); }, 1},
        {"colour, depth and stencil of the layer", RenderLayer::kDepthBuffer | RenderLayer::kStencilBuffer,
         [](LayerStateMachine& m) { m.clear(0xff00ff00, nullptr); }, 1},
        {"depth and stencil of the layer", RenderLayer::kDepthBuffer | RenderLayer::kStencilBuffer,
         [](LayerStateMachine&) {}, 1},
        {"colour of a band, depth of the layer", RenderLayer::kDepthBuffer,
         [&top](LayerStateMachine& m) { m.clear(0xff00ff00, &top); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginFrame();
        // Carries out the frame's colour clear. The depth and stencil clears stay requested, since
        // those buffers are not in use yet, and the third case relies on that: it requests nothing
        // itself and still expects one glClear.
        machine.performPendingClears();
        {
            // Created after the first flush, so only the folded clears are counted.
            host::GlApiWrapper wrapper(*context);
            c.request(machine);
            // As a first draw of a frame that asked for them uses them.
            layer->usedBuffers |= c.used;
            machine.performPendingClears();
            EXPECT_EQ(wrapper.calls("glClear"), c.clears);
        }
        // Only buffers that are in use must have been cleared. In the first case the stencil clear
        // may still be waiting, so it is left out of the check.
        EXPECT_EQ(layer->requestedClears & (RenderLayer::kColorBuffer | c.used), 0u);
        ASSERT_TRUE(machine.popLayer());
    }
}

TEST_F(LayerStateMachineTest, ClipsAndClearedRectanglesLandOnTheTargetsOwnRows)
{
    const SRECT topBand{0, kSize, 0, 10};
    struct Case {
        const char* name;
        bool flipY;
        bool throughClip;
        SRECT scissor;
        int32_t firstGlRow;
    };
    // The band is rows 0 to 9 from the top. On a bottom-up target of 64 rows these are GL rows 54
    // to 63, on a top-down one they keep their numbers. The last case uses no clip, so its scissor
    // is a placeholder.
    const Case cases[] = {
        {"a clip at the top of a bottom-up target", true, true, SRECT{0, kSize, 54, 64}, 54},
        {"a clip at the top of a top-down target", false, true, SRECT{0, kSize, 0, 10}, 0},
        {"a cleared band at the top of a bottom-up target", true, false, SRECT{}, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before beginFrame, so the frame's own clear and the band go by the same direction of
        // rows.
        host.flip = c.flipY;
        beginFrame();
        if (c.throughClip) {
            machine.pushClip(topBand);
            ASSERT_NE(host.scissor(), nullptr);
            EXPECT_TRUE(sameRect(*host.scissor(), c.scissor));
            // A null rectangle asks for the whole layer, yet the clip in force holds the clear to
            // the band. The transparent clear from beginFrame is still pending at this point, and
            // both must take effect.
            machine.clear(0xff00ff00, nullptr);
            machine.performPendingClears();
            machine.popClip();
        } else {
            machine.clear(0xff00ff00, &topBand);
            machine.performPendingClears();
        }
        // A scissor put on for a cleared band has to come off again, just as a popped clip does.
        EXPECT_EQ(host.scissor(), nullptr);
        EXPECT_EQ(layer->pixel(3, c.firstGlRow), kGreenPixel);
        EXPECT_EQ(layer->pixel(3, c.firstGlRow + 9), kGreenPixel);
        // The nearest row outside the band: row 10 when the band starts at 0, row 53 when it
        // starts at 54.
        EXPECT_EQ(layer->pixel(3, c.firstGlRow == 0 ? 10 : c.firstGlRow - 1), kClear);
        ASSERT_TRUE(machine.popLayer());
    }
}

TEST_F(LayerStateMachineTest, MasksNestToLevelSevenAndTheEighthMasksNothing)
{
    beginFrame();
    // Each level takes the next lower bit of the stencil, from 0x40 down to 0x01. Level eight
    // finds none left and gets 0.
    const uint32_t levelBits[] = {0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0};
    for (int32_t level = 1; level <= 8; ++level) {
        machine.beginMask(kWhole);
        // Mask n lets through columns from 4n on.
        fillPixels(SRECT{4 * level, kSize, 0, kSize}, kBlue);
        machine.endMaskShape();
        EXPECT_EQ(layer->clipLevelBit, levelBits[level - 1]) << "level " << level;
    }
    // The eighth mask counts although it has no bit, so that every beginMask is matched by one
    // endMask.
    EXPECT_EQ(machine.maskCount(), 8u);
    fillPixels(kWhole, kRed);
    EXPECT_EQ(pixelAt(2, 10), kClear) << "a mask shape paints no colour";
    EXPECT_EQ(pixelAt(27, 10), kClear) << "the seventh mask";
    // Column 28 is the first that the seventh mask lets through, as 4 * 7 = 28. The eighth shape
    // would begin at column 32, so red in column 31 shows that it holds nothing back.
    EXPECT_EQ(pixelAt(28, 10), kMaskedRedPixel);
    EXPECT_EQ(pixelAt(31, 10), kMaskedRedPixel) << "outside the eighth mask";

    for (int32_t level = 8; level >= 1; --level)
        machine.endMask();
    EXPECT_EQ(machine.maskCount(), 0u);
    EXPECT_EQ(machine.maskBit(), 0u);
    EXPECT_EQ(machine.maskBitsUsed(), 0u);
    EXPECT_EQ(layer->clipLevel, 0u);
    EXPECT_FALSE(stencilTestOn());
    EXPECT_EQ(host.scissor(), nullptr);
    // Column 2 lay outside all the masks, so green there shows that no level is still tested once
    // they have ended.
    fillPixels(kWhole, kGreen);
    EXPECT_EQ(pixelAt(2, 10), kGreenPixel);
}

TEST_F(LayerStateMachineTest, WhileDrawingIsSkippedMasksAreOnlyCountedAndNothingIsCleared)
{
    beginFrame();
    // Clears the way for the check below: with the frame's colour clear done, the colour bit could
    // be set only by the clear asked for while drawing is skipped.
    machine.performPendingClears();
    host.skip = true;
    machine.beginMask(kWhole);
    EXPECT_TRUE(machine.isBuildingMask());
    // The count goes up while no stencil bit or level is taken, so the endMask below has something
    // to match and nothing to undo.
    EXPECT_EQ(machine.maskCount(), 1u);
    EXPECT_EQ(machine.maskBitsUsed(), 0u);
    EXPECT_EQ(layer->clipLevel, 0u);
    machine.endMaskShape();
    machine.clear(0xff00ff00, nullptr);
    machine.requestDepthClear(false);
    EXPECT_EQ(layer->requestedClears & RenderLayer::kColorBuffer, 0u);
    machine.endMask();
    EXPECT_EQ(machine.maskCount(), 0u);
    EXPECT_EQ(layer->clipLevel, 0u);
}

TEST_F(LayerStateMachineTest, RectangularMasksAreScissorsUnlessTurnedOrClippedByStencil)
{
    MATRIX scale;
    MATRIX::setScaleFixed(2 * MATRIX::kOne, 2 * MATRIX::kOne, scale);
    // A square of side 20 turned 45 degrees about the centre of the target.
    MATRIX turned;
    // Scale 2 times the cosine of 45 degrees, about 1.414. With it the corners of the square of
    // half side 10 lie 28.28 units from the centre, which is 14.14 pixels at a super-sampling
    // factor of 2.
    const float c = 2.0f * std::cos(std::numbers::pi_v<float> / 4);
    turned.setFloats(c, c, -c, c);
    turned.form = MATRIX::kFloat;
    turned.tx = 64;
    turned.ty = 64;
    struct Case {
        const char* name;
        bool stencilClipping;
        SRECT rect;
        std::optional<MATRIX> matrix;
        // Level 0 means that a scissor alone does the masking; level 1 means that the shape was
        // written to the stencil.
        uint32_t level;
        std::optional<SRECT> scissor;
        SPOINT inside;
        SPOINT outside;
    };
    // Scissors are in pixels, so 16 to 48 at factor 2 becomes 8 to 24, and 4 to 12 scaled by 2
    // comes back as 4 to 12. The turned square spans 32 - 14.14 to 32 + 14.14, rounded to 18 and
    // 46. Pixel (18, 18) is inside that scissor but outside the square, so only the stencil can
    // reject it.
    const Case cases[] = {
        {"no matrix", false, SRECT{16, 48, 16, 48}, std::nullopt, 0, SRECT{8, 24, 8, 24}, {10, 10}, {6, 10}},
        {"scaled upright", false, SRECT{4, 12, 4, 12}, scale, 0, SRECT{4, 12, 4, 12}, {10, 10}, {13, 10}},
        {"turned", false, SRECT{-10, 10, -10, 10}, turned, 1, SRECT{18, 46, 18, 46}, {32, 32}, {18, 18}},
        {"clipped by stencil", true, SRECT{8, 24, 8, 24}, std::nullopt, 1, std::nullopt, {10, 10}, {6, 10}},
    };
    host.factor = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.stencilClip = c.stencilClipping;
        host.scratchFills = 0;
        beginFrame();
        machine.beginRectMask(c.rect, c.matrix ? &*c.matrix : nullptr);
        EXPECT_EQ(layer->clipLevel, c.level);
        // A stencil level needs its rectangle drawn once by the host, and a scissor needs no
        // drawing, so the number of fills equals the level.
        EXPECT_EQ(host.scratchFills, int32_t(c.level));
        // beginRectMask draws and closes the shape itself, so content can follow without a call to
        // endMaskShape.
        EXPECT_FALSE(machine.isBuildingMask());
        EXPECT_EQ(host.scissor() != nullptr, c.scissor.has_value());
        if (c.scissor && host.scissor())
            EXPECT_TRUE(sameRect(*host.scissor(), *c.scissor)) << host.scissor()->xmin << " " << host.scissor()->xmax;
        fillPixels(kWhole, kRed);
        EXPECT_EQ(pixelAt(c.inside.x, c.inside.y), kMaskedRedPixel);
        EXPECT_EQ(pixelAt(c.outside.x, c.outside.y), kClear);
        // One call ends the mask whether it was a scissor, a stencil level or both; the caller
        // need not know which was chosen.
        machine.endMask();
        EXPECT_EQ(layer->clipLevel, 0u);
        EXPECT_FALSE(stencilTestOn());
        EXPECT_EQ(host.scissor(), nullptr);
        ASSERT_TRUE(machine.popLayer());
    }
}

// A five-pointed star drawn in one stroke: its middle is wound twice.
std::vector<FloatPoint> starPoints()
{
    std::vector<FloatPoint> points;
    for (int32_t k = 0; k < 5; ++k) {
        // Each step is 0.8 pi, or 144 degrees, so a stroke passes over one of the five points, and
        // the lines cross around the middle. The first angle, -90 degrees, is the top because rows
        // run downwards.
        const float angle = std::numbers::pi_v<float> * (-0.5f + 0.8f * float(k));
        points.push_back({32.3f + 28.0f * std::cos(angle), 32.7f + 28.0f * std::sin(angle)});
    }
    return points;
}

// Counts the edges that cross the point's row to its right: +1 for one going towards larger y, -1
// for one going back. Each edge includes its end with the smaller y and excludes the other, so a
// shared corner is not counted twice and a level edge counts nothing. The star gives 2 in its
// middle and 1 in its points.
int32_t windingAt(const std::vector<FloatPoint>& polygon, float x, float y)
{
    int32_t winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const FloatPoint& a = polygon[i];
        const FloatPoint& b = polygon[(i + 1) % polygon.size()];
        const float side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y && b.y > y && side > 0)
            ++winding;
        else if (a.y > y && b.y <= y && side < 0)
            --winding;
    }
    return winding;
}

bool nearAnEdge(const std::vector<FloatPoint>& polygon, float x, float y)
{
    for (size_t i = 0; i < polygon.size(); ++i) {
        const FloatPoint& a = polygon[i];
        const FloatPoint& b = polygon[(i + 1) % polygon.size()];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        // The nearest place on the edge, held between its two ends. The division needs
        // neighbouring points that differ, as the star's do.
        const float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        // The half diagonal of a pixel is about 0.707, so 0.75 leaves out every pixel that an edge
        // touches, where rasterising may decide either way.
        if (std::hypot(a.x + t * dx - x, a.y + t * dy - y) < 0.75f)
            return true;
    }
    return false;
}

TEST_F(LayerStateMachineTest, AStarIsStencilledByItsFillRuleThenCovered)
{
    const std::vector<FloatPoint> star = starPoints();
    // The star spans about 5.7 to 58.9 across and 4.7 to 55.4 down, so this rectangle covers it
    // with room to spare, both for clearing the stencil and for covering the shape.
    const SRECT bounds{2, 62, 2, 62};
    struct Case {
        const char* name;
        bool evenOdd;
    };
    const Case cases[] = {{"non-zero", false}, {"even-odd", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginFrame();
        machine.beginStencilClear(c.evenOdd);
        fillPixels(bounds, kBlue);
        machine.beginStencilShape();
        // The fan's triangles overlap and reach outside the star, and one of them is turned the
        // other way. Only what the stencil gathers per pixel from all of them gives the star's
        // shape.
        draw(GL_TRIANGLE_FAN, star, kBlue);
        machine.beginStencilContent();
        fillPixels(bounds, kRed);
        machine.endStencil();
        EXPECT_FALSE(stencilTestOn());

        // The rows are not flipped in this test, so GL's first row is row 0 of the star's own
        // coordinates and the index needs no mirroring.
        const std::vector<uint32_t> pixels = layer->pixels();
        int32_t wrong = 0;
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x) {
                const float px = float(x) + 0.5f;
                const float py = float(y) + 0.5f;
                if (nearAnEdge(star, px, py))
                    continue;
                const int32_t winding = windingAt(star, px, py);
                // The middle has winding 2: not zero, so the non-zero rule fills it, but even, so
                // the even-odd rule leaves it open.
                const bool filled = c.evenOdd ? (winding & 1) != 0 : winding != 0;
                wrong += pixels[size_t(y * kSize + x)] != (filled ? kMaskedRedPixel : kClear);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(pixelAt(32, 33), c.evenOdd ? kClear : kMaskedRedPixel) << "the middle";
        ASSERT_TRUE(machine.popLayer());
    }
}

// Two triangles of one shape that overlap around (30, 20).
const std::vector<FloatPoint> kOverlapping = {{4, 4}, {60, 4}, {4, 60}, {10, 10}, {60, 10}, {60, 60}};

uint32_t redOf(uint32_t pixel)
{
    return pixel >> 24;
}

TEST_F(LayerStateMachineTest, UniqueDepthDrawsEachPixelOfAShapeOnce)
{
    struct Case {
        const char* name;
        bool unique;
        uint32_t overlapRed;
    };
    // Half red over nothing gives 0.5, read as 128. A second layer of it gives 0.5 + 0.5 * 0.5 =
    // 0.75, read as 191, which is what the overlap shows when both triangles paint it.
    const Case cases[] = {{"without unique depth", false, 191}, {"with unique depth", true, 128}};
    const Premultiplied halfRed{0.5f, 0, 0, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginFrame();
        const host::GlApi& gl = context->gl();
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (c.unique)
            machine.beginUniqueDepth();
        // Both triangles go out in one draw at the layer's single depth. With unique depth on, the
        // second is rejected wherever the first has already written that depth.
        draw(GL_TRIANGLES, kOverlapping, halfRed);
        if (c.unique)
            machine.endUniqueDepth();
        // Pixel (6, 40) is inside the first triangle alone, since the second covers only places
        // where x is greater than y. Pixel (30, 20) is inside both.
        EXPECT_NEAR(redOf(pixelAt(6, 40)), 128, 1) << "one triangle";
        EXPECT_NEAR(redOf(pixelAt(30, 20)), c.overlapRed, 1) << "both";

        // The next shape takes a depth of its own and blends over this one.
        if (c.unique) {
            machine.beginUniqueDepth();
            // Only the first triangle is drawn again, so pixel (6, 40) gets its second coat of
            // half red and goes from 128 to 191.
            draw(GL_TRIANGLES, std::span(kOverlapping).first(3), halfRed);
            machine.endUniqueDepth();
            EXPECT_NEAR(redOf(pixelAt(6, 40)), 191, 1);
        }
        gl.glDisable(GL_BLEND);
        ASSERT_TRUE(machine.popLayer());
    }
}

TEST_F(LayerStateMachineTest, UniqueDepthStartingOverClearsTheLayersDepthsFirst)
{
    beginFrame();
    // The clip stays on through the whole loop, so the depths start over while a scissor is in
    // force.
    machine.pushClip(SRECT{0, kSize, 0, 32});
    machine.beginUniqueDepth();
    fillPixels(SRECT{0, 16, 0, 16}, kRed);
    // Read between begin and end, while the layer holds the depth the red square was drawn at.
    const float first = layer->depth;
    machine.endUniqueDepth();

    host::GlApiWrapper wrapper(*context);
    bool startedOver = false;
    // The limit ends the loop if the depths never start over, and the assertion after it then
    // reports that.
    for (int32_t shape = 0; shape < 5000 && !startedOver; ++shape) {
        const float before = layer->depth;
        machine.beginUniqueDepth();
        // Depth falls from shape to shape, so a rise means that the sequence began again. That
        // shape is left open on purpose: the green square below is drawn at its depth.
        startedOver = layer->depth > before;
        if (!startedOver)
            machine.endUniqueDepth();
    }
    ASSERT_TRUE(startedOver);
    EXPECT_EQ(wrapper.calls("glClear"), 1);
    EXPECT_EQ(layer->depth, first) << "the depth of the first shape comes round again";
    // Green lands on the red square at exactly the same depth. If the old depths had not been
    // cleared, the test for unique depth would reject it and the pixel would stay red.
    fillPixels(SRECT{0, 16, 0, 16}, kGreen);
    machine.endUniqueDepth();
    EXPECT_EQ(pixelAt(8, 8), kGreenPixel);
    machine.popClip();
}

} // namespace
} // namespace coreplayer
