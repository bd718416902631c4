/*
 * Checks how a DisplayList turns a frame, a view, scale and alignment flags and an antialias shift
 * into its stage matrix, and how the debugger's zoom alters that result. Most tests build a
 * request with stageRequest, hand it to computeStageMatrix and read the list's matrix, settings
 * and target, while StageTestView supplies the screen's state and records the calls that come
 * back. Settings stay in the list between calls, so several tests depend on the order of their
 * steps. Frame lengths count 20 to a pixel, and the matrix's scales and translations include the
 * factor F = 1 << shift. StageZoomTest adds a root movie and drives the matrix through the zoom
 * calls instead of through requests.
 */
#include <gtest/gtest.h>

#include "player/core/PlayerFixture.h"
#include "player/core/player/FrameTimerState.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {
namespace {

// Every surface is constructed with this one lock, which has static storage and so outlives them
// all.
TVgc::SpinLock g_stageTestLock;

class StageTestSurface : public PlatformBitmap {
public:
    StageTestSurface() : PlatformBitmap(g_stageTestLock, 1100, 400, kPlatformPremultiplied32, 0) {}
    bool isValid() const override { return true; }
};

// Half input, half recorder: a test sets renderer, fullScreen, backBuffer and content before a
// call, then reads from factors, redraws and overlayRefreshes what the list asked of the view.
class StageTestView : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return &surface; }
    GpuRenderer* gpuRenderer() override { return renderer; }
    bool isFullScreen() const override { return fullScreen; }
    SRECT backBufferRect() const override { return backBuffer; }
    SRECT contentRect() const override { return content; }
    void antialiasFactorChanged(int32_t factor) override { factors.push_back(factor); }
    // Only requests with now set are counted; a deferred one leaves no trace in redraws.
    void requestRedraw(bool now) override { redraws += now ? 1 : 0; }
    void refreshOverlay() override { ++overlayRefreshes; }

    StageTestSurface surface;
    GpuRenderer* renderer = nullptr;
    bool fullScreen = false;
    // Empty unless a test fills it, and the fit of the GPU view treats an empty buffer as a case
    // of its own.
    SRECT backBuffer;
    SRECT content;
    std::vector<int32_t> factors;
    int32_t redraws = 0;
    int32_t overlayRefreshes = 0;
};

// A 550 by 400 pixel movie.
constexpr SRECT kStageFrame{0, 11000, 0, 8000};

// Rectangles are written xmin, xmax, ymin, ymax. The shift is the base-2 logarithm of the factor,
// so 2 means F = 4. Fields not set here, such as rasterSettings and fullScreenSource, keep the
// defaults of StageMatrixRequest, and a test that needs them sets them on the returned value.
StageMatrixRequest stageRequest(const SRECT& view, uint32_t flags, int32_t shift = 0, const SRECT& frame = kStageFrame)
{
    StageMatrixRequest r;
    r.frame = frame;
    r.view = view;
    r.flags = flags;
    r.shift = shift;
    return r;
}

class StageMatrixTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // Version 10 gives the float form of the matrix; FixedFormForOlderPlayers lowers it for
        // the 16.16 form.
        movie.version = 10;
        list = hold(DisplayList::create(player));
        // The view is a member of the fixture, so it is still alive while TearDown runs.
        list->attachView(&view);
    }

    StageTestView view;
    DisplayList* list = nullptr;
};

