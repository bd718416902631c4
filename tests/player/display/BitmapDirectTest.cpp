// Bitmaps shown one bitmap pixel per device pixel on whole pixels are
// copied straight into the pass's surface during the update, before the
// queued edges are painted; anything else goes through the scan converter.
// What the surface holds between the update and the paint tells the two
// apart, and the finished picture must be the same either way.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "tests/player/display/RenderScene.h"

namespace coreplayer::test {
namespace {

constexpr int32_t kBitmapWidth = 8;
constexpr int32_t kBitmapHeight = 6;
constexpr uint32_t kUntouched = 0x12345678;

uint32_t texel(int32_t x, int32_t y)
{
    return 0xff000000u | uint32_t(x * 30) << 16 | uint32_t(y * 40) << 8 | 0x80;
}

class BitmapDirectTest : public RenderScene {
protected:
    void SetUp() override
    {
        RenderScene::SetUp();
        surface = HeapBitmapSurface::makeDrawable(kSide, kSide, 2, 0x100);
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(core.createBits(bmArgb32, kBitmapWidth, kBitmapHeight, nullptr, false, true));
        core.lockBits();
        for (int32_t y = 0; y < kBitmapHeight; ++y)
            for (int32_t x = 0; x < kBitmapWidth; ++x) {
                const uint32_t word = texel(x, y);
                std::memcpy(core.pixels() + int64_t(y) * core.rowBytes() + 4 * x, &word, 4);
            }
        core.unlockBits();
        bitmap = record(SCharacter::kBitmap, 20, SRECT{0, kBitmapWidth * 20, 0, kBitmapHeight * 20}, {});
        bitmap->bitmapCore = &core;
    }
    void TearDown() override
    {
        bitmap->bitmapCore = nullptr;
        RenderScene::TearDown();
    }

    // A wrapper of the bitmap placed at (tx, ty) twips, scaled.
    SObject* placeBitmap(int32_t tx, int32_t ty, float scale = 1, uint8_t snapping = 0)
    {
        SCharacter* wrapper = record(SCharacter::kBitmapWrapper, 255, bitmap->bounds, {});
        wrapper->wrappedBitmap = bitmap;
        wrapper->holder.pixelSnapping = snapping;
        SObject* node = add(root(), wrapper, ++depth, tx, ty);
        if (scale != 1) {
            MATRIX m;
            MATRIX::setScaleFloat(m, scale, scale);
            m.tx = tx;
            m.ty = ty;
            node->setMatrixField(m);
        }
        return node;
    }

    // One pass into the surface over a white background; the surface as the
    // update left it goes to updated, as the paint left it to pixels.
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
        queuedAfterUpdate = context.hasEdges();
        updated = read();
        context.paintDirtyBits();
        context.resetEdges();
        context.releaseBackground();
        pixels = read();
        surface->unlock(false);
    }
    std::vector<uint32_t> read() const { return readSurface(*surface); }
    // Whether the picture holds the bitmap with its corner at pixel (x, y).
    static bool showsBitmapAt(const std::vector<uint32_t>& picture, int32_t x0, int32_t y0)
    {
        for (int32_t y = 0; y < kBitmapHeight; ++y)
            for (int32_t x = 0; x < kBitmapWidth; ++x)
                if (picture[size_t(y0 + y) * kSide + x0 + x] != texel(x, y))
                    return false;
        return true;
    }

