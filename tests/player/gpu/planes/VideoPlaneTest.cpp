// The video plane base: where a plane lands in the window and which part of
// its frame it shows, when it hears of a change, its colour-space codes, and
// the ring of buffers decoders fill.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/planes/BufferedVideoPlane.h"
#include "player/gpu/planes/VideoPlaneOwner.h"

namespace coreplayer {
namespace {

// Exact comparison on purpose: the expected values below pin how fractions are rounded to whole
// pixels, so a tolerance would hide an edge that is off by one.
bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

::testing::AssertionResult rectIs(const SRECT& actual, const SRECT& expected)
{
    // Returning an AssertionResult instead of a bool lets EXPECT_TRUE print both rectangles on a
    // mismatch. The numbers print in the member order used by the brace lists in this file: xmin,
    // xmax, ymin, ymax.
    if (sameRect(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << actual.xmin << ", " << actual.xmax << ", " << actual.ymin << ", "
                                         << actual.ymax << "} is not {" << expected.xmin << ", " << expected.xmax
                                         << ", " << expected.ymin << ", " << expected.ymax << "}";
}

// A view of 1024 x 768 content pixels, in a window or full screen.
class FakeOwner : public VideoPlaneOwner {
public:
    void stagePlacement(SPOINT& origin, SRECT& visible) override
    {
        origin = reportedOrigin;
        visible = reportedVisible;
    }
    bool placementFullScreen() override { return fullScreen; }
    SRECT placementContentRect() override { return content; }
    SRECT placementStageRect() override { return stage; }
    bool placementDrawsInSoftware() override { return software; }

    // The origin and visible rectangle count in full screen; in a window the plane goes by the
    // content rectangle instead.
    SPOINT reportedOrigin{0, 0};
    SRECT reportedVisible{0, 1024, 0, 768};
    SRECT content{0, 1024, 0, 768};
    // Only the full-screen software test fills this in, since that is the one case where the
    // viewport is scaled from stage units.
    SRECT stage;
    bool fullScreen = false;
    bool software = false;
};

// The size members are public so that RecordingPlane::updateBuffer can resize a buffer in place
// and keep its address.
class SizedBuffer : public VideoPlaneBuffer {
public:
    SizedBuffer(int32_t width, int32_t height) : w(width), h(height) {}
    int32_t width() const override { return w; }
    int32_t height() const override { return h; }
    int32_t w;
    int32_t h;
};

// Records what the base tells it; its buffers are plain sized records.
class RecordingPlane : public BufferedVideoPlane {
public:
    // The flags stay fixed for the plane's life and are handed back through placementFlags. The
    // using line below lets placement tests give a frame size directly, with no buffer involved.
    explicit RecordingPlane(VideoPlaneOwner* owner, uint32_t flags = 0) : BufferedVideoPlane(owner), m_flags(flags)
    {
    }
    using IVideoPlane::setFrameSize;

    struct Applied {
        SRECT destination;
        SRECT source;
        bool visible;
    };
    // One entry for each call of applyPlacement, so the size of this list tells whether the base
    // reported a placement or held it back.
    std::vector<Applied> applied;
    std::vector<int32_t> created;
    std::vector<int32_t> updated;
    std::vector<int32_t> released;

protected:
    uint32_t placementFlags() override { return m_flags; }
    void applyPlacement(const SRECT& destination, const SRECT& source, bool visible) override
    {
        applied.push_back({destination, source, visible});
    }
    std::unique_ptr<VideoPlaneBuffer> createBuffer(int32_t index, int32_t width, int32_t height) override
    {
        created.push_back(index);
        return std::make_unique<SizedBuffer>(width, height);
    }
    void updateBuffer(int32_t index, int32_t width, int32_t height) override
    {
        updated.push_back(index);
        // The cast holds because createBuffer is the sole source of buffers here and makes nothing
        // but SizedBuffer. The slot must already be filled when this is called.
        auto* held = static_cast<SizedBuffer*>(slot(index).get());
        held->w = width;
        held->h = height;
    }
    // Only notes the index. The base empties the slot itself, as the null buffer(1) after
    // releaseIdleBuffers shows.
    void releaseBuffer(int32_t index) override { released.push_back(index); }

private:
    uint32_t m_flags;
};

struct Placed {
    bool visible;
    SRECT destination;
    SRECT source;
};

// Computes a placement without going through updatePlacement, so nothing is added to the plane's
// applied list. The rectangles start zeroed, and tests of an unseen plane look at the visible flag
// alone.
Placed place(IVideoPlane& plane, bool mapBothCorners = true)
{
    Placed out{false, {}, {0, 0, 0, 0}};
    out.visible = plane.computePlacement(out.destination, out.source, mapBothCorners);
    return out;
}

TEST(VideoPlanePlacementTest, ZoomAndPanChooseThePartOfTheFrameShown)
{
    struct Case {
        const char* name;
        double zoom;
        double panX;
        double panY;
        SRECT source;
    };
    // Zoom is held to 1 through 8 and pan to -1 through 1. At zoom 8 the part shown is 320 / 8 =
    // 40 wide around the centre 160, so 140 to 180. At zoom 2 it is 160 wide with 80 spare on
    // either side, and pan 1 moves it by all 80, giving 160 to 320.
    const Case cases[] = {
        {"zoom 1 shows the whole frame", 1, 0, 0, {0, 320, 0, 240}},
        {"zoom 0.5 acts as zoom 1", 0.5, 0, 0, {0, 320, 0, 240}},
        {"zoom 2 shows the middle half", 2, 0, 0, {80, 240, 60, 180}},
        {"zoom 8 shows an eighth", 8, 0, 0, {140, 180, 105, 135}},
        {"zoom 16 acts as zoom 8", 16, 0, 0, {140, 180, 105, 135}},
        {"pan 1 touches the right and bottom edges", 2, 1, 1, {160, 320, 120, 240}},
        {"pan 2 acts as pan 1", 2, 2, 2, {160, 320, 120, 240}},
        {"pan -1 touches the left and top edges", 2, -1, -1, {0, 160, 0, 120}},
        {"pan -3 acts as pan -1", 2, -3, -3, {0, 160, 0, 120}},
    };
    FakeOwner owner;
    for (const Case& c : cases) {
        // A fresh plane for each row keeps one row's zoom and pan from reaching the next.
        RecordingPlane plane(&owner);
        plane.setFrameSize(320, 240);
        plane.setViewport({0, 320, 0, 240});
        plane.setPanZoom(c.zoom, c.zoom, c.panX, c.panY);
        const Placed placed = place(plane);
        EXPECT_TRUE(placed.visible) << c.name;
        EXPECT_TRUE(rectIs(placed.source, c.source)) << c.name;
    }
}

TEST(VideoPlanePlacementTest, CropInsetsNarrowTheSourceBeforeTheZoom)
{
    FakeOwner owner;
    RecordingPlane plane(&owner);
    plane.setFrameSize(320, 240);
    // The insets go left, top, right, bottom: 320 - 30 = 290 and 240 - 40 = 200 are the far edges.
    plane.setCropInsets(10, 20, 30, 40);
    plane.setViewport({0, 320, 0, 240});
    EXPECT_TRUE(rectIs(place(plane).source, {10, 290, 20, 200}));
    // The zoom works around the centre of the cropped part, not of the frame. That part is 280 x
    // 180 centred on (150, 110), so half of it spans 150 - 70 = 80 to 220 and 110 - 45 = 65 to
    // 155.
    plane.setPanZoom(2, 2, 0, 0);
    EXPECT_TRUE(rectIs(place(plane).source, {80, 220, 65, 155}));
}

TEST(VideoPlanePlacementTest, FittingKeepsTheStageAspectCentred)
{
    struct Case {
        const char* name;
        SRECT into;
        int32_t width;
        int32_t height;
        SRECT fitted;
    };
    // For 480 x 320 the full width of 1024 needs 1024 * 320 / 480 = 682.67 rows. That leaves 42.67
    // above and below, and the edges 42.67 and 725.33 become 42 and 725. For 320 x 480 the height
    // limits: 768 * 320 / 480 = 512 columns with 256 on either side.
    const Case cases[] = {
        {"a wide stage spans the width, 42 pixels above", {0, 1024, 0, 768}, 480, 320, {0, 1024, 42, 725}},
        {"a tall stage spans the height", {0, 1024, 0, 768}, 320, 480, {256, 768, 0, 768}},
        {"the result is relative to the low corner", {100, 1124, 50, 818}, 480, 320, {0, 1024, 42, 725}},
        {"the same aspect fills the rectangle", {0, 1024, 0, 768}, 512, 384, {0, 1024, 0, 768}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(rectIs(IVideoPlane::fitStage(c.into, c.width, c.height), c.fitted)) << c.name;
}

TEST(VideoPlanePlacementTest, APlaneShowsNowhereWithoutContentOwnerSourceOrVisiblePart)
{
    struct Case {
        const char* name;
        SRECT viewport;
        bool noContent;
        bool noOwner;
        bool cropAll;
        bool visible;
    };
    // Touching is not overlapping: a viewport whose far edge is 0 shares no pixel with a visible
    // rectangle that starts at 0. The first row also shows that a new plane counts as having
    // content until told otherwise.
    const Case cases[] = {
        {"inside the window", {100, 420, 100, 340}, false, false, false, true},
        {"entirely right of the visible rectangle", {1025, 1300, 0, 240}, false, false, false, false},
        {"ending at the left edge", {-320, 0, 0, 240}, false, false, false, false},
        {"ending above the first row", {0, 320, -240, 0}, false, false, false, false},
        {"below the visible rectangle", {0, 320, 769, 1000}, false, false, false, false},
        {"without content", {0, 320, 0, 240}, true, false, false, false},
        {"without an owner", {0, 320, 0, 240}, false, true, false, false},
        {"with the whole frame cropped", {0, 320, 0, 240}, false, false, true, false},
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        // A null owner is a legal state: the plane must report itself unseen instead of asking for
        // a window.
        RecordingPlane plane(c.noOwner ? nullptr : &owner);
        plane.setFrameSize(320, 240);
        plane.setViewport(c.viewport);
        if (c.noContent)
            plane.setContentGeneration(IVideoPlane::kNoContent);
        // Insets of 160 on the left and right add up to the frame width of 320, so the source is
        // left with no columns.
        if (c.cropAll)
            plane.setCropInsets(160, 0, 160, 0);
        EXPECT_EQ(place(plane).visible, c.visible) << c.name;
    }
}

TEST(VideoPlanePlacementTest, ClippingCutsTheSourceByTheSameShare)
{
    FakeOwner owner;
    owner.content = {0, 200, 0, 100};
    // Clipping is opt-in. With the flag, destination and source shrink together so that the
    // picture keeps its scale; the second plane below, without it, keeps a destination reaching
    // past the window.
    RecordingPlane plane(&owner, IVideoPlane::kPlaceClip);
    plane.setFrameSize(320, 240);
    plane.setViewport({-100, 300, -60, 180});
    const Placed placed = place(plane);
    ASSERT_TRUE(placed.visible);
    EXPECT_TRUE(rectIs(placed.destination, {0, 200, 0, 100}));
    // 100 of 400 columns go on either side, 60 of 240 rows above and 80 below.
    EXPECT_TRUE(rectIs(placed.source, {80, 240, 60, 160}));

    RecordingPlane unclipped(&owner);
    unclipped.setFrameSize(320, 240);
    unclipped.setViewport({-100, 300, -60, 180});
    EXPECT_TRUE(rectIs(place(unclipped).destination, {-100, 300, -60, 180}));
}

TEST(VideoPlanePlacementTest, FlippingCountsRowsFromTheBottomOfTheVisibleRectangle)
{
    FakeOwner owner;
    RecordingPlane plane(&owner, IVideoPlane::kPlaceFlip);
    plane.setFrameSize(320, 240);
    plane.setViewport({0, 100, 10, 50});
    // The visible height is 768, so rows 10 to 50 become 768 - 50 = 718 to 768 - 10 = 758. The two
    // edges swap roles, which keeps ymin below ymax.
    EXPECT_TRUE(rectIs(place(plane).destination, {0, 100, 718, 758}));
}

TEST(VideoPlanePlacementTest, FullScreenMovesTheVisibleRectangleToTheOriginAndShiftsByTheWindowOrigin)
{
    FakeOwner owner;
    owner.fullScreen = true;
    owner.reportedOrigin = {50, 30};
    // The visible rectangle starts at (10, 20) inside a window at (50, 30). Moving it to the
    // origin takes its corner off the shift, so the viewport moves by 50 - 10 = 40 and 30 - 20 =
    // 10. As reported, it moves by the full 50 and 30.
    owner.reportedVisible = {10, 1034, 20, 788};
    RecordingPlane plane(&owner);
    plane.setFrameSize(320, 240);
    plane.setViewport({0, 320, 0, 240});
    Placed placed = place(plane);
    EXPECT_TRUE(rectIs(plane.visibleRect(), {0, 1024, 0, 768}));
    EXPECT_TRUE(rectIs(placed.destination, {40, 360, 10, 250}));

    // A plane that takes the placement as reported keeps both as they are.
    RecordingPlane asReported(&owner, IVideoPlane::kPlaceAsReported);
    asReported.setFrameSize(320, 240);
    asReported.setViewport({0, 320, 0, 240});
    placed = place(asReported);
    EXPECT_TRUE(rectIs(asReported.visibleRect(), {10, 1034, 20, 788}));
    EXPECT_TRUE(rectIs(placed.destination, {50, 370, 30, 270}));

    // In a window the client's content area is visible and nothing shifts.
    owner.fullScreen = false;
    // The same plane is placed again with no setter called on it, so the owner must be asked at
    // each placement and its answers not kept from the last one.
    placed = place(plane);
    EXPECT_TRUE(rectIs(plane.visibleRect(), owner.content));
    EXPECT_TRUE(rectIs(placed.destination, {0, 320, 0, 240}));
}

TEST(VideoPlanePlacementTest, AFullScreenSoftwareStageMapsTheViewportIntoTheFittedStage)
{
    struct Case {
        const char* name;
        bool software;
        uint32_t flags;
        bool mapBothCorners;
        SRECT destination;
    };
    // The 480 x 320 stage fits the window as {0, 1024, 42, 725}. The near corner (240, 160) maps
    // to 240 * 1024 / 480 = 512 and 42 + 160 * 683 / 320 = 383.5, cut to 383. With one corner
    // mapped, the far one is that point plus the unscaled stage size: 512 + 480 = 992 and 383 +
    // 320 = 703.
    const Case cases[] = {
        {"both corners mapped", true, 0, true, {512, 1024, 383, 725}},
        {"the far corner one stage size on", true, 0, false, {512, 992, 383, 703}},
        {"a plane in window pixels already", true, IVideoPlane::kPlaceUnmapped, true, {240, 480, 160, 320}},
        {"a stage the GPU draws", false, 0, true, {240, 480, 160, 320}},
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        owner.fullScreen = true;
        owner.software = c.software;
        owner.stage = {0, 480, 0, 320};
        RecordingPlane plane(&owner, c.flags);
        plane.setFrameSize(320, 240);
        plane.setViewport({240, 480, 160, 320});
        const Placed placed = place(plane, c.mapBothCorners);
        EXPECT_TRUE(placed.visible) << c.name;
        EXPECT_TRUE(rectIs(placed.destination, c.destination)) << c.name;
    }
}

TEST(VideoPlanePlacementTest, ThePlaneHearsOfAPlacementOnlyWhenItChangesOrIsForced)
{
    FakeOwner owner;
    RecordingPlane plane(&owner);
    plane.setFrameSize(320, 240);
    plane.setViewport({0, 320, 0, 240});
    // The first argument forces a report. A new plane reports its first placement without it.
    EXPECT_TRUE(plane.updatePlacement(false, true));
    ASSERT_EQ(plane.applied.size(), 1u);
    EXPECT_TRUE(plane.applied[0].visible);
    EXPECT_TRUE(rectIs(plane.applied[0].source, {0, 320, 0, 240}));
    EXPECT_TRUE(rectIs(plane.destination(), {0, 320, 0, 240}));

    plane.updatePlacement(false, true);
    EXPECT_EQ(plane.applied.size(), 1u) << "nothing changed";
    plane.updatePlacement(true, true);
    EXPECT_EQ(plane.applied.size(), 2u) << "forced";
    // The rectangles stay the same here; a changed generation alone is enough for a report, so
    // that the plane can act on new content in an unchanged place.
    plane.setContentGeneration(1);
    plane.updatePlacement(false, true);
    EXPECT_EQ(plane.applied.size(), 3u) << "new content";
    plane.setPanZoom(2, 2, 0, 0);
    plane.updatePlacement(false, true);
    EXPECT_EQ(plane.applied.size(), 4u) << "another source";
    // Going out of sight is reported too, once, with visible false. Without that call a derived
    // plane would go on showing its last picture.
    plane.setViewport({2000, 2320, 0, 240});
    EXPECT_FALSE(plane.updatePlacement(false, true));
    ASSERT_EQ(plane.applied.size(), 5u) << "out of sight";
    EXPECT_FALSE(plane.applied.back().visible);
    EXPECT_FALSE(plane.visible());
}

TEST(VideoPlaneColorTest, ColourSpaceCodesAndTypes)
{
    // The code is half the index, plus 16 when the index is odd: index 5 gives 2 + 16 = 18.
    const int32_t codes[] = {0, 16, 1, 17, 2, 18, 3, 19};
    for (int32_t index = 0; index < 8; ++index) {
        int32_t type = -1;
        EXPECT_TRUE(IVideoPlane::colorSpaceCode(index, &type)) << index;
        EXPECT_EQ(type, codes[index]) << index;
    }
    // A rejected index must leave the output alone, so callers keep the value they had.
    int32_t untouched = 99;
    EXPECT_FALSE(IVideoPlane::colorSpaceCode(8, &untouched));
    EXPECT_FALSE(IVideoPlane::colorSpaceCode(-1, &untouched));
    EXPECT_EQ(untouched, 99);

    struct Case {
        int32_t type;
        float blackLevel;
        int32_t id;
        bool fullRange;
    };
    // Types 0 to 3 are video range and 16 to 19 the same ids in full range, so 19 reads as id 3. A
    // type outside both groups gives id -1, while colorSpace still returns true and still reports
    // a range.
    const Case cases[] = {
        {0, 16, 0, false}, {3, 16, 3, false}, {16, 0, 0, true},  {19, 0, 3, true},
        {4, 16, -1, false}, {20, 0, -1, true}, {-1, 16, -1, false}, {32, 16, -1, false},
    };
    FakeOwner owner;
    RecordingPlane plane(&owner);
    const float matrix[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const Case& c : cases) {
        plane.setColorConversion(matrix, c.type, c.blackLevel);
        int32_t id = 99;
        // Both outputs start with values the row does not expect, so the checks fail if colorSpace
        // leaves either one unwritten.
        bool full = !c.fullRange;
        EXPECT_TRUE(plane.colorSpace(&id, &full));
        EXPECT_EQ(id, c.id) << c.type;
        EXPECT_EQ(full, c.fullRange) << c.type;
    }
    EXPECT_EQ(plane.colorCoefficients()[8], 9.0f);
    // A null matrix clears the coefficients; the 1 stored by the earlier rows must not survive.
    plane.setColorConversion(nullptr, 1, 16);
    EXPECT_EQ(plane.colorCoefficients()[0], 0.0f);
}

// A decoder's colour space gives the plane its id, the black level of its
// range and the chroma factors, stretched by 255 / 224 in video range.
TEST(VideoPlaneColorTest, AColourSpaceSetsTheBlackLevelAndTheChromaFactors)
{
    struct Case {
        int32_t id;
        bool fullRange;
        int32_t reportedId;
        float blackLevel;
        double cbToBlue;
        double crToRed;
    };
    // In video range the first row expects 1.772 * 255 / 224 = 2.0172 for blue, while full range
    // uses the factors unstretched. An unknown id such as 7 is reported as -1 but still gets the
    // factors of id 0, so the picture keeps usable colours.
    const Case cases[] = {
        {0, false, 0, 16, 1.772 * 255 / 224, 1.402 * 255 / 224},
        {1, false, 1, 16, 1.8556 * 255 / 224, 1.5748 * 255 / 224},
        {2, true, 2, 0, 1.826, 1.576},
        {3, true, 3, 0, 1.78, 1.4},
        {7, false, -1, 16, 1.772 * 255 / 224, 1.402 * 255 / 224},
    };
    FakeOwner owner;
    // One plane serves all rows, so each call has to replace everything the last one set. The
    // final row follows a full-range one and must bring the black level back from 0 to 16.
    RecordingPlane plane(&owner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        plane.setColorSpace(c.id, c.fullRange);
        int32_t id = 99;
        bool full = !c.fullRange;
        plane.colorSpace(&id, &full);
        EXPECT_EQ(id, c.reportedId);
        EXPECT_EQ(full, c.fullRange);
        EXPECT_EQ(plane.blackLevel(), c.blackLevel);
        EXPECT_NEAR(plane.colorCoefficients()[1], c.cbToBlue, 1e-5);
        EXPECT_NEAR(plane.colorCoefficients()[0], c.crToRed, 1e-5);
        EXPECT_EQ(plane.colorCoefficients()[4], 0.0f);
    }
}

TEST(VideoPlaneBufferTest, TheRingGrowsToTwentyFourAndTheNextRequestIsDropped)
{
    FakeOwner owner;
    RecordingPlane plane(&owner);
    EXPECT_EQ(plane.bufferCount(), 2);
    std::vector<VideoPlaneBuffer*> taken;
    // Buffers are taken and never marked idle, so each request past the first two has to add a
    // slot. None is made up front here; a slot is filled when it is first handed out.
    for (int32_t i = 0; i < BufferedVideoPlane::kMostBuffers; ++i) {
        VideoPlaneBuffer* buffer = plane.acquireBuffer(320, 240);
        ASSERT_NE(buffer, nullptr) << i;
        taken.push_back(buffer);
    }
    EXPECT_EQ(plane.bufferCount(), 24);
    // With all 24 busy the request yields null and the ring stays as it is. A decoder has to
    // expect this and drop the picture.
    EXPECT_EQ(plane.acquireBuffer(320, 240), nullptr);
    EXPECT_EQ(plane.bufferCount(), 24);

    // An idle buffer is taken again, made fit for the new size.
    plane.markIdle(taken[5]);
    VideoPlaneBuffer* again = plane.acquireBuffer(640, 480);
    // The pointer is the one handed out earlier, so neither the growth of the ring nor the resize
    // moves a buffer. The single entry in updated shows that size changes go through updateBuffer,
    // not through a new createBuffer.
    EXPECT_EQ(again, taken[5]);
    EXPECT_EQ(again->width(), 640);
    EXPECT_EQ(plane.updated, std::vector<int32_t>{5});
}

TEST(VideoPlaneBufferTest, RequestsWalkOnFromTheCurrentBuffer)
{
    FakeOwner owner;
    RecordingPlane plane(&owner);
    plane.resizeBuffers(320, 240);
    EXPECT_EQ(plane.created, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(plane.frameWidth(), 320);
    // No buffer is current until one is selected, and the walk then starts at slot 0.
    EXPECT_EQ(plane.currentIndex(), -1);
    EXPECT_EQ(plane.buffer(BufferedVideoPlane::kNextBuffer), plane.buffer(0));

    VideoPlaneBuffer* first = plane.acquireBuffer(320, 240);
    EXPECT_EQ(first, plane.buffer(0));
    ASSERT_TRUE(plane.selectBuffer(first));
    EXPECT_EQ(plane.currentIndex(), 0);
    EXPECT_EQ(plane.buffer(BufferedVideoPlane::kNextBuffer), plane.buffer(1));
    // Buffer 0 is idle again, yet the next request gets buffer 1, because the search starts after
    // the current buffer. This puts off refilling the picture that was just shown.
    plane.markIdle(first);
    EXPECT_EQ(plane.acquireBuffer(320, 240), plane.buffer(1));
    ASSERT_TRUE(plane.selectBuffer(plane.buffer(1)));
    EXPECT_EQ(plane.buffer(BufferedVideoPlane::kNextBuffer), plane.buffer(0)) << "wraps to the first";
    EXPECT_EQ(plane.acquireBuffer(320, 240), plane.buffer(0));
    // The ring still has two slots, so 2 and -2 lie outside it and give null.
    EXPECT_EQ(plane.buffer(2), nullptr);
    EXPECT_EQ(plane.buffer(-2), nullptr);

    // A buffer is recognised by being in the ring, not by its size: this one has the right size
    // and is still refused.
    SizedBuffer foreign(320, 240);
    EXPECT_FALSE(plane.selectBuffer(&foreign));
}

TEST(VideoPlaneBufferTest, ABufferOfAnotherSizeRePlacesThePlaneWhenShown)
{
    FakeOwner owner;
    RecordingPlane plane(&owner);
    plane.setContentGeneration(IVideoPlane::kNoContent);
    plane.setViewport({0, 320, 0, 240});
    plane.resizeBuffers(320, 240);
    // Slot 0 was made at 320 x 240 and is resized to 160 x 120 for this request. The plane's own
    // frame size follows only when the buffer is selected.
    VideoPlaneBuffer* buffer = plane.acquireBuffer(160, 120);
    ASSERT_TRUE(plane.selectBuffer(buffer));
    EXPECT_EQ(plane.contentGeneration(), 0) << "the plane has content";
    EXPECT_EQ(plane.frameWidth(), 160);
    ASSERT_EQ(plane.applied.size(), 1u);
    EXPECT_TRUE(rectIs(plane.applied[0].source, {0, 160, 0, 120}));
    plane.markIdle(buffer);
    // With slot 0 current this request takes slot 1, which is resized to 160 x 120 as well. The
    // frame size then matches the one already placed, so selecting it reports nothing.
    ASSERT_TRUE(plane.selectBuffer(plane.acquireBuffer(160, 120)));
    EXPECT_EQ(plane.applied.size(), 1u) << "the same size";
}

TEST(VideoPlaneBufferTest, ReleasingIdleBuffersKeepsTheBusyOnes)
{
    FakeOwner owner;
    RecordingPlane plane(&owner);
    plane.resizeBuffers(320, 240);
    // Taking slot 0 is what protects it: an acquired buffer is busy even though it was never
    // selected.
    VideoPlaneBuffer* busy = plane.acquireBuffer(320, 240);
    plane.releaseIdleBuffers();
    EXPECT_EQ(plane.released, std::vector<int32_t>{1});
    EXPECT_EQ(plane.buffer(0), busy);
    EXPECT_EQ(plane.buffer(1), nullptr);
    EXPECT_EQ(plane.acquireBuffer(320, 240), plane.buffer(1)) << "made again";
    // Slot 1 appears twice because its released buffer was replaced by a new one. Slot 0 was
    // skipped as busy, and no third slot was needed.
    EXPECT_EQ(plane.created, (std::vector<int32_t>{0, 1, 1}));
}

} // namespace
} // namespace coreplayer