TEST_F(StageMatrixTest, ScaleModesAndAlignmentInFloatForm)
{
    using S = StageSettings;
    struct Case {
        const char* name;
        SRECT view;
        uint32_t flags;
        int32_t shift;
        SRECT frame;
        float a, d;
        // Translations are in sub-pixels, that is, already multiplied by F. In the last row the
        // view's corner (50, 40) at F = 2 gives (-100, -80).
        int32_t tx, ty;
    };
    // At F = 1 the 1100 by 400 view allows 1100 / 11000 = 0.1 across and 400 / 8000 = 0.05 down.
    // showAll takes the smaller: the movie is 550 wide, 550 are left over, and centring puts half
    // of that, 275, on the left. noBorder takes the larger: the movie is 800 high, 400 too many,
    // so it starts at -200. In the 1101 by 800 view, 0.1 would leave a single unit uncovered, and
    // each axis gets its own scale instead of a one-unit bar.
    const Case cases[] = {
        {"showAll centred letterboxes", {0, 1100, 0, 400}, S::kShowAll, 0, kStageFrame, 0.05f, 0.05f, 275, 0},
        {"noBorder crops", {0, 1100, 0, 400}, S::kNoBorder, 0, kStageFrame, 0.1f, 0.1f, 0, -200},
        {"exactFit stretches", {0, 1100, 0, 400}, S::kExactFit, 0, kStageFrame, 0.1f, 0.05f, 0, 0},
        {"showAll within two units of the aspect stretches", {0, 1101, 0, 800}, S::kShowAll, 0, kStageFrame, 1101.0f / 11000.0f, 0.1f, 0, 0},
        {"noScale at F = 4 snaps to F", {0, 1100, 0, 400}, S::kNoScale | S::kAlignLeft | S::kAlignTop, 2, {210, 11210, 100, 8100}, 0.2f,
         0.2f, -44, -20},
        {"left beats right", {0, 1100, 0, 400}, S::kShowAll | S::kAlignLeft | S::kAlignRight, 0, kStageFrame, 0.05f, 0.05f, 0, 0},
        {"right alone", {0, 1100, 0, 400}, S::kShowAll | S::kAlignRight, 0, kStageFrame, 0.05f, 0.05f, 550, 0},
        {"top beats bottom", {0, 1100, 0, 400}, S::kNoBorder | S::kAlignTop | S::kAlignBottom, 0, kStageFrame, 0.1f, 0.1f, 0, 0},
        {"bottom alone", {0, 1100, 0, 400}, S::kNoBorder | S::kAlignBottom, 0, kStageFrame, 0.1f, 0.1f, 0, -400},
        {"an empty view shows the frame's size", {}, S::kShowAll, 1, kStageFrame, 0.1f, 0.1f, 0, 0},
        {"the full-screen source anchors at its corner", {50, 600, 40, 440}, S::kNoScale | S::kFullScreenSource, 1, kStageFrame, 0.1f,
         0.1f, -100, -80},
    };
    for (const Case& c : cases) {
        list->computeStageMatrix(stageRequest(c.view, c.flags, c.shift, c.frame));
        const MATRIX& m = list->stageMatrix();
        ASSERT_TRUE(m.isFloat()) << c.name;
        EXPECT_FLOAT_EQ(m.fa(), c.a) << c.name;
        EXPECT_FLOAT_EQ(m.fd(), c.d) << c.name;
        EXPECT_EQ(m.fb(), 0.0f) << c.name;
        EXPECT_EQ(m.tx, c.tx) << c.name;
        EXPECT_EQ(m.ty, c.ty) << c.name;
        // Snapping goes downwards: in the noScale row -210 * 0.2 = -42 becomes -44, not -40. The
        // remainder test holds for negative values too, since a multiple of F leaves 0 whatever
        // its sign.
        EXPECT_EQ(m.tx % (1 << c.shift), 0) << c.name;
        EXPECT_EQ(list->stageTarget()->antialiasFactor(), 1 << c.shift) << c.name;
    }
}

TEST_F(StageMatrixTest, TranslationIsAMultipleOfTheFactor)
{
    // The frame's origin moves so that the exact translation is rarely a multiple of 4. With xmin
    // = 7 the scale is 0.2, centring gives 1100, and 1100 - 1.4 = 1098.6 has to be snapped; ymin =
    // 3 asks for -0.6 in the other direction.
    for (int32_t xmin = 0; xmin < 40; xmin += 7) {
        list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kShowAll, 2, {xmin, 11000 + xmin, 3, 8003}));
        EXPECT_EQ(list->stageMatrix().tx & 3, 0) << xmin;
        EXPECT_EQ(list->stageMatrix().ty & 3, 0) << xmin;
    }
}

