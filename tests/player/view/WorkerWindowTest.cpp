// The window of a background worker's player and its view's client: bounds
// from the size last set, an empty content area, and drawing in memory
// only, never for an engine that renders through the GPU.

#include <gtest/gtest.h>

#include <memory>

#include "player/core/PlayerFixture.h"
#include "player/core/player/DisplayContext.h"
#include "player/core/vm/WorkerPlayer.h"
#include "player/core/vm/WorkerRunLoop.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/view/View.h"
#include "player/view/WorkerComponentFactory.h"

namespace coreplayer {
namespace {

// Takes the edges in SRECT's own order, both x values before both y values; the last argument
// names the step in a failure message.
void expectRect(const SRECT& r, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, const char* what)
{
    EXPECT_EQ(r.xmin, xmin) << what;
    EXPECT_EQ(r.xmax, xmax) << what;
    EXPECT_EQ(r.ymin, ymin) << what;
    EXPECT_EQ(r.ymax, ymax) << what;
}

class WorkerWindowTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the worker is built from what it sets up.
        PlayerFixture::SetUp();
        worker = new WorkerPlayer(globals.get(), gc, player, loop);
    }
    void TearDown() override
    {
        // The view was built on the worker, so it goes first; the worker in turn goes before the
        // fixture whose player it was given.
        view.reset();
        delete worker;
        PlayerFixture::TearDown();
    }

    // The window the worker's factory makes for a view of the worker, opened.
    Window* openWindow(int32_t engineType)
    {
        // The factory must be in place before the window is asked for, since the window comes from
        // whatever factory the worker holds. The 2 is the pixel format the surfaces report later.
        worker->setComponentFactory(new WorkerComponentFactory(WorkerSurfaceSettings{engineType, 2}));
        // On a repeated call the new view is built first, and the assignment then destroys the
        // earlier one.
        view = std::make_unique<View>(worker, nullptr);
        Window* window = worker->componentFactory()->makeNativeWindow(*worker, view.get());
        // A null window is handed back unopened, so the caller can assert on it.
        if (window)
            window->open(WindowOptions{});
        return window;
    }

    WorkerRunLoop loop;
    WorkerPlayer* worker = nullptr;
    std::unique_ptr<View> view;
};

TEST_F(WorkerWindowTest, BoundsAreTheSizeLastSetAndTheWindowIsAlwaysKey)
{
    Window* window = openWindow(1);
    ASSERT_NE(window, nullptr);
    expectRect(window->bounds(), 0, 0, 0, 0, "before any size");
    // Starts with nonzero values, so a zero afterwards proves that the call wrote it.
    CorePlayer::StageRect area{5, 6, 7, 8};
    worker->stageContentRect(area);
    EXPECT_EQ(area.xmax, 0) << "what the player asks, before any size";

    window->setSize(320, 240);
    expectRect(window->bounds(), 0, 320, 0, 240, "after setSize");
    worker->stageContentRect(area);
    EXPECT_EQ(area.xmin, 0);
    EXPECT_EQ(area.xmax, 320);
    EXPECT_EQ(area.ymax, 240);

    // Only the rectangle's size is kept.
    window->setBounds(SRECT{10, 110, 20, 70});
    // The width is 110 - 10 = 100 and the height 70 - 20 = 50; the position 10, 20 is dropped.
    expectRect(window->bounds(), 0, 100, 0, 50, "after setBounds");
    // A size set through the worker reaches the same window and replaces the 100 by 50.
    worker->setViewSize(64, 48);
    expectRect(window->bounds(), 0, 64, 0, 48, "after the player's own size");

    window->activate();
    window->orderToFront();
    EXPECT_TRUE(window->isActive());
    EXPECT_FALSE(window->visible()) << "activating shows nothing";
}

TEST_F(WorkerWindowTest, TheContentAreaIsEmptyScaledOrNot)
{
    openWindow(1);
    // An empty content area is told by this marker in all four edges, not by zeros. The rectangles
    // passed in are nonempty, so the overwrite shows.
    constexpr int32_t kEmpty = DisplayContext::kEmptyRectMarker;
    SRECT content{0, 100, 0, 50};
    view->getWindowContentPixelSize(content);
    expectRect(content, kEmpty, kEmpty, kEmpty, kEmpty, "content");
    SRECT scaled{0, 100, 0, 50};
    // Factors of 2 must leave the marker as it is, not double it.
    view->client().getScaledContentPixelSize(scaled, 2.0, 2.0);
    expectRect(scaled, kEmpty, kEmpty, kEmpty, kEmpty, "scaled");
}

TEST_F(WorkerWindowTest, ADrawingSurfaceIsMadeInMemoryExceptForGpuEngines)
{
    struct Case {
        int32_t engineType;
        bool made;
    };
    // Engine types 0 to 2 draw in memory; 3 and 4 get no context from this client.
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}};
    for (const Case& c : cases) {
        openWindow(c.engineType);
        std::unique_ptr<DisplayContext> context =
            view->client().createDisplayContext(0, 0, SRECT{0, 64, 0, 32}, SRECT{0, 64, 0, 32});
        // A mismatch ends the test here, before a missing context could be dereferenced below.
        ASSERT_EQ(context != nullptr, c.made) << "engine type " << c.engineType;
        if (!context)
            continue;
        PlatformBitmap* surface = context->surface();
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(surface->isValid());
        EXPECT_EQ(surface->width(), 64);
        EXPECT_EQ(surface->height(), 32);
        EXPECT_EQ(surface->format(), 2u) << "the configured pixel format";
    }
}

TEST_F(WorkerWindowTest, SurfacesThatCannotHaveTheirPixelsAreNone)
{
    openWindow(1);
    // 65536 by 65536 is 2^32 pixels, one more than 32 bits can count, so a product taken in 32
    // bits would wrap to 0 and look harmless. The result must be null, not a surface without
    // pixels.
    EXPECT_EQ(view->client().createDisplayContext(0, 0, SRECT{0, 1 << 16, 0, 1 << 16}, SRECT{}), nullptr);
    EXPECT_EQ(view->client().createSurface(1 << 16, 1 << 16, 2, 0), nullptr);
    // The same call with a small size succeeds, so the refusal above comes from the size and not
    // from the format.
    std::unique_ptr<PlatformBitmap> surface = view->client().createSurface(8, 4, 2, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isValid());
}

} // namespace
} // namespace coreplayer
