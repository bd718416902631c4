// Shapes of at most 16 solid axis-aligned rectangles, each with a fill of
// its own, are filled straight into the pass's surface during the update;
// anything else is queued for the scan converter. What the surface holds
// between the update and the paint tells the two apart, and cairo paints
// the picture both must end in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "player/render/surface/HeapBitmapSurface.h"
#include "tests/player/display/RenderScene.h"

namespace coreplayer::test {
namespace {

constexpr uint32_t kUntouched = 0x12345678;

struct Box {
    // Pixels.
    int32_t x, y, w, h;
    uint32_t argb;
    // The fill (1-based) the rectangle uses.
    int32_t fill;
};

class RectanglesDirectTest : public RenderScene {
protected:
    void SetUp() override
    {
        RenderScene::SetUp();
        surface = HeapBitmapSurface::makeDrawable(kSide, kSide, 2, 0x100);
        ASSERT_NE(surface, nullptr);
    }

    // A DefineShape3 of the boxes, its fill styles the boxes' colours in
    // order of their fill numbers (one style per distinct number).
    SCharacter* boxesShape(const std::vector<Box>& boxes)
    {
        std::vector<uint32_t> colours;
        for (const Box& b : boxes)
            if (b.fill > int32_t(colours.size()))
                colours.resize(size_t(b.fill), b.argb);
        int32_t fillBits = 1;
        while ((1 << fillBits) <= int32_t(colours.size()))
            ++fillBits;
        ShapeBits bits;
        bits.u8(uint8_t(colours.size()));
        for (uint32_t argb : colours)
            bits.u8(0).u8(argb >> 16 & 0xff).u8(argb >> 8 & 0xff).u8(argb & 0xff).u8(argb >> 24);
        bits.u8(0);
        bits.ub(4, fillBits).ub(4, 0);
        SRECT bounds{kSide * 20, 0, kSide * 20, 0};
        for (const Box& b : boxes) {
            const SRECT r{b.x * 20, (b.x + b.w) * 20, b.y * 20, (b.y + b.h) * 20};
            bounds = SRECT{std::min(bounds.xmin, r.xmin), std::max(bounds.xmax, r.xmax), std::min(bounds.ymin, r.ymin),
                           std::max(bounds.ymax, r.ymax)};
            // Fill 1 on the right of a clockwise outline.
            bits.ub(1, 0).ub(5, ShapeParser::kMoveTo | ShapeParser::kFill1).ub(5, 17).sb(17, r.xmin).sb(17, r.ymin);
            bits.ub(fillBits, uint32_t(b.fill));
            const int32_t w = r.xmax - r.xmin, h = r.ymax - r.ymin;
            for (auto [dx, dy] : {std::pair{w, 0}, {0, h}, {-w, 0}, {0, -h}})
                bits.ub(1, 1).ub(1, 1).ub(4, 15).ub(1, 1).sb(17, dx).sb(17, dy);
        }
        bits.endRecord().align();
        return record(SCharacter::kShape, 32, bounds, std::move(bits.bytes));
    }

    // One pass into the surface over a white background: the surface as
    // the update left it goes to updated, as the paint left it to pixels.
    void paintSurface()
    {
        root()->collectDirtyRegions(deviceMatrix(), 0);
        ASSERT_TRUE(surface->lock(nullptr));
        fillSurface(*surface, kUntouched);
        context.beginPaint(surface.get(), nullptr, factor);
        context.resetEdges();
        const SRECT whole{0, kSide, 0, kSide};
        context.setClipRects(&whole, 1);
        context.addBackground(0xffffff, false, nullptr, 0);
        RenderTransform transform = RenderTransform::identity(player);
        transform.matrix = deviceMatrix();
        root()->update(context, transform, nullptr, nullptr, false);
        updated = read();
        context.paintDirtyBits();
        context.resetEdges();
        context.releaseBackground();
        pixels = read();
        context.beginPaint(nullptr, nullptr, 0);
        surface->unlock(false);
    }
    std::vector<uint32_t> read() const { return readSurface(*surface); }
    uint32_t updatedAt(int32_t x, int32_t y) const { return updated[size_t(y) * kSide + x]; }
    uint32_t paintedAt(int32_t x, int32_t y) const { return pixels[size_t(y) * kSide + x]; }