TEST_F(StageMatrixTest, FixedFormForOlderPlayers)
{
    // The list was created under version 10, so the form must be chosen when the matrix is
    // computed, not when the list is made.
    movie.version = 7;
    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kShowAll));
    MATRIX m = list->stageMatrix();
    EXPECT_EQ(m.form, MATRIX::kFixed);
    EXPECT_EQ(m.a, 3277) << "400 / 8000 in 16.16, the smaller scale";
    EXPECT_EQ(m.d, 3277);
    EXPECT_EQ(m.tx, 550 - 275);
    EXPECT_EQ(m.ty, 0);

    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kExactFit));
    // Fitted scales are rounded to the nearest 16.16 value: 1100 / 11000 * 65536 = 6553.6 gives
    // 6554, and 400 / 8000 * 65536 = 3276.8 gives 3277.
    EXPECT_EQ(list->stageMatrix().a, 6554);
    EXPECT_EQ(list->stageMatrix().d, 3277);

    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kNoScale | StageSettings::kAlignLeft | StageSettings::kAlignTop, 2));
    EXPECT_EQ(list->stageMatrix().a, (0x10000 << 2) / 20) << "F / 20 truncated";
    EXPECT_EQ(list->stageMatrix().d, (0x10000 << 2) / 20);
}

