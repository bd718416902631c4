// The view's pointer over recording routes: what the older engine, the
// button tracker and the client see of presses, moves, releases and touches,
// and the press state the player keeps between them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/core/player/PointerInput.h"
#include "player/display/DisplayList.h"
#include "player/view/NullViewClient.h"
#include "player/view/PointerRoutes.h"
#include "player/view/View.h"

using namespace coreplayer;

namespace {

class RecordingPointerRoutes : public PointerRoutes {
public:
    bool broadcastClipEvent(uint32_t mask) override
    {
        journal.push_back("clip " + std::to_string(mask));
        return false;
    }
    bool broadcastMouseListeners(const char* method) override
    {
        journal.push_back(method);
        return false;
    }
    void trackTextFieldPointer(int32_t, int32_t) override {}
    bool trackButtons(int32_t x, int32_t y, bool buttonDown, int32_t) override
    {
        journal.push_back(std::string(buttonDown ? "track down " : "track up ") + std::to_string(x) + ","
                          + std::to_string(y));
        return false;
    }

    std::vector<std::string> journal;
};

class PointerClient : public NullViewClient {
public:
    using NullViewClient::NullViewClient;
    bool isFullScreen() override { return fullScreen; }
    void releasePointer() override { ++releases; }
    void getContentPixelSize(SRECT& out) override { out = SRECT{0, 200, 0, 100}; }
    bool fullScreen = false;
    int releases = 0;
};

// Full screen may lock the mouse, as on the device.
class LockingPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    bool allowsFullScreenMouseLock() override { return true; }
};

// A swallowing listener.
class SwallowingListener : public View::EventListener {
public:
    bool onMouseDown(View&, int32_t, int32_t) override { return true; }
};

class ViewPointerTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override { return new LockingPlayer(globals.get(), gc, nullptr); }

    void SetUp() override
    {
        PlayerFixture::SetUp();
        player->setMovieRunning(true);
        list = hold(DisplayList::create(player));
        view.emplace(player, list);
        view->setPointerRoutes(&routes);
        auto owned = std::make_unique<PointerClient>(&*view);
        client = owned.get();
        view->setViewClient(std::move(owned));
    }

    void TearDown() override
    {
        view.reset();
        PlayerFixture::TearDown();
    }

    std::vector<std::string> journal() { return std::exchange(routes.journal, {}); }

    DisplayList* list = nullptr;
    std::optional<View> view;
    RecordingPointerRoutes routes;
    PointerClient* client = nullptr;
};

} // namespace

TEST_F(ViewPointerTest, AMoveToWhereThePointerIsGoesNoFurtherUnlessForced)
{
    const std::vector<std::string> delivered{"clip 8", "onMouseMove", "track up 5,6"};
    const struct {
        int32_t x;
        int32_t y;
        bool force;
        std::vector<std::string> journal;
    } steps[] = {{5, 6, false, delivered}, {5, 6, false, {}}, {5, 6, true, delivered}};
    for (const auto& step : steps) {
        view->handleMouseMove(step.x, step.y, step.force, false);
        EXPECT_EQ(journal(), step.journal) << step.force;
    }
}

TEST_F(ViewPointerTest, APressAndItsReleaseKeepThePressStateAndRouteInOrder)
{
    ViewInputState& input = player->viewInput();
    view->handleMouseDown(10, 20, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"clip 16", "onMouseDown", "track down 10,20"}));
    EXPECT_TRUE(input.mouseDownSeen);
    EXPECT_TRUE(input.buttonDown);
    EXPECT_TRUE(input.pointerHeld);
    EXPECT_EQ(input.mouseButtonState, 1);

    view->handleMouseUp(10, 20, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"clip 32", "onMouseUp", "track up 10,20"}));
    EXPECT_FALSE(input.mouseDownSeen);
    EXPECT_FALSE(input.buttonDown);
    EXPECT_FALSE(input.pointerHeld);
    EXPECT_EQ(input.mouseButtonState, 0);
    EXPECT_EQ(client->releases, 1);

    // A second release has no press to end.
    view->handleMouseUp(10, 20, 1);
    EXPECT_EQ(journal(), std::vector<std::string>{});
}

