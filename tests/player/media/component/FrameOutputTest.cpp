/*
 * Checks where prepareOutput() sends the frames of a component: into the display's bitmap, a
 * surface from the view, or a plane attached to a stage video entry. Each test sets the switches
 * of the doubles, calls prepareOutput() with a size and the accelerated and alpha choices, then
 * reads back the bitmap, the log and the recorded events. Further tests cover the handover of
 * planes between components, the conversion of rows and the reading of single pixels. A second
 * fixture at the end checks which component an embedded video's codec leads to.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ComponentDoubles.h"
#include "player/core/PlayerFixture.h"

namespace coreplayer {
namespace {

// A component held by the test, a display object of a video character and
// its view.
class FrameOutputTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // A new component has no holds. The one taken here is the test's own and keeps the
        // component alive when the bitmap takes another source.
        component = new TestComponent(player);
        component->addRef();
        display.viewOf = &view;
    }

    void TearDown() override
    {
        // The bitmap's hold goes first, so that the release below is the last one and the
        // component is destroyed while the player, the view and the log still exist.
        display.core.setPixelSource(nullptr);
        component->release();
        PlayerFixture::TearDown();
    }

    // Shown through a stage video.
    void useStageVideo()
    {
        display.stageVideo = true;
        view.entries.push_back(&entry);
    }

    // Has to be declared before the view, which binds a reference to it on construction and may
    // still use it until destroyed; members go in reverse order.
    OutputLog log;
    RecordingView view{log};
    RecordingEntry entry;
    RecordingDisplay display;
    TestComponent* component = nullptr;
};

// The first call gives the bitmap pixels to lose. The refused one asks for no surface and drops
// the bits, but the bitmap keeps its old width of 64 and its source.
TEST_F(FrameOutputTest, APictureBeyondTheLargestSideReleasesThePixels)
{
    component->prepareOutput(&display, 64, 48, false, false, bmArgb32);
    ASSERT_TRUE(display.core.hasBits());
    component->prepareOutput(&display, 32767, 10, true, false, bmArgb32);
    EXPECT_FALSE(display.core.hasBits());
    EXPECT_EQ(view.surfaceFlags.size(), 0u);
    EXPECT_EQ(display.core.width(), 64);
    EXPECT_EQ(display.core.pixelSource(), component);
}

TEST_F(FrameOutputTest, ASoftwareFrameGetsAClearedBitmapOfItsSize)
{
    component->prepareOutput(&display, 30, 20, false, false, bmArgb32);
    ASSERT_TRUE(display.core.hasBits());
    EXPECT_EQ(display.core.format(), bmArgb32);
    EXPECT_EQ(display.core.width(), 30);
    EXPECT_EQ(display.core.height(), 20);
    EXPECT_EQ(display.core.pixelSource(), component);
    EXPECT_EQ(display.invalidations, 1);
    // The pixels are only read between lockBits() and unlockBits(). The count covers whole rows of
    // rowBytes(), so any padding has to be zero as well.
    display.core.lockBits();
    const uint8_t* pixels = display.core.pixels();
    EXPECT_EQ(std::count(pixels, pixels + display.core.rowBytes() * 20, 0), display.core.rowBytes() * 20);
    display.core.unlockBits();
}

TEST_F(FrameOutputTest, AcceleratedFramesKeepTheirSurfaceWhileTheSizeStays)
{
    // A width of zero asks the view for nothing, so the surface created next is the first.
    component->prepareOutput(&display, 0, 48, true, false, bmArgb32);
    EXPECT_EQ(view.surfaceFlags.size(), 0u);
    EXPECT_EQ(component->currentPlatformSurface(), nullptr);

    component->prepareOutput(&display, 64, 48, true, false, bmArgb32);
    VideoSurface* first = component->currentPlatformSurface();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(view.surfaceFlags, std::vector<int32_t>{MediaComponent::kSurfaceFlags});
    EXPECT_EQ(display.core.format(), bmPlatform32);
    // The accelerated path without alpha leaves the bitmap with a platform format and no pixels in
    // memory.
    EXPECT_FALSE(display.core.hasBits());

    component->prepareOutput(&display, 64, 48, true, false, bmArgb32);
    EXPECT_EQ(component->currentPlatformSurface(), first);
    EXPECT_EQ(log.surfacesDeleted, 0);

    // A new size replaces the surface, so the pointer in first is dangling after this call and
    // must not be used again. The view has then been asked twice: for 64x48 and for 80x60.
    component->prepareOutput(&display, 80, 60, true, false, bmArgb32);
    EXPECT_EQ(log.surfacesDeleted, 1);
    ASSERT_NE(component->currentPlatformSurface(), nullptr);
    EXPECT_EQ(component->currentPlatformSurface()->width(), 80);
    EXPECT_EQ(view.surfaceFlags.size(), 2u);
}

TEST_F(FrameOutputTest, WithoutAnySurfaceTheFramesFallBackToTheBitmap)
{
    view.givesPlatformSurfaces = false;
    view.givesGpuSurfaces = false;
    component->prepareOutput(&display, 64, 48, true, true, bmArgb32);
    // The view notes refused requests too, so two entries mean that two surfaces were asked for,
    // both with the alpha flags, before the component gave up.
    EXPECT_EQ(view.surfaceFlags,
              (std::vector<int32_t>{MediaComponent::kSurfaceFlagsWithAlpha, MediaComponent::kSurfaceFlagsWithAlpha}));
    EXPECT_TRUE(component->surfacesFailed());
    EXPECT_TRUE(component->surfacesSuspended());
    // After the failure the getters give null, although a view is there to be asked.
    EXPECT_EQ(component->platformSurface(&display), nullptr);
    EXPECT_EQ(component->gpuSurface(&display), nullptr);
    // Alpha frames need pixels of their own.
    EXPECT_TRUE(display.core.hasBits());
    EXPECT_TRUE(display.core.hasAlpha());
}

TEST_F(FrameOutputTest, AVideoReportsItsRenderStateOncePerBitmap)
{
    // Three frames of one size share a bitmap, and so a single event.
    for (int frame = 0; frame < 3; ++frame)
        component->prepareOutput(&display, 40, 30, false, false, bmArgb32);
    ASSERT_EQ(display.events.size(), 1u);
    EXPECT_EQ(display.events[0].status, "software");
    // Content from elsewhere than the maker's hosts gets no codec information.
    EXPECT_FALSE(display.events[0].withCodecInfo);

    component->prepareOutput(&display, 50, 30, false, false, bmArgb32);
    EXPECT_EQ(display.events.size(), 2u);

    // Only video characters are reported.
    display.kind = SCharacter::kSprite;
    // The width changes once more, which would be reported for a video; the unchanged count is
    // therefore due to the character kind alone.
    component->prepareOutput(&display, 70, 30, false, false, bmArgb32);
    EXPECT_EQ(display.events.size(), 2u);
}

TEST_F(FrameOutputTest, AStageVideoWithoutAPlaneIsUnavailable)
{
    useStageVideo();
    view.givesPlanes = false;
    component->prepareOutput(&display, 64, 48, true, false, bmArgb32);
    ASSERT_EQ(entry.events.size(), 1u);
    EXPECT_EQ(entry.events[0].status, "unavailable");
    EXPECT_EQ(entry.events[0].colorSpace, "Unknown");
    EXPECT_TRUE(component->planeLost());
    // The plane stays lost: no second attempt, no second event.
    component->prepareOutput(&display, 64, 48, true, false, bmArgb32);
    EXPECT_EQ(entry.events.size(), 1u);
}

TEST_F(FrameOutputTest, AStageVideoPlaneFollowsTheVideo)
{
    // From here on prepareOutput() is expected to work on a plane: no surface is requested
    // although the frames are accelerated.
    useStageVideo();
    component->setColorMatrix(0, false);
    component->prepareOutput(&display, 64, 48, true, false, bmArgb32);
    VideoPlane* plane = component->currentPlane();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(entry.plane(), plane);
    EXPECT_EQ(plane->width(), 64);
    ASSERT_EQ(entry.events.size(), 1u);
    EXPECT_EQ(entry.events[0].status, "software");
    // The name follows the plane's own colorSpace(), which is 1 in the double, and not the index 0
    // that setColorMatrix() led to and the plane was given as its setup.
    EXPECT_EQ(entry.events[0].colorSpace, "BT.709");
    EXPECT_EQ(static_cast<RecordingPlane*>(plane)->setups, std::vector<int32_t>{0});
    EXPECT_EQ(view.surfaceFlags.size(), 0u);

    // A new size resizes the plane and reports again.
    component->prepareOutput(&display, 80, 48, true, false, bmArgb32);
    EXPECT_EQ(component->currentPlane(), plane);
    EXPECT_EQ(plane->width(), 80);
    EXPECT_EQ(entry.events.size(), 2u);

    component->releaseDisplay(&display);
    EXPECT_EQ(component->currentPlane(), nullptr);
    EXPECT_EQ(entry.plane(), nullptr);
    // The entry reads the width from the plane as it lets go, so a recorded 80 proves that the
    // plane was detached before it was deleted, and after its resize.
    EXPECT_EQ(entry.detachedWidths, std::vector<int32_t>{80});
    EXPECT_EQ(log.planesDeleted, 1);
    // A plane given back on release doesn't count as lost, unlike one that could not be created.
    EXPECT_FALSE(component->planeLost());
}

TEST_F(FrameOutputTest, ANewComponentTakesOverThePlane)
{
    useStageVideo();
    component->prepareOutput(&display, 64, 48, true, false, bmArgb32);
    VideoPlane* plane = component->currentPlane();
    ASSERT_NE(plane, nullptr);

    // The second component draws into the same display, so the plane has to change hands without
    // being deleted, and the bitmap has to change its source.
    auto* next = new TestComponent(player);
    next->addRef();
    next->prepareOutput(&display, 64, 48, true, false, bmArgb32);
    EXPECT_EQ(next->currentPlane(), plane);
    EXPECT_EQ(component->currentPlane(), nullptr);
    EXPECT_EQ(entry.plane(), plane);
    EXPECT_EQ(display.core.pixelSource(), next);
    EXPECT_EQ(log.planesDeleted, 0);
    // Only the test's hold is left on the old component, which shows that the bitmap has given up
    // its own.
    EXPECT_EQ(component->refCount(), 1);
    // The order matters: the bitmap still holds the new component after this release, so clearing
    // the pixel source ends the last hold, and the plane is deleted along with its owner.
    next->release();
    display.core.setPixelSource(nullptr);
    EXPECT_EQ(log.planesDeleted, 1);
}

TEST_F(FrameOutputTest, TheSamePlaneAttachedTwiceChangesNothing)
{
    useStageVideo();
    OutputLog planes;
    // This plane lives on the stack and belongs to the test. Taking it away from the component
    // must not delete it, which the separate log confirms at the end.
    RecordingPlane plane(planes);
    component->setVideoPlane(&display, &plane);
    EXPECT_EQ(component->attachedPlane(), &plane);
    EXPECT_EQ(view.redraws, 1);
    component->setVideoPlane(&display, &plane);
    EXPECT_EQ(view.redraws, 1);
    component->setVideoPlane(&display, nullptr);
    EXPECT_EQ(component->attachedPlane(), nullptr);
    EXPECT_EQ(planes.planesDeleted, 0);
}

TEST_F(FrameOutputTest, LargePicturesPreferTheAcceleratedPath)
{
    // The area has to exceed the limit, not just reach it: 110x100 and 11000x1 are both 11000
    // pixels and are turned down, 11001x1 is accepted. With a stage video even a single pixel
    // qualifies.
    view.stage = 100 * 100;
    // 110% of the stage: 11000 pixels.
    EXPECT_FALSE(component->preferAccelerated(110, 100, &display));
    EXPECT_TRUE(component->preferAccelerated(11001, 1, &display));
    EXPECT_FALSE(component->preferAccelerated(11000, 1, &display));
    useStageVideo();
    EXPECT_TRUE(component->preferAccelerated(1, 1, &display));
}

TEST_F(FrameOutputTest, RowsConvertedInBandsEqualOnePass)
{
    // An odd width leaves the last chroma column with one pixel instead of two, so the end of each
    // row is tested as well.
    const int32_t width = 21;
    const int32_t height = 14;
    PlaneFrame frame(width, height);
    const int32_t stride = width * 4;
    for (const int32_t sign : {1, -1}) {
        std::vector<uint8_t> whole(stride * height);
        std::vector<uint8_t> banded(stride * height);
        // Bottom-up storage starts at the picture's first row, the last in memory.
        uint8_t* wholeBase = sign > 0 ? whole.data() : whole.data() + stride * (height - 1);
        // With a stride of 84 bytes and 14 rows, the bottom-up base lies 84 * 13 = 1092 bytes into
        // the buffer. The negative stride then leads from there back to the start.
        uint8_t* bandedBase = sign > 0 ? banded.data() : banded.data() + stride * (height - 1);
        convertRows(wholeBase, sign * stride, width, frame, 0, height);
        // The bands differ in height, start on even rows, so that two rows sharing a chroma row
        // stay together, and cover rows 0 to 14 without gap or overlap.
        for (const auto& band : {std::pair{0, 4}, std::pair{4, 6}, std::pair{6, 12}, std::pair{12, 14}})
            convertRows(bandedBase, sign * stride, width, frame, band.first, band.second);
        EXPECT_EQ(whole, banded) << "stride sign " << sign;
        // Row 0 of the picture lies at the base in both orders.
        uint32_t first = 0;
        std::memcpy(&first, wholeBase, 4);
        EXPECT_EQ(first, frame.convertPixel(0, 0)) << "stride sign " << sign;
    }
}

TEST_F(FrameOutputTest, TheBitmapReadsTheSoftwareFrame)
{
    PlaneFrame frame(8, 6);
    uint32_t pixel = 0;
    // Without a software frame the read fails instead of giving a colour.
    EXPECT_FALSE(component->readPixel32(1, 1, pixel));
    component->frame = &frame;
    ASSERT_TRUE(component->readPixel32(3, 2, pixel));
    EXPECT_EQ(pixel, frame.convertPixel(3, 2));
    uint32_t row[4] = {};
    // Four pixels from x 2 to 5 of the bottom row; the loop checks that both the start column and
    // the row are honoured.
    ASSERT_TRUE(component->readRow32(2, 5, 4, row));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(row[x], frame.convertPixel(2 + x, 5));
    // The frame ends with this test body, while the component lives on until TearDown(), so the
    // pointer is taken back first.
    component->frame = nullptr;
}

} // namespace
} // namespace coreplayer

#include "player/media/component/EmbeddedVideo.h"

namespace coreplayer {
namespace {

class EmbeddedVideoTest : public PlayerFixture {};

TEST_F(EmbeddedVideoTest, TheCharactersCodecChoosesTheComponent)
{
    // A firstCodec of -1 stands for no component at all. Codecs 4 and 5 share a component that
    // lists 4 first, so asking for 5 also yields 4.
    const struct {
        int32_t codec;
        int32_t firstCodec;
    } cases[] = {{4, 4}, {5, 4}, {2, 2}, {3, 3}, {6, -1}, {0, -1}, {7, -1}};
    for (const auto& c : cases) {
        RecordingDisplay display;
        display.codec = c.codec;
        MediaComponent* component = createEmbeddedVideoComponent(display, player);
        if (c.firstCodec < 0) {
            EXPECT_EQ(component, nullptr) << c.codec;
            continue;
        }
        ASSERT_NE(component, nullptr) << c.codec;
        EXPECT_EQ(component->codecId(0), c.firstCodec) << c.codec;
        EXPECT_EQ(display.core.pixelSource(), component);
        // The bitmap is the only holder, as the test takes no reference. Clearing the pixel source
        // therefore destroys the component, and the pointer is not used after that.
        EXPECT_EQ(component->refCount(), 1);
        display.core.setPixelSource(nullptr);
    }
}

} // namespace
} // namespace coreplayer