TEST_F(StageMatrixTest, FullScreenGpuViewFitsTheBackBufferWithLetterboxOffsets)
{
    // The fit needs GPU render mode as well as the view's state; the end of this test switches the
    // mode alone and the fit is gone.
    view.renderer = reinterpret_cast<GpuRenderer*>(&view);
    view.fullScreen = true;
    player->setRenderMode(CorePlayer::kRenderGpu);
    struct Case {
        const char* name;
        SRECT backBuffer;
        // The fit is the smaller ratio of back buffer to view, and the offsets are half of what is
        // left, in buffer pixels. For the 1100 by 1000 buffer, min(1100 / 550, 1000 / 400) = 2,
        // and (1000 - 400 * 2) / 2 = 100 goes above. The matrix counts sub-pixels, so at F = 2
        // that offset becomes ty = 200.
        float fit;
        int32_t offsetX, offsetY;
        int32_t tx, ty;
    };
    // A 550 by 400 view at F = 2: a = d = 0.1 before the fit.
    const Case cases[] = {
        {"taller buffer: bars above and below", {0, 1100, 0, 1000}, 2.0f, 0, 100, 0, 200},
        {"wider buffer: bars left and right", {0, 2000, 0, 800}, 2.0f, 450, 0, 900, 0},
        {"an empty buffer keeps the last fit", {}, 2.0f, 450, 0, 0, 0},
    };
    // The rows must run in this order: the empty buffer is expected to show the fit and offset
    // that the row before it left in the settings. Only the stored values survive, as the matrix
    // itself gets neither the scale nor the offset.
    for (const Case& c : cases) {
        view.backBuffer = c.backBuffer;
        list->computeStageMatrix(stageRequest({0, 550, 0, 400}, StageSettings::kShowAll, 1));
        const StageSettings& s = list->stageSettings();
        EXPECT_FLOAT_EQ(s.gpuFitScale, c.fit) << c.name;
        EXPECT_EQ(s.gpuFitOffsetX, c.offsetX) << c.name;
        EXPECT_EQ(s.gpuFitOffsetY, c.offsetY) << c.name;
        EXPECT_EQ(list->stageMatrix().tx, c.tx) << c.name;
        EXPECT_EQ(list->stageMatrix().ty, c.ty) << c.name;
    }
    EXPECT_FLOAT_EQ(list->stageMatrix().fa(), 0.1f) << "an empty buffer scales nothing";

    list->computeStageMatrix(stageRequest({}, StageSettings::kShowAll, 1, SRECT{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(list->stageSettings().gpuFitScale, 2.0f) << "a stage without area keeps the last fit";

    // A buffer with an area takes effect again at once, 0.1 * 2 = 0.2. The software mode after it
    // resets the stored fit to 1 and the offsets to 0, unlike an empty buffer, which leaves them
    // alone.
    view.backBuffer = SRECT{0, 1100, 0, 1000};
    list->computeStageMatrix(stageRequest({0, 550, 0, 400}, StageSettings::kShowAll, 1));
    EXPECT_FLOAT_EQ(list->stageMatrix().fa(), 0.2f);
    player->setRenderMode(CorePlayer::kRenderCpu);
    list->computeStageMatrix(stageRequest({0, 550, 0, 400}, StageSettings::kShowAll, 1));
    EXPECT_FLOAT_EQ(list->stageSettings().gpuFitScale, 1.0f) << "software drawing is never fitted";
    EXPECT_EQ(list->stageSettings().gpuFitOffsetY, 0);
    EXPECT_FLOAT_EQ(list->stageMatrix().fa(), 0.1f);
}

TEST_F(StageMatrixTest, TheSameInputsTwiceChangeAndRedrawNothing)
{
    const StageMatrixRequest r = stageRequest({0, 1100, 0, 400}, StageSettings::kShowAll, 2);
    list->computeStageMatrix(r);
    EXPECT_EQ(view.factors, std::vector<int32_t>{4});
    EXPECT_EQ(view.redraws, 1);
    EXPECT_EQ(view.overlayRefreshes, 1);
    EXPECT_TRUE(list->stageSettings().rasterSettingsChanged);
    ASSERT_GT(list->stageTarget()->dirtyRects().count(), 0);
    EXPECT_EQ(list->stageTarget()->clipRect().xmax, 1100 * 4) << "the clip follows the factor";
    EXPECT_TRUE(list->rootNode()->hasFlags(SObject::kChanged));

    // Clears each trace of the first call, so that anything found set afterwards can only come
    // from the second.
    list->stageTarget()->clearDirty();
    list->rootNode()->clearFlags(SObject::kChanged);
    list->stageSettings().rasterSettingsChanged = false;
    list->computeStageMatrix(r);
    EXPECT_EQ(list->stageTarget()->dirtyRects().count(), 0);
    EXPECT_EQ(view.redraws, 1);
    EXPECT_EQ(view.factors.size(), 1u);
    EXPECT_FALSE(list->rootNode()->hasFlags(SObject::kChanged));
    EXPECT_FALSE(list->stageSettings().rasterSettingsChanged);

    StageMatrixRequest settingsOnly = r;
    // The frame, view, flags and shift are the same as before, so the redraw can only be due to
    // this byte.
    settingsOnly.rasterSettings = 3;
    list->computeStageMatrix(settingsOnly);
    EXPECT_EQ(view.redraws, 2) << "a new raster settings byte alone redraws";
    EXPECT_EQ(view.factors.size(), 1u) << "without a new factor";
}

TEST_F(StageMatrixTest, LockedMatrixKeepsItsFactor)
{
    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kShowAll, 1));
    list->stageSettings().matrixLocked = true;
    // Unlocked, noBorder at F = 2 would give 0.1 * 2 = 0.2. The lock holds only while the factor
    // stays the same: the shift of 2 below recomputes with the new mode too, 0.1 * 4 = 0.4.
    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kNoBorder, 1));
    EXPECT_FLOAT_EQ(list->stageMatrix().fa(), 0.1f) << "unchanged: showAll at F = 2";
    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kNoBorder, 2));
    EXPECT_FLOAT_EQ(list->stageMatrix().fa(), 0.4f) << "a new factor goes through";
}