    std::unique_ptr<PlatformBitmap> surface;
    SBitmapCore core;
    SCharacter* bitmap = nullptr;
    int32_t depth = 0;
    std::vector<uint32_t> updated;
    bool queuedAfterUpdate = false;
};

TEST_F(BitmapDirectTest, OneToOneOnWholePixelsIsCopiedElseScanConverted)
{
    struct Case {
        const char* name;
        int32_t tx, ty;
        float scale;
        uint8_t snapping;
        bool copied;
        int32_t atX, atY;
    };
    // Twips at factor 4: 5 twips are one device unit, 20 a pixel.
    const Case cases[] = {
        {"whole pixels", 100, 60, 1, SCharacter::BitmapHolderParts::kSnapNever, true, 5, 3},
        // One to one within 10/65536 of a device unit per twip: 1.0001 is
        // still one to one at factor 4, 1.001 no longer.
        {"scaled within the tolerance", 100, 60, 1.0001f, SCharacter::BitmapHolderParts::kSnapNever, true, 5, 3},
        {"scaled a little", 100, 60, 1.001f, SCharacter::BitmapHolderParts::kSnapNever, false, 5, 3},
        {"a quarter pixel off", 105, 60, 1, SCharacter::BitmapHolderParts::kSnapNever, false, 0, 0},
        // Snapped: 6 device units become 8, 5 become 4.
        {"snapped up", 30, 0, 1, SCharacter::BitmapHolderParts::kSnapAlways, true, 2, 0},
        {"snapped down", 25, 0, 1, SCharacter::BitmapHolderParts::kSnapAlways, true, 1, 0},
        {"snapped when one to one", 30, 0, 1, SCharacter::BitmapHolderParts::kSnapAuto, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SObject* node = placeBitmap(c.tx, c.ty, c.scale, c.snapping);
        paintSurface();
        if (c.copied) {
            EXPECT_TRUE(showsBitmapAt(updated, c.atX, c.atY)) << "copied during the update";
            EXPECT_TRUE(showsBitmapAt(pixels, c.atX, c.atY));
        } else {
            EXPECT_EQ(updated[size_t(c.ty / 20 + 2) * kSide + c.tx / 20 + 2], kUntouched);
            EXPECT_TRUE(queuedAfterUpdate);
            EXPECT_NE(pixels[size_t(c.ty / 20 + 2) * kSide + c.tx / 20 + 2], kWhite) << "scan converted";
        }
        node->destroy();
        root()->setFirstChild(nullptr);
    }
}

TEST_F(BitmapDirectTest, WhatIsQueuedBelowIsPaintedFirstOrDiscardedUnderAnOpaqueCover)
{
    // A red square below the bitmap, partly outside it.
    add(root(), rectShape(SRECT{0, 400, 0, 400}, 0xffff0000), ++depth);
    placeBitmap(100, 100);
    paintSurface();
    // Painted before the copy, so the copy lies above it.
    EXPECT_EQ(updated[size_t(1) * kSide + 1], 0xffff0000u);
    EXPECT_TRUE(showsBitmapAt(updated, 5, 5));
    EXPECT_TRUE(showsBitmapAt(pixels, 5, 5));
    EXPECT_EQ(pixels[size_t(1) * kSide + 1], 0xffff0000u);

    // A bitmap over the whole pass hides everything queued: nothing is left
    // to paint, and what follows blends with the copy.
    SObject* cover = placeBitmap(0, 0, 1);
    SCharacter* big = record(SCharacter::kBitmap, 20, SRECT{0, kSide * 20, 0, kSide * 20}, {});
    SBitmapCore whole;
    ASSERT_TRUE(whole.createBits(bmArgb32, kSide, kSide, nullptr, false, true));
    whole.lockBits();
    for (int32_t i = 0; i < kSide * kSide; ++i)
        std::memcpy(whole.pixels() + int64_t(i / kSide) * whole.rowBytes() + 4 * (i % kSide), &kWhite, 4);
    whole.unlockBits();
    big->bitmapCore = &whole;
    const_cast<SCharacter*>(cover->character())->wrappedBitmap = big;
    cover->setDirty(SObject::kChanged);
    paintSurface();
    EXPECT_FALSE(queuedAfterUpdate);
    EXPECT_EQ(pixels[size_t(1) * kSide + 1], kWhite);
    big->bitmapCore = nullptr;
}

TEST_F(BitmapDirectTest, MasksClipsAndColourTransformsAreNeverCopied)
{
    SObject* masked = placeBitmap(100, 100);
    SObject* mask = add(root(), rectShape(SRECT{0, 200, 0, 200}, 0xff00ff00), ++depth);
    masked->setMask(mask);
    paintSurface();
    EXPECT_EQ(updated[size_t(6) * kSide + 6], kUntouched);
    EXPECT_EQ(pixels[size_t(6) * kSide + 6], texel(1, 1)) << "inside the mask";
    EXPECT_EQ(pixels[size_t(10) * kSide + 10], kWhite) << "outside it";
    masked->setMask(nullptr);

    ColorTransform redder;
    redder.flags = 1;
    redder.red.multiplier = 128;
    masked->setColorTransform(redder);
    masked->setDirty(SObject::kChanged);
    // The former mask, a plain rectangle now, would be filled directly,
    // painting what lies queued below it first: it leaves the stage.
    masked->setNextSibling(nullptr);
    mask->setParent(nullptr);
    paintSurface();
    EXPECT_EQ(updated[size_t(6) * kSide + 6], kUntouched);
}

} // namespace
} // namespace coreplayer::test