    // count boxes of 4 × 4 pixels on a grid of 6-pixel steps, each its own
    // colour and fill.
    static std::vector<Box> grid(int32_t count)
    {
        std::vector<Box> boxes;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t argb = 0xff000000u | uint32_t(20 + i * 13) << 16 | uint32_t(200 - i * 11) << 8 | uint32_t(i * 7);
            boxes.push_back({2 + (i % 6) * 6, 2 + (i / 6) * 6, 4, 4, argb, i + 1});
        }
        return boxes;
    }

    std::unique_ptr<PlatformBitmap> surface;
    std::vector<uint32_t> updated;
    std::vector<uint32_t> pixels;
};

TEST_F(RectanglesDirectTest, SixteenOwnFillsAreFilledDirectlyAndSeventeenOrASharedFillAreNot)
{
    struct Case {
        const char* name;
        std::vector<Box> boxes;
        bool direct;
    };
    std::vector<Box> shared = grid(2);
    shared[1].fill = 1;
    shared[1].argb = shared[0].argb;
    const Case cases[] = {
        {"one rectangle", grid(1), true},
        {"sixteen, each its own fill", grid(16), true},
        {"seventeen", grid(17), false},
        {"two sharing one fill", shared, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SObject* shape = add(root(), boxesShape(c.boxes), 1);
        paintSurface();
        CairoScene reference;
        for (const Box& b : c.boxes)
            reference.rect(b.x, b.y, b.w, b.h, b.argb);
        for (const Box& b : c.boxes) {
            const int32_t cx = b.x + 1, cy = b.y + 1;
            if (c.direct)
                EXPECT_EQ(updatedAt(cx, cy), b.argb) << "filled during the update";
            else
                EXPECT_EQ(updatedAt(cx, cy), kUntouched) << "queued for the scan converter";
        }
        int32_t differing = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                differing += paintedAt(x, y) != reference.at(x, y);
        EXPECT_EQ(differing, 0) << "the finished picture is cairo's";
        // The next case's shape alone on the stage.
        root()->setFirstChild(nullptr);
        shape->setParent(nullptr);
    }
}

// Rectangles that overlap, touch or differ in height end in the picture the
// scan converter makes of them: the same boxes with one faint box apart
// are left to it, and every pixel but the faint box's must agree.
TEST_F(RectanglesDirectTest, OverlappingTouchingAndUnevenRectanglesEndAsTheScanConverterPaintsThem)
{
    struct Case {
        const char* name;
        std::vector<Box> boxes;
    };
    const Case cases[] = {
        {"staggered overlap", {{2, 2, 6, 6, 0xffff0000, 1}, {5, 5, 6, 6, 0xff00ff00, 2}}},
        {"one inside the other", {{2, 2, 12, 12, 0xffff0000, 1}, {5, 5, 3, 3, 0xff0000ff, 2}}},
        {"side by side, uneven heights", {{2, 2, 4, 10, 0xffff0000, 1}, {6, 5, 4, 3, 0xff00ff00, 2}}},
        {"stacked in the same columns", {{2, 2, 4, 4, 0xffff0000, 1}, {2, 6, 4, 4, 0xff0000ff, 2}}},
        {"crossing bars", {{2, 6, 14, 3, 0xffff0000, 1}, {7, 2, 3, 14, 0xff00ff00, 2}}},
    };
    const Box faint{kSide - 3, kSide - 3, 2, 2, 0x80808080, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Box> withFaint = c.boxes;
        withFaint.push_back(faint);
        SObject* queued = add(root(), boxesShape(withFaint), 1);
        paintSurface();
        ASSERT_EQ(updatedAt(c.boxes[0].x + 1, c.boxes[0].y + 1), kUntouched) << "the faint box leaves it queued";
        const std::vector<uint32_t> converted = pixels;
        root()->setFirstChild(nullptr);
        queued->setParent(nullptr);

        SObject* shape = add(root(), boxesShape(c.boxes), 1);
        paintSurface();
        EXPECT_NE(updatedAt(c.boxes[0].x, c.boxes[0].y), kUntouched) << "filled during the update";
        int32_t differing = 0;
        for (int32_t y = 0; y < kSide - 4; ++y)
            for (int32_t x = 0; x < kSide - 4; ++x)
                differing += paintedAt(x, y) != converted[size_t(y) * kSide + x];
        EXPECT_EQ(differing, 0);
        root()->setFirstChild(nullptr);
        shape->setParent(nullptr);
    }
}

TEST_F(RectanglesDirectTest, TranslucentColoursAndClipsOfOtherShapesAreLeftToTheScanConverter)
{
    std::vector<Box> faint = grid(3);
    faint[2].argb = 0x80ff0000;
    SObject* shape = add(root(), boxesShape(faint), 1);
    paintSurface();
    EXPECT_EQ(updatedAt(faint[0].x + 1, faint[0].y + 1), kUntouched) << "a translucent colour among them";
    root()->setFirstChild(nullptr);
    shape->setParent(nullptr);

    SObject* masked = add(root(), boxesShape(grid(3)), 1);
    // Two rectangles that overlap without one holding the other.
    SObject* mask = add(root(), boxesShape({{0, 0, 6, 6, 0xff0000ff, 1}, {0, 0, 3, 12, 0xff00ff00, 2}}), 2);
    masked->setMask(mask);
    paintSurface();
    EXPECT_EQ(updatedAt(3, 3), kUntouched) << "under a mask of two rectangles";
    EXPECT_EQ(paintedAt(3, 3), grid(1)[0].argb) << "drawn inside the mask all the same";
    EXPECT_EQ(paintedAt(9, 3), kWhite) << "and clipped by it";
}

int32_t largestChannelGap(uint32_t a, uint32_t b)
{
    int32_t most = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int32_t(a >> shift & 0xff) - int32_t(b >> shift & 0xff)));
    return most;
}