TEST_F(StageMatrixTest, QualityFlagsFollowTheFactorAndSettings)
{
    StageSettings& s = list->stageSettings();
    struct Case {
        int32_t shift;
        bool a, b;
        int32_t flags;
    };
    // Bit 0 is set when the factor is above 1 and qualityFlagA is clear; bit 2 follows
    // qualityFlagB whatever the factor. The rows share one list, so going from 1 to 0 and from 5
    // to 4 also shows that old bits are dropped.
    const Case cases[] = {{0, false, false, 0}, {2, false, false, 1}, {2, true, false, 0}, {2, false, true, 5}, {0, true, true, 4}};
    for (const Case& c : cases) {
        s.qualityFlagA = c.a;
        s.qualityFlagB = c.b;
        list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kShowAll, c.shift));
        EXPECT_EQ(s.qualityFlags, c.flags) << c.shift << c.a << c.b;
    }
}

TEST_F(StageMatrixTest, NoScaleTakesTheContentAndScreenScales)
{
    list->stageSettings().contentScale = 2.0f;
    list->stageSettings().screenScales[2] = 1.5f;
    // At F = 1 the unscaled mode gives 1 / 20 = 0.05, multiplied by the content scale 2 and the
    // screen scale 1.5 to 0.15.
    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kNoScale | StageSettings::kAlignLeft | StageSettings::kAlignTop));
    EXPECT_FLOAT_EQ(list->stageMatrix().fa(), 0.15f);

    view.fullScreen = true;
    StageMatrixRequest r = stageRequest({0, 1100, 0, 400}, StageSettings::kNoScale | StageSettings::kAlignLeft | StageSettings::kAlignTop);
    // This field is separate from the kFullScreenSource flag, which is not set here. The content
    // scale still applies: 0.05 * 2 = 0.1.
    r.fullScreenSource = true;
    list->computeStageMatrix(r);
    EXPECT_FLOAT_EQ(list->stageMatrix().fa(), 0.1f) << "full screen with a source rectangle ignores the screen scales";
}

TEST_F(StageMatrixTest, DeviceMatrixDividesByTheFactor)
{
    // At F = 4 the stage matrix holds 0.05 * 4 = 0.2 and tx = (4400 - 2200) / 2 = 1100; dividing
    // both by 4 gives the device's 0.05 and 275.
    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kShowAll, 2));
    MATRIX device;
    list->deviceMatrixFromStage(device);
    EXPECT_FLOAT_EQ(device.fa(), 0.05f);
    EXPECT_EQ(device.tx, 275);
    EXPECT_EQ(device.ty, 0);

    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kShowAll, 0));
    list->deviceMatrixFromStage(device);
    EXPECT_EQ(device.a, list->stageMatrix().a) << "F = 1: a copy";
}

TEST_F(StageMatrixTest, DeviceScaleIsPixelsPerStagePixel)
{
    // The noBorder scale is 0.1 device pixels per frame unit once F is divided out, and 20 units
    // make a stage pixel, hence 2.
    list->computeStageMatrix(stageRequest({0, 1100, 0, 400}, StageSettings::kNoBorder, 2));
    double scale[2];
    list->deviceScale(scale);
    EXPECT_NEAR(scale[0], 2.0, 1e-6);
    EXPECT_NEAR(scale[1], 2.0, 1e-6);
    list->stageTarget()->setOffscreenDraw(true);
    list->deviceScale(scale);
    EXPECT_EQ(scale[0], 1.0) << "an off-screen drawing is not scaled";
    EXPECT_EQ(scale[1], 1.0);
}


// The debugger's zoom over a 550 by 400 pixel movie shown whole in a view
// of the same size: a zoom rectangle replaces the frame as the matrix's
// source.
class StageZoomTest : public StageMatrixTest {
protected:
    // The base set-up comes first because it makes the list. The movie has to be loaded and
    // attached before applyViewResize, which computes the unzoomed matrix that whole keeps for
    // comparison.
    void SetUp() override
    {
        StageMatrixTest::SetUp();
        root = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("zoom.swfd", "movie version 10 size 550px 400px\nframe\n", ".").movie);
        root->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
        ASSERT_EQ(root->frameRect().xmax, kStageFrame.xmax);
        list->setRootMovie(root);
        view.content = SRECT{0, 550, 0, 400};
        list->applyViewResize(DisplayList::kResizeOnly);
        whole = list->stageMatrix().fa();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the list lets go of the movie before the base fixture takes the
        // player down.
        list->setRootMovie(nullptr);
        StageMatrixTest::TearDown();
    }
    // A reference into the list's settings, so each call sees the current rectangle. Empty means
    // that no zoom is in force.
    const SRECT& zoom() const { return list->stageSettings().zoomRect; }

    ScriptPlayer* root = nullptr;
    float whole = 0;
};

