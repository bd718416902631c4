/*
 * Drives a CTStageView over a headless window whose pixels, locks and presented frames can be read
 * back. Without an OpenGL ES context the view hands out a surface over the window's own memory;
 * with one, the display list draws into the context's screen bitmap and the window receives it as
 * a presented frame. In both cases a window resize has to be followed by windowResized before
 * drawing goes on.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include "host/ime/SoftKeyboardController.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTStageView.h"
#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "vm/gc/SpinLock.h"

namespace vyr {
namespace {

using coreplayer::DisplayList;
using coreplayer::SRECT;
using coreplayer::StageMatrixRequest;
using coreplayer::StageSettings;

// Passed to each view made here; at file scope it outlives them all.
TVgc::SpinLock g_stageViewLock;

// The edges are listed as xmin, xmax, ymin, ymax, so SRECT{0, 64, 0, 32} is 64 wide and 32 high.
bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

class CTStageViewTest : public coreplayer::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 10;
        // Sized before a test makes its view, whose first surface has the window's width.
        window.resize(64, 32);
    }

    host::HeadlessView window;
};

TEST_F(CTStageViewTest, SurfaceLocksTheWindowsMemory)
{
    CTStageView view(window, g_stageViewLock);
    ASSERT_EQ(view.displayContext(), nullptr) << "without an OpenGL ES context";
    coreplayer::PlatformBitmap* surface = view.platformBitmap();
    EXPECT_EQ(surface, view.windowSurface());
    EXPECT_TRUE(surface->isValid()) << "valid while unlocked";
    EXPECT_EQ(surface->width(), 64);
    EXPECT_TRUE(sameRect(view.contentRect(), SRECT{0, 64, 0, 32}));

    // Covers x from 8 to 16 and y from 4 to 12, so the context is 8 pixels wide and its origin is
    // window pixel (8, 4).
    const SRECT area{8, 16, 4, 12};
    ASSERT_TRUE(surface->lock(&area));
    EXPECT_TRUE(window.surfaceLocked());
    host::BitmapDrawingContext* context = view.windowSurface()->cgContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->width(), 8) << "the context covers the locked rectangle";
    cairo_set_source_rgba(context->cairo(), 1, 0, 0, 1);
    cairo_rectangle(context->cairo(), 0, 0, 1, 1);
    cairo_fill(context->cairo());
    // Cairo may hold drawing back; flushing puts it in memory before the pixels are touched
    // directly below.
    cairo_surface_flush(cairo_get_target(context->cairo()));
    ASSERT_TRUE(surface->lock(nullptr)) << "nested";
    uint8_t* bits = surface->getBits();
    // The nested lock covers the whole surface, so its bits start at the window's origin: row 5,
    // word 9 is pixel (9, 5), not an offset from the outer rectangle.
    reinterpret_cast<uint32_t*>(bits + 5 * surface->getRowBytes())[9] = 0xff00ff00;
    surface->unlock();
    EXPECT_TRUE(window.surfaceLocked()) << "the outer lock still holds it";
    surface->unlock();
    EXPECT_FALSE(window.surfaceLocked());
    EXPECT_EQ(window.pixel(9, 5), 0xff00ff00u);
    EXPECT_EQ(window.pixel(8, 4), 0xffff0000u) << "device drawing lands at the rectangle's corner";
    EXPECT_EQ(surface->getBits(), nullptr);

    int32_t rowBytes = 0;
    // Locks the window directly, past the surface, to stand for another user of its memory.
    ASSERT_NE(window.lockSurface(rowBytes), nullptr);
    EXPECT_FALSE(surface->lock(nullptr)) << "the window is locked elsewhere";
    window.unlockSurface();
    // The surface still describes rows of 64 pixels, so it refuses to lock until windowResized
    // replaces it.
    window.resize(32, 32);
    EXPECT_FALSE(surface->lock(nullptr)) << "rows of another length";
    ASSERT_TRUE(view.windowResized());
    EXPECT_EQ(view.platformBitmap()->width(), 32) << "a new surface of the window's size";
    ASSERT_TRUE(view.platformBitmap()->lock(nullptr));
    view.platformBitmap()->unlock();
}

TEST_F(CTStageViewTest, PaintsTheScreenBitmapAndShowsItThroughGl)
{
    std::shared_ptr<host::EaglContext> gl = CTStageView::shellContext();
    if (!gl)
        GTEST_SKIP() << "EGL cannot make an OpenGL ES 1 context";
    CTStageView view(window, g_stageViewLock, gl);
    ASSERT_NE(view.displayContext(), nullptr);
    EXPECT_EQ(view.windowSurface(), nullptr);
    EXPECT_EQ(view.platformBitmap(), view.displayContext()->screenBitmap());
    DisplayList* list = hold(DisplayList::create(player));
    list->attachView(&view);
    list->setBackgroundColor(0x336699, DisplayList::kAnyPriority);

    // Each step paints the stage in a colour, after the window changed size
    // or not; the window shows all of it, from the GL frame.
    struct Step {
        int32_t width, height;
        uint32_t colour;
    };
    // The first step keeps the fixture's size; the second makes the window narrower but taller, so
    // a stale width or height would show.
    for (const Step& step : {Step{64, 32, 0x336699}, Step{24, 40, 0x993366}}) {
        SCOPED_TRACE(step.width);
        if (step.width != window.width()) {
            ASSERT_TRUE(window.resize(step.width, step.height));
            ASSERT_TRUE(view.windowResized());
            // The view now draws at another size, so the list is attached again and everything is
            // marked for painting.
            list->attachView(&view);
            list->invalidateAll();
        }
        EXPECT_TRUE(sameRect(view.contentRect(), SRECT{0, step.width, 0, step.height}));
        list->setBackgroundColor(int32_t(step.colour), DisplayList::kAnyPriority);
        // The list of presented frames keeps growing, so one render is measured as one more entry.
        const size_t presentedBefore = window.presented().size();
        list->renderFrame();
        ASSERT_EQ(window.presented().size(), presentedBefore + 1);
        EXPECT_EQ(window.presented().back().width, step.width) << "the whole screen";
        EXPECT_EQ(window.presented().back().height, step.height);
        EXPECT_FALSE(window.surfaceLocked());
        EXPECT_EQ(window.criticalDepth(), 0);
        EXPECT_FALSE(view.takeFullRedraw());
        // The background colour carries no alpha while window pixels do: 0x336699 is read back as
        // 0xff336699.
        const uint32_t argb = 0xff000000u | step.colour;
        EXPECT_EQ(window.pixel(0, 0), argb);
        // The far corner, with the near one above, shows that the paint spans the current size.
        EXPECT_EQ(window.pixel(step.width - 1, step.height - 1), argb);
    }
}

TEST_F(CTStageViewTest, DisplayListDrawsIntoTheWindowAndTellsIt)
{
    window.setFullScreen(true);
    window.setBackBuffer(host::HeadlessView::Rect{0, 0, 128, 64});
    CTStageView view(window, g_stageViewLock);
    DisplayList* list = hold(DisplayList::create(player));
    list->attachView(&view);
    EXPECT_TRUE(sameRect(list->stageTarget()->clipRect(), SRECT{0, 64, 0, 32}));
    EXPECT_TRUE(view.isFullScreen());
    EXPECT_TRUE(sameRect(view.backBufferRect(), SRECT{0, 128, 0, 64}));

    StageMatrixRequest request;
    request.frame = SRECT{0, 1280, 0, 640};
    request.view = view.contentRect();
    // A shift of 2 gives an antialias factor of 1 << 2 = 4, the value the window is told. The
    // frame is in twips, 20 to a pixel: 1280 by 640 is the 64 by 32 window.
    request.shift = 2;
    list->computeStageMatrix(request);
    EXPECT_EQ(window.factorNotices(), std::vector<int32_t>{4});
    EXPECT_EQ(window.redrawRequests(), 1);
    EXPECT_EQ(window.overlayRefreshes(), 1);

    window.setCanDrawNow(false);
    EXPECT_FALSE(view.canDrawNow());
    view.enterWindowSection();
    EXPECT_EQ(window.criticalDepth(), 1);
    // Paints are gathered into one bounding rectangle: x 0 to 10 with 20 to 30 gives 0 to 30, and
    // y 0 to 5 with 10 to 12 gives 0 to 12. Leaving the section does not show them; presentFrame
    // does, and then starts afresh.
    view.present(SRECT{0, 10, 0, 5});
    view.present(SRECT());
    view.present(SRECT{20, 30, 10, 12});
    view.leaveWindowSection();
    EXPECT_TRUE(window.presented().empty()) << "the paints wait for the frame";
    view.presentFrame();
    ASSERT_EQ(window.presented().size(), 1u) << "the frame is shown once";
    EXPECT_EQ(window.presented()[0].width, 30) << "over both paints; an empty rectangle adds nothing";
    EXPECT_EQ(window.presented()[0].height, 12);
    EXPECT_EQ(window.criticalDepth(), 0);
    view.presentFrame();
    EXPECT_EQ(window.presented().size(), 1u) << "nothing painted since: nothing shown";
}

// Text input turned on brings the device's soft keyboard up, when the
// device has one, and turned off sends it down; asking twice asks once.
TEST_F(CTStageViewTest, TextInputRaisesAndLowersTheSoftKeyboard)
{
    struct Case {
        const char* device;
        bool hasKeyboard;
        bool supported;
        bool upWhileOn;
    };
    // The middle row separates asking from showing: the keyboard gets its request but does not
    // come up.
    const Case cases[] = {
        {"with a soft keyboard", true, true, true},
        {"whose keyboard cannot come up", true, false, false},
        {"without a soft keyboard", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        host::SoftKeyboardController keyboard(c.supported);
        CTStageView view(window, g_stageViewLock);
        // Without this the controller is unknown to the view, so its counts stay at 0 while text
        // input still switches on and off.
        if (c.hasKeyboard)
            view.setKeyboard(&keyboard);
        EXPECT_FALSE(view.textInputEnabled());
        view.setTextInputEnabled(true);
        // A repeat while already on must not reach the keyboard, so the count below stays at 1.
        view.setTextInputEnabled(true);
        EXPECT_TRUE(view.textInputEnabled());
        EXPECT_EQ(keyboard.showRequests(), c.hasKeyboard ? 1 : 0);
        EXPECT_EQ(keyboard.shown(), c.upWhileOn);
        view.setTextInputEnabled(false);
        EXPECT_FALSE(view.textInputEnabled());
        EXPECT_EQ(keyboard.hideRequests(), c.hasKeyboard ? 1 : 0);
        EXPECT_FALSE(keyboard.shown());
    }
}

} // namespace
} // namespace vyr