// A clip whose every colour is one rectangle cuts the fills, and what
// follows under it after the flush is still clipped: its edges are queued
// again.
TEST_F(RectanglesDirectTest, RectangularMasksAndClipLayersCutTheFills)
{
    struct Case {
        const char* name;
        bool clipLayer;
        // Pixels.
        SRECT clip;
    };
    const Case cases[] = {
        {"mask over the first column", false, SRECT{0, 6, 0, 40}},
        {"mask cutting boxes in half", false, SRECT{0, 10, 0, 4}},
        {"clip layer", true, SRECT{4, 20, 4, 20}},
    };
    const std::vector<Box> boxes = grid(8);
    const Box bar{0, 15, 40, 3, 0x80804020, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SRECT twips{c.clip.xmin * 20, c.clip.xmax * 20, c.clip.ymin * 20, c.clip.ymax * 20};
        SObject* clip = add(root(), rectShape(twips, 0xff0000ff), 1);
        SObject* shape = add(root(), boxesShape(boxes), 2);
        // A translucent shape after the fills, so that it is queued; under
        // the clip layer it is clipped too.
        SObject* after = add(root(), rectShape(SRECT{0, 800, 300, 360}, bar.argb), 3);
        if (c.clipLayer) {
            clip->setClipDepth(3);
        } else {
            shape->setMask(clip);
        }
        paintSurface();
        CairoScene reference;
        const std::vector<std::vector<double>> clips{
            {double(c.clip.xmin), double(c.clip.ymin), double(c.clip.xmax - c.clip.xmin), double(c.clip.ymax - c.clip.ymin)}};
        for (const Box& b : boxes) {
            reference.rect(b.x, b.y, b.w, b.h, b.argb, clips);
            const int32_t px = b.x + 1, py = b.y + 1;
            if (px >= c.clip.xmin && px < c.clip.xmax && py >= c.clip.ymin && py < c.clip.ymax)
                EXPECT_EQ(updatedAt(px, py), b.argb) << "filled during the update";
            else
                EXPECT_NE(updatedAt(px, py), b.argb) << "cut by the clip";
        }
        reference.rect(bar.x, bar.y, bar.w, bar.h, bar.argb, c.clipLayer ? clips : std::vector<std::vector<double>>{});
        int32_t differing = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                differing += largestChannelGap(paintedAt(x, y), reference.at(x, y)) > 1;
        EXPECT_EQ(differing, 0) << "the finished picture is cairo's";
        root()->setFirstChild(nullptr);
        for (SObject* node : {clip, shape, after})
            node->setParent(nullptr);
    }
}

} // namespace
} // namespace coreplayer::test