TEST_F(StageZoomTest, ZoomToShowsAtMostTwentyTimesAndStaysInsideTheFrame)
{
    const struct {
        const char* what;
        int32_t width, height;
        SPOINT centre;
        SRECT shown;
        float magnified;
    } cases[] = {
        {"smaller than the view's pixels: 20 times", 100, 100, {5500, 4000}, {5225, 5775, 3800, 4200}, 20},
        {"a quarter of the frame", 2750, 2000, {5500, 4000}, {4125, 6875, 3000, 5000}, 4},
        {"past the top left corner", 2750, 2000, {100, 100}, {0, 2750, 0, 2000}, 4},
        {"past the bottom right corner", 2750, 2000, {11000, 8000}, {8250, 11000, 6000, 8000}, 4},
    };
    // zoomTo takes an absolute rectangle, so no reset is needed between rows. The 100 by 100
    // request grows to a twentieth of the frame, 550 by 400, about its centre. A rectangle that
    // sticks out is moved, not cut: 2750 wide about x = 100 would start at -1275 and becomes 0 to
    // 2750.
    for (const auto& c : cases) {
        list->zoomTo(c.width, c.height, c.centre);
        EXPECT_EQ(zoom().xmin, c.shown.xmin) << c.what;
        EXPECT_EQ(zoom().xmax, c.shown.xmax) << c.what;
        EXPECT_EQ(zoom().ymin, c.shown.ymin) << c.what;
        EXPECT_EQ(zoom().ymax, c.shown.ymax) << c.what;
        // Dividing by the unzoomed scale cancels the antialias factor, leaving the magnification
        // alone.
        EXPECT_FLOAT_EQ(list->stageMatrix().fa() / whole, c.magnified) << c.what;
    }
}

TEST_F(StageZoomTest, ARectangleCoveringTheWholeFrameResetsTheZoom)
{
    list->zoomTo(2750, 2000, {5500, 4000});
    ASSERT_FALSE(zoom().isEmpty());
    // Exactly the frame's size already counts as no zoom, so the rectangle is emptied instead of
    // being stored as the full frame.
    list->zoomTo(11000, 8000, {5500, 4000});
    EXPECT_TRUE(zoom().isEmpty()) << "the whole frame";
    EXPECT_FLOAT_EQ(list->stageMatrix().fa(), whole);
    list->zoomTo(2750, 2000, {5500, 4000});
    list->zoomTo(40000, 40000, {0, 0});
    EXPECT_TRUE(zoom().isEmpty()) << "larger than the frame";

    // The debugger's zoom in halves what the view shows about its middle;
    // zooming out past the frame shows the whole frame.
    list->zoomBy(0x8000, nullptr);
    // The factor is 16.16 and multiplies the size shown, not the magnification: 0x8000 is a half,
    // so 11000 by 8000 becomes 5500 by 4000 about (5500, 4000).
    EXPECT_EQ(zoom().xmin, 2750);
    EXPECT_EQ(zoom().xmax, 8250);
    EXPECT_EQ(zoom().ymin, 2000);
    EXPECT_EQ(zoom().ymax, 6000);
    list->zoomBy(0x30000, nullptr);
    EXPECT_TRUE(zoom().isEmpty()) << "three times the half is more than the frame";
    const SPOINT corner{0, 0};
    // With a point given, the zoom centres there: 5500 wide about the left edge would run from
    // -2750 to 2750 and is moved to 0 to 5500.
    list->zoomBy(0x8000, &corner);
    EXPECT_EQ(zoom().xmin, 0) << "about the view's corner, kept inside";
    EXPECT_EQ(zoom().xmax, 5500);
    list->zoomReset();
    EXPECT_TRUE(zoom().isEmpty());
    EXPECT_FLOAT_EQ(list->stageMatrix().fa(), whole);
}

