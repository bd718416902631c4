// A stream decoded to a hardware plane is placed on the plane from the
// render update: the plane hears of a new place only, gets both rectangles
// cut to a rectangular clip, and an active plane gets a transparent hole
// in the surface to show through.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "player/display/VideoPlayback.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "tests/player/display/RenderScene.h"

namespace coreplayer::test {
namespace {

constexpr uint32_t kUntouched = 0x12345678;

struct RecordingOverlay final : VideoOverlay {
    void place(const OverlayRect& destination, const OverlayRect& source) override
    {
        told.emplace_back(destination, source);
    }
    bool isActive() const override { return active; }

    bool active = true;
    std::vector<std::pair<OverlayRect, OverlayRect>> told;
};

class VideoOverlayTest : public RenderScene {
protected:
    void SetUp() override
    {
        RenderScene::SetUp();
        surface = HeapBitmapSurface::makeDrawable(kSide, kSide, 2, 0x100);
        ASSERT_NE(surface, nullptr);
        playback.overlay = &overlay;
        playback.decodingMode = VideoPlayback::kPlaneDecoding;
        playback.videoWidth = 100;
        playback.videoHeight = 100;
    }

    // A video of 20 x 20 pixels at (4, 4) pixels on the stage.
    SObject* addVideo()
    {
        SObject* video = add(root(), record(SCharacter::kVideo, 60, SRECT{80, 480, 80, 480}, {}), 2);
        video->setStreamData(&playback);
        return video;
    }

    // One update into the surface; what it left there goes to updated.
    void update()
    {
        root()->collectDirtyRegions(deviceMatrix(), 0);
        ASSERT_TRUE(surface->lock(nullptr));
        fillSurface(*surface, kUntouched);
        context.beginPaint(surface.get(), nullptr, factor);
        context.resetEdges();
        const SRECT whole{0, kSide, 0, kSide};
        context.setClipRects(&whole, 1);
        RenderTransform transform = RenderTransform::identity(player);
        transform.matrix = deviceMatrix();
        root()->update(context, transform, nullptr, nullptr, false);
        updated = readSurface(*surface);
        context.resetEdges();
        context.beginPaint(nullptr, nullptr, 0);
        surface->unlock(false);
    }
    uint32_t updatedAt(int32_t x, int32_t y) const { return updated[size_t(y) * kSide + x]; }

    RecordingOverlay overlay;
    VideoPlayback playback;
    std::unique_ptr<PlatformBitmap> surface;
    std::vector<uint32_t> updated;
};

TEST_F(VideoOverlayTest, ThePlaneIsToldOfANewPlaceOnlyAndGetsBothRectanglesCutToARectangularClip)
{
    const OverlayRect whole{4, 4, 20, 20};
    const OverlayRect picture{0, 0, 100, 100};
    struct Case {
        const char* name;
        // A mask over the video, in pixels; none when empty.
        SRECT mask;
        // Between the two updates.
        int32_t moveX;
        int32_t newVideoWidth;
        std::vector<std::pair<OverlayRect, OverlayRect>> told;
    };
    const Case cases[] = {
        {"unchanged destination, new source size", SRECT{}, 0, 50, {{whole, picture}}},
        {"a move", SRECT{}, 5, 100, {{whole, picture}, {OverlayRect{9, 4, 20, 20}, picture}}},
        // x 10..24, y 4..14 of 4..24: five video pixels a pixel.
        {"a rectangular mask", SRECT{10, 40, 0, 14}, 0, 100, {{OverlayRect{10, 4, 14, 10}, OverlayRect{30, 0, 70, 50}}}},
        // Outside the clip the uncut rectangles stand.
        {"a mask beside it", SRECT{30, 40, 0, 40}, 0, 100, {{whole, picture}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overlay.told.clear();
        playback.placed = false;
        playback.videoWidth = 100;
        SObject* video = addVideo();
        if (!c.mask.isEmpty()) {
            const SRECT twips{c.mask.xmin * 20, c.mask.xmax * 20, c.mask.ymin * 20, c.mask.ymax * 20};
            video->setMask(add(root(), rectShape(twips, 0xff0000ff), 3));
        }
        update();
        playback.videoWidth = c.newVideoWidth;
        MATRIX moved;
        MATRIX::setTranslation(c.moveX * 20, 0, moved, player);
        video->setMatrixField(moved);
        video->setDirty(SObject::kChanged);
        update();
        ASSERT_EQ(overlay.told.size(), c.told.size());
        for (size_t i = 0; i < c.told.size(); ++i) {
            EXPECT_EQ(overlay.told[i].first, c.told[i].first) << "destination " << i;
            EXPECT_EQ(overlay.told[i].second, c.told[i].second) << "source " << i;
        }
        root()->setFirstChild(nullptr);
        video->setParent(nullptr);
    }
}

TEST_F(VideoOverlayTest, AnActivePlaneWithoutAPendingPictureGetsATransparentHole)
{
    struct Case {
        const char* name;
        bool active;
        bool pending;
        bool hole;
    };
    const Case cases[] = {
        {"active", true, false, true},
        {"inactive", false, false, false},
        {"a picture pending", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overlay.active = c.active;
        playback.pendingFrame = c.pending;
        playback.placed = false;
        SObject* video = addVideo();
        update();
        EXPECT_EQ(updatedAt(10, 10), c.hole ? 0u : kUntouched);
        EXPECT_EQ(updatedAt(23, 23), c.hole ? 0u : kUntouched);
        EXPECT_EQ(updatedAt(24, 24), kUntouched) << "outside the video";
        EXPECT_EQ(updatedAt(3, 10), kUntouched) << "outside the video";
        root()->setFirstChild(nullptr);
        video->setParent(nullptr);
    }
}

} // namespace
} // namespace coreplayer::test