TEST_F(ViewPointerTest, WithTheMouseLockedPressesArriveAtTheOrigin)
{
    view->setMouseLock(true);
    EXPECT_FALSE(view->isMouseLocked()) << "only in full screen";
    client->fullScreen = true;
    view->setMouseLock(true);
    EXPECT_TRUE(view->isMouseLocked());
    view->handleMouseDown(30, 40, 1);
    view->handleMouseUp(30, 40, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"clip 16", "onMouseDown", "track down 0,0", "clip 32", "onMouseUp",
                                                   "track up 0,0"}));
    client->fullScreen = false;
    EXPECT_FALSE(view->isMouseLocked()) << "leaving full screen ends the lock";
}

TEST_F(ViewPointerTest, InOldContentAPressOutsideTheStageMarksTheButtonPressedOutside)
{
    player->setStageRect(0, 100, 0, 80);
    const struct {
        int32_t version;
        int32_t x;
        int32_t y;
        int32_t state;
    } cases[] = {{5, 150, 10, ViewInputState::kPressedOutside}, {5, 50, 10, 1}, {6, 150, 10, 1}};
    for (const auto& c : cases) {
        movie.version = c.version;
        view->handleMouseDown(c.x, c.y, 1);
        EXPECT_EQ(player->viewInput().mouseButtonState, c.state) << c.version << " at " << c.x;
        view->handleMouseUp(c.x, c.y, 1);
    }
}

TEST_F(ViewPointerTest, APressAListenerSwallowsLeavesThePressStateAlone)
{
    SwallowingListener listener;
    view->addEventListener(&listener);
    EXPECT_FALSE(view->handleMouseDown(10, 20, 1));
    view->removeEventListener(&listener);
    EXPECT_FALSE(player->viewInput().pointerHeld);
    EXPECT_FALSE(player->viewInput().mouseDownSeen);
    EXPECT_EQ(journal(), std::vector<std::string>{});
}

TEST_F(ViewPointerTest, AReleaseAfterAPanArmedPressTracksNoButtons)
{
    ViewInputState& input = player->viewInput();
    view->handleMouseDown(10, 20, 1);
    journal();
    input.panArmed = true;
    view->handleMouseUp(10, 20, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"clip 32", "onMouseUp"}));
    EXPECT_FALSE(input.panArmed);
}

TEST_F(ViewPointerTest, TouchesAndGesturesWithoutListenersOrPhaseAreDroppedFirst)
{
    const struct {
        const char* name;
        uint8_t phase;
        int32_t listeners;
        int releases;
    } cases[] = {
        {"a begin heard", TouchEventData::kBegan, 1, 1},
        {"a begin nobody hears", TouchEventData::kBegan, 0, 0},
        {"no phase", 0x40, 1, 0},
        {"a move heard", TouchEventData::kMoved, 1, 0},
        {"an end heard", TouchEventData::kEnded, 1, 1},
    };
    for (const auto& c : cases) {
        list->addListenerCounts(c.listeners, 0);
        client->releases = 0;
        TouchEventData touch;
        touch.stageFlags = c.phase;
        view->handleTouch(touch);
        EXPECT_EQ(client->releases, c.releases) << c.name;
        list->addListenerCounts(-c.listeners, 0);
    }
    GestureEventData gesture;
    gesture.type = "gestureZoom";
    client->releases = 0;
    view->handleGesture(gesture);
    EXPECT_EQ(client->releases, 0) << "a gesture nobody hears";
    list->addListenerCounts(0, 1);
    view->handleGesture(gesture);
    EXPECT_EQ(client->releases, 1) << "a gesture heard";
    list->addListenerCounts(0, -1);
}