// The debugger's numbers come from outside: sizes, centres and factors at
// the ends of the 32-bit range still give a rectangle inside the frame.
TEST_F(StageZoomTest, RequestsAtTheEndsOfTheIntegerRangeStayInsideTheFrame)
{
    const struct {
        const char* what;
        int32_t width, height;
        SPOINT centre;
        SRECT shown; // empty: the whole frame
    } cases[] = {
        {"the largest size about the largest centre", INT32_MAX, INT32_MAX, {INT32_MAX, INT32_MAX}, {}},
        {"a small size about the smallest centre", 100, 100, {INT32_MIN, INT32_MIN}, {0, 550, 0, 400}},
        {"a small size about the largest centre", 100, 100, {INT32_MAX, INT32_MAX}, {10450, 11000, 7600, 8000}},
    };
    // The smallest centre less half the width, INT32_MIN - 275, does not fit in 32 bits, so the
    // edges need wider arithmetic or a centre limited beforehand. A wrapped value would land the
    // rectangle at the opposite corner.
    for (const auto& c : cases) {
        list->zoomTo(c.width, c.height, c.centre);
        EXPECT_EQ(zoom().isEmpty(), c.shown.isEmpty()) << c.what;
        // For a reset zoom only emptiness is specified; its corners are not compared.
        if (c.shown.isEmpty())
            continue;
        EXPECT_EQ(zoom().xmin, c.shown.xmin) << c.what;
        EXPECT_EQ(zoom().xmax, c.shown.xmax) << c.what;
        EXPECT_EQ(zoom().ymin, c.shown.ymin) << c.what;
        EXPECT_EQ(zoom().ymax, c.shown.ymax) << c.what;
    }
    list->zoomTo(2750, 2000, {5500, 4000});
    // The size shown is 2750 by 2000, and 2750 * INT32_MAX is far beyond 32 bits before the 16.16
    // shift; a wrapped product could look like a small size and zoom in instead.
    list->zoomBy(INT32_MAX, nullptr);
    EXPECT_TRUE(zoom().isEmpty()) << "the largest zoom out";
    list->zoomTo(2750, 2000, {5500, 4000});
    list->zoomBy(INT32_MIN, nullptr);
    EXPECT_FALSE(zoom().isEmpty()) << "a negative factor is the smallest size, 20 times";
}

TEST_F(StageZoomTest, ZoomingLeavesTheUnscaledModeShowAllEntersItAndAPausedPlayerIgnoresAll)
{
    StageSettings& settings = list->stageSettings();
    settings.stageFlags = StageSettings::kNoScale | StageSettings::kAlignTop;
    list->zoomTo(2750, 2000, {5500, 4000});
    // Only the scale mode changes; the alignment bits must survive both this switch and the one
    // back in zoomShowAll.
    EXPECT_EQ(settings.stageFlags, StageSettings::kShowAll | StageSettings::kAlignTop);
    EXPECT_FALSE(zoom().isEmpty());
    list->zoomShowAll();
    EXPECT_TRUE(zoom().isEmpty());
    EXPECT_EQ(settings.stageFlags, StageSettings::kNoScale | StageSettings::kAlignTop);

    player->frameTimer().paused = true;
    // Starts from showAll with no zoom, so each of the three calls would leave a visible change if
    // it got through: a rectangle from the first two, noScale from the last.
    settings.stageFlags = StageSettings::kShowAll;
    list->zoomTo(2750, 2000, {5500, 4000});
    list->zoomBy(0x8000, nullptr);
    list->zoomShowAll();
    EXPECT_TRUE(zoom().isEmpty());
    EXPECT_EQ(settings.stageFlags, StageSettings::kShowAll);
    player->frameTimer().paused = false;
}

} // namespace
} // namespace coreplayer
