// The view's pointer over recording routes: what the older engine, the
// button tracker and the client see of presses, moves, releases and touches,
// and the press state the player keeps between them.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/core/player/PointerInput.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "tests/player/display/RecordingRichEdit.h"
#include "player/view/NullViewClient.h"
#include "player/view/PointerRoutes.h"
#include "player/view/View.h"

using namespace coreplayer;

namespace {

// Calls that act on something go in one journal, in the order the view makes them. The plain
// queries, such as trackedObject and needsSoftKeyboard, answer from fields without a journal
// entry, so an expected journal lists the acting calls plus hit tests.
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
    // The answer is the same object at any point. A test chooses what lies under the pointer by
    // setting the field, and the coordinates matter only for the journal text.
    SObject* hitTestInteractive(int32_t x, int32_t y) override
    {
        journal.push_back("hit " + std::to_string(x) + "," + std::to_string(y));
        return hit;
    }
    // A true answer means that the focus change was prevented.
    bool dispatchMouseFocusChange(SObject*) override
    {
        journal.push_back("mouseFocusChange");
        return preventFocusChange;
    }
    // Also moves the text focus of the real display list, because later steps of the same press
    // read the focus back from there. Without a list only the journal entry is made.
    void setFocusByMouse(SObject* object) override
    {
        journal.push_back(object ? "focus" : "focus none");
        if (list)
            list->setTextFocusNode(object);
    }
    // The entry reads kind first and then the button, so kind 1 with the button held gives "button
    // 1 down". The object is kept apart, since the text does not name it.
    bool updateButtonState(SObject* object, bool buttonDown, int32_t kind) override
    {
        journal.push_back("button " + std::to_string(kind) + (buttonDown ? " down" : " up"));
        lastButtonObject = object;
        return buttonChanges;
    }
    // The two tracking questions have separate answers, so a test can set up an object tracked by
    // script while the older button tracker has none.
    SObject* trackedObject(bool scriptTracked) override { return scriptTracked ? scriptTracked_ : buttonTracked; }
    bool runsCurrentScript(SObject*) override { return currentScript; }
    bool hasOwnMovie(SObject*) override { return false; }
    bool hasButtonModeAncestor(SObject*) override { return buttonModeAncestor; }
    bool needsSoftKeyboard(SObject*) override { return needsKeyboard; }
    SRECT softKeyboardInputArea(SObject*) override { return SRECT{}; }
    void debuggerSafePoint() override { journal.push_back("safe point"); }

    std::vector<std::string> journal;
    DisplayList* list = nullptr;
    SObject* hit = nullptr;
    SObject* scriptTracked_ = nullptr;
    SObject* buttonTracked = nullptr;
    bool preventFocusChange = false;
    bool buttonChanges = false;
    bool currentScript = true;
    bool buttonModeAncestor = false;
    bool needsKeyboard = false;
    SObject* lastButtonObject = nullptr;
};

// Answers for the device side of the view. Pointer capture, pointer release and keyboard calls
// share one journal, so their relative order can be checked.
class PointerClient : public NullViewClient {
public:
    using NullViewClient::NullViewClient;
    bool isFullScreen() override { return fullScreen; }
    // Interactive full screen needs both flags, so setting only fullScreen gives the passive kind.
    bool isFullScreenInteractive() override { return fullScreen && interactive; }
    void capturePointer() override { journal.push_back("capture"); }
    void releasePointer() override
    {
        // Counted apart from the journal, so a test can reset the count between cases without
        // draining the other entries.
        ++releases;
        journal.push_back("release");
    }
    bool updateCursor() override { return true; }
    void getContentPixelSize(SRECT& out) override { out = content; }
    bool softKeyboardSupported() override { return true; }
    bool raiseSoftKeyboard() override
    {
        journal.push_back("raise keyboard");
        return true;
    }
    bool lowerSoftKeyboard() override
    {
        journal.push_back("lower keyboard");
        return true;
    }
    bool fullScreen = false;
    bool interactive = false;
    // The corners are ordered xmin, xmax, ymin, ymax, so this is an area 200 wide and 100 high.
    SRECT content{0, 200, 0, 100};
    int releases = 0;
    std::vector<std::string> journal;
};

// Full screen may lock the mouse, as on the device.
class LockingPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    bool allowsFullScreenMouseLock() override { return true; }
    // Can be switched during a test, while the device's own permission above stays granted. That
    // isolates the privacy setting as the one reason for a refusal.
    bool privacyForbidsMouseLock() override { return privacyForbidsLock; }
    void setCursor(int32_t kind) override { cursors.push_back(kind); }
    void onMouseLockChanged(bool locked) override { lockChanges.push_back(locked); }
    // Keeps only the object's bounds; the second rectangle is ignored.
    void showRectAboveKeyboard(const SRECT& bounds, const SRECT&) override { shownAboveKeyboard.push_back(bounds); }
    bool privacyForbidsLock = false;
    std::vector<int32_t> cursors;
    std::vector<bool> lockChanges;
    std::vector<SRECT> shownAboveKeyboard;
};

// A swallowing listener.
class SwallowingListener : public View::EventListener {
public:
    // True claims the press. The view then stops before any route is called and handleMouseDown
    // answers false.
    bool onMouseDown(View&, int32_t, int32_t) override { return true; }
};

// Sets up a real player, display list and view, with recording doubles at the view's two outer
// edges: the routes into the player and the client on the device side.
class ViewPointerTest : public PlayerFixture {
protected:
    // The override makes the downcast in lockingPlayer() valid. Returning another player type here
    // would break every test that uses it.
    CorePlayer* makePlayer() override { return new LockingPlayer(globals.get(), gc, nullptr); }

    // The order matters: the list needs the player, the view needs both, and the client is
    // constructed with a pointer to the finished view.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        player->frameTimer().movieRunning = true;
        list = hold(DisplayList::create(player));
        view.emplace(player, list);
        view->setPointerRoutes(&routes);
        routes.list = list;
        auto owned = std::make_unique<PointerClient>(&*view);
        // The raw pointer is taken before ownership moves to the view. It can be used only while
        // the view keeps this client.
        client = owned.get();
        view->setViewClient(std::move(owned));
    }

    void TearDown() override
    {
        // The view goes first because it was built over the player and the list, which the base
        // fixture takes down next.
        view.reset();
        PlayerFixture::TearDown();
    }

    // Returns the entries and leaves the journal empty, so each check sees only what happened
    // since the one before. Calling it and ignoring the result discards the entries of a preparing
    // step.
    std::vector<std::string> journal() { return std::exchange(routes.journal, {}); }
    std::vector<std::string> clientJournal() { return std::exchange(client->journal, {}); }
    LockingPlayer& lockingPlayer() { return static_cast<LockingPlayer&>(*player); }
    // Makes a bare object of the given character kind. It has no parent, so a test that needs a
    // tree links it itself.
    SObject* node(int32_t kind)
    {
        SObject* object = hold(SObject::create(player));
        object->setKind(kind);
        return object;
    }
    // The node receives the address of the caller's field, so the field has to outlive any use of
    // the node by the view or the list.
    SObject* textField(test::RecordingRichEdit& field)
    {
        SObject* object = node(SCharacter::kEditText);
        object->setTextField(&field);
        return object;
    }

    DisplayList* list = nullptr;
    // Optional because a View cannot be built until SetUp has the player, and because TearDown has
    // to end it at a chosen moment.
    std::optional<View> view;
    // Declared after the view and therefore destroyed before it. The reset in TearDown is what
    // keeps the view from outliving the routes it points to.
    RecordingPointerRoutes routes;
    PointerClient* client = nullptr;
};

} // namespace

// The same point is sent three times. The first is news and is delivered, the second is dropped
// before any route hears it, and the third gets through because of the force flag.
TEST_F(ViewPointerTest, AMoveToWhereThePointerIsGoesNoFurtherUnlessForced)
{
    // One delivered move: the clip event, then the script listeners, then button tracking, which
    // hit tests the point and updates the button as up because no press is under way.
    const std::vector<std::string> delivered{"clip 8", "onMouseMove", "hit 5,6", "button 1 up"};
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

// The press state lives in the player, so the test reads it there after each call instead of
// asking the view.
TEST_F(ViewPointerTest, APressAndItsReleaseKeepThePressStateAndRouteInOrder)
{
    // A reference into the player's live state, not a snapshot, so the later checks see what the
    // release changed.
    ViewInputState& input = player->inputState().viewInput;
    view->handleMouseDown(10, 20, 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"clip 16", "onMouseDown", "hit 10,20", "button 1 down"}));
    EXPECT_TRUE(input.mouseDownSeen);
    EXPECT_TRUE(input.buttonDown);
    EXPECT_TRUE(input.pointerHeld);
    EXPECT_EQ(input.mouseButtonState, 1);

    view->handleMouseUp(10, 20, 1);
    // The point is hit tested twice. The first test belongs to the release itself and the second
    // to the button tracking that follows, which is why releases that skip tracking show only one
    // in the tests below.
    EXPECT_EQ(journal(), (std::vector<std::string>{"clip 32", "onMouseUp", "hit 10,20", "hit 10,20", "button 1 up"}));
    EXPECT_FALSE(input.mouseDownSeen);
    EXPECT_FALSE(input.buttonDown);
    EXPECT_FALSE(input.pointerHeld);
    EXPECT_EQ(input.mouseButtonState, 0);
    // The client is told once to let the pointer go, although nothing under this press had
    // captured it.
    EXPECT_EQ(client->releases, 1);

    // A second release has no press to end.
    view->handleMouseUp(10, 20, 1);
    // The first release cleared the press flags, so this one stops before the clip event and the
    // journal stays empty.
    EXPECT_EQ(journal(), std::vector<std::string>{});
}

// The first attempt is made outside full screen and has to be refused, so the second proves that
// full screen is what allows the lock.
TEST_F(ViewPointerTest, WithTheMouseLockedPressesArriveAtTheOrigin)
{
    view->setMouseLock(true);
    EXPECT_FALSE(view->isMouseLocked()) << "only in full screen";
    client->fullScreen = true;
    view->setMouseLock(true);
    EXPECT_TRUE(view->isMouseLocked());
    view->handleMouseDown(30, 40, 1);
    view->handleMouseUp(30, 40, 1);
    // Pressed and released at 30,40, but each hit test gets 0,0. A locked pointer has no position
    // on the stage.
    EXPECT_EQ(journal(), (std::vector<std::string>{"clip 16", "onMouseDown", "hit 0,0", "button 1 down", "clip 32",
                                                   "onMouseUp", "hit 0,0", "hit 0,0", "button 1 up"}));
    client->fullScreen = false;
    EXPECT_FALSE(view->isMouseLocked()) << "leaving full screen ends the lock";
}

TEST_F(ViewPointerTest, InOldContentAPressOutsideTheStageMarksTheButtonPressedOutside)
{
    // The stage is 100 wide and 80 high, so x 150 lies outside it and x 50 inside, with y 10
    // inside in both cases.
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
        EXPECT_EQ(player->inputState().viewInput.mouseButtonState, c.state) << c.version << " at " << c.x;
        // Ends the press, so the next case starts from a released button.
        view->handleMouseUp(c.x, c.y, 1);
    }
}

// The listener is asked before the press state is written and before the routes are called, so a
// swallowed press leaves no trace in either.
TEST_F(ViewPointerTest, APressAListenerSwallowsLeavesThePressStateAlone)
{
    SwallowingListener listener;
    view->addEventListener(&listener);
    EXPECT_FALSE(view->handleMouseDown(10, 20, 1));
    // The listener is a local and the view lives on until TearDown, so it has to be taken off
    // before the test returns.
    view->removeEventListener(&listener);
    EXPECT_FALSE(player->inputState().viewInput.pointerHeld);
    EXPECT_FALSE(player->inputState().viewInput.mouseDownSeen);
    EXPECT_EQ(journal(), std::vector<std::string>{});
}

TEST_F(ViewPointerTest, AReleaseAfterAPanArmedPressTracksNoButtons)
{
    ViewInputState& input = player->inputState().viewInput;
    view->handleMouseDown(10, 20, 1);
    // Discards the entries of the press, so the next check covers the release alone.
    journal();
    // Armed by hand after the press, because no viewport is set here that would arm it.
    input.panArmed = true;
    view->handleMouseUp(10, 20, 1);
    // Compared with an ordinary release, the second hit test and the button update are gone. The
    // clip event and the script listeners still hear it.
    EXPECT_EQ(journal(), (std::vector<std::string>{"clip 32", "onMouseUp", "hit 10,20"}));
    EXPECT_FALSE(input.panArmed);
}

// The client's release count shows from outside whether an event got past the first checks. A
// heard move also leaves it at 0, so that row shows only that moving does not let the pointer go.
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
        // The first count is for touch listeners and the second for gesture listeners. Each case
        // subtracts what it added, so the next one starts from none.
        list->addListenerCounts(c.listeners, 0);
        client->releases = 0;
        TouchEventData touch;
        touch.stage = c.phase;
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

// Only the version 9 content asks about the focus change. There the prevention ends tracking
// before focus and button are touched; at version 8 the question is never put, so the same routes
// give the full sequence.
TEST_F(ViewPointerTest, APreventedMouseFocusChangeOverATextFieldEndsTheTrackingWithFalse)
{
    test::RecordingRichEdit field(SRECT{0, 100, 0, 20});
    routes.hit = textField(field);
    routes.preventFocusChange = true;
    const struct {
        int32_t version;
        bool tracked;
        std::vector<std::string> journal;
    } cases[] = {
        {9, false, {"hit 10,5", "mouseFocusChange"}},
        {8, true, {"hit 10,5", "focus", "button 1 down", "safe point"}},
    };
    for (const auto& c : cases) {
        movie.version = c.version;
        // With a changing button, tracking would answer true if it got that far, so the false of
        // the first case can only come from the early end.
        routes.buttonChanges = true;
        // Takes the focus off the field so that the second case has to give it again.
        list->setTextFocusNode(nullptr);
        EXPECT_EQ(view->trackButtonsAt(10, 5, true, 1), c.tracked) << c.version;
        EXPECT_EQ(journal(), c.journal) << c.version;
    }
}

// First the plain text case, then the same press with a link under the point.
TEST_F(ViewPointerTest, APressOverATextFieldFocusesItOffersThePressAndShowsTheTextBeam)
{
    test::RecordingRichEdit field(SRECT{0, 100, 0, 20});
    SObject* fieldNode = textField(field);
    routes.hit = fieldNode;
    view->trackButtonsAt(10, 5, true, 1);
    EXPECT_EQ(list->textFocusNode(), fieldNode);
    // An ASSERT, because the next line indexes the entry.
    ASSERT_EQ(field.pointer.size(), 1u);
    EXPECT_EQ(field.pointer[0].mode, RichEdit::kPress);
    EXPECT_EQ(clientJournal(), std::vector<std::string>{"capture"});
    EXPECT_EQ(list->textCursorState(), DisplayList::kTextBeam);
    EXPECT_EQ(view->cursorKind(), View::kTextCursor);

    // A link under the point takes the focus without the press, and shows the hand.
    field.link = 3;
    // The focus is taken away first, so finding it on the field again proves that the second press
    // gave it.
    list->setTextFocusNode(nullptr);
    field.pointer.clear();
    view->trackButtonsAt(10, 5, true, 1);
    EXPECT_EQ(list->textFocusNode(), fieldNode);
    EXPECT_TRUE(field.pointer.empty());
    EXPECT_EQ(view->cursorKind(), View::kHandCursor);
}

// While the button is down the client is asked to capture the pointer, and tracking the same spot
// with the button up asks it to release it.
TEST_F(ViewPointerTest, AButtonThatChangesStateSettlesAndCapturesThePointerWhileHeld)
{
    routes.hit = node(SCharacter::kButton);
    // The hit object and the tracked one are the same, so the update concerns the button under the
    // pointer and the cursor becomes the hand.
    routes.buttonTracked = routes.hit;
    routes.buttonChanges = true;
    movie.version = 8;
    EXPECT_TRUE(view->trackButtonsAt(10, 5, true, 1));
    EXPECT_EQ(routes.lastButtonObject, routes.hit);
    // The debugger's safe point comes after the button has changed, so it sees the settled state.
    EXPECT_EQ(journal(), (std::vector<std::string>{"hit 10,5", "button 1 down", "safe point"}));
    EXPECT_EQ(clientJournal(), std::vector<std::string>{"capture"});
    EXPECT_EQ(lockingPlayer().cursors, std::vector<int32_t>{View::kHandCursor});
    view->trackButtonsAt(10, 5, false, 1);
    EXPECT_EQ(clientJournal(), std::vector<std::string>{"release"});
}

TEST_F(ViewPointerTest, AClickMovesTheTabFocusRectangleUnlessAnAncestorKeepsItsChildrenOut)
{
    // Every object can take the focus here, so a refusal can come only from the conditions in the
    // table. The moves themselves do nothing.
    class TabFocus : public FocusMoves {
        void rememberTabFocus() override {}
        void moveTabFocus(bool) override {}
        void moveInDirection(Direction) override {}
        void activateTabFocus() override {}
        bool canTakeTabFocus(SObject*) override { return true; }
        bool hasFocusRectHandler() override { return false; }
    } moves;
    view->setFocusMoves(&moves);
    SObject* parent = node(SCharacter::kSprite);
    SObject* child = node(SCharacter::kSprite);
    // Links the child in front of the parent's list by hand. The old first child has to be read
    // before it is replaced, or it would be lost from the list.
    child->setNextSibling(parent->firstChild());
    parent->setFirstChild(child);
    child->setParent(parent);
    routes.hit = child;
    const struct {
        bool tabChildren;
        bool currentScript;
        bool shown;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    // The answer of the tracking and the focus rectangle have to agree. The second case fails
    // through the parent's tabChildren property, the third because the object does not run the
    // current script.
    for (const auto& c : cases) {
        parent->setScriptBoolProperty(SObject::ScriptBool::kTabChildren, c.tabChildren);
        routes.currentScript = c.currentScript;
        // A rectangle left from the first case would make the later ones look as if they had shown
        // it.
        list->clearFocusRect();
        EXPECT_EQ(view->trackButtonsAt(10, 5, true, 1), c.shown);
        EXPECT_EQ(list->focusRectNode() == child, c.shown) << c.tabChildren << c.currentScript;
    }
    // The moves object is a local, so the view has to forget it before the test returns.
    view->setFocusMoves(nullptr);
}

// The rows also fix the precedence. Hidden beats a forced kind, text beats the viewport's pan
// cursor, and a tracked object that is no button keeps the pan cursor away and leaves the arrow.
TEST_F(ViewPointerTest, TheCursorKindFollowsWhatIsUnderThePointer)
{
    SObject* button = node(SCharacter::kButton);
    SObject* noHand = node(SCharacter::kButton);
    noHand->setScriptBoolProperty(SObject::ScriptBool::kUseHandCursor, false);
    SObject* shape = node(SCharacter::kShape);
    movie.version = 9;
    const struct {
        const char* name;
        // Zero means that no kind is forced; 4 is passed through unchanged.
        int32_t forced;
        bool hidden;
        bool locked;
        SObject* tracked;
        bool viewport;
        int32_t textCursor;
        bool passiveFullScreen;
        int32_t kind;
    } cases[] = {
        {"nothing", 0, false, false, nullptr, false, 0, false, View::kArrowCursor},
        {"a forced kind", 4, false, false, nullptr, false, 0, false, 4},
        {"a forced kind, hidden", 4, true, false, nullptr, false, 0, false, View::kNoCursor},
        {"hidden", 0, true, false, button, false, 0, false, View::kNoCursor},
        {"locked", 0, false, true, button, false, 0, false, View::kNoCursor},
        {"a button", 0, false, false, button, false, 0, false, View::kHandCursor},
        {"a button without the hand", 0, false, false, noHand, false, 0, false, View::kArrowCursor},
        {"another object", 0, false, false, shape, true, 0, false, View::kArrowCursor},
        {"a viewport", 0, false, false, nullptr, true, 0, false, View::kPanCursor},
        {"a link", 0, false, false, nullptr, false, 1, false, View::kHandCursor},
        {"text", 0, false, false, nullptr, true, 2, false, View::kTextCursor},
        {"text in passive full screen", 0, false, false, nullptr, false, 2, true, View::kArrowCursor},
    };
    for (const auto& c : cases) {
        player->inputState().viewInput.forcedCursorKind = c.forced;
        player->setCursorHidden(c.hidden);
        // The lock is granted only in full screen, so the locked row needs it too. Interactive
        // stays off, which makes the last row's full screen the passive kind.
        client->fullScreen = c.locked || c.passiveFullScreen;
        view->setMouseLock(c.locked);
        routes.scriptTracked_ = c.tracked;
        // A default rectangle counts as no viewport.
        list->setViewport(c.viewport ? SRECT{0, 2000, 0, 2000} : SRECT{});
        // In this table state 1 leads to the hand and state 2 to the text cursor.
        list->setTextCursorState(c.textCursor);
        EXPECT_EQ(view->cursorKind(), c.kind) << c.name;
        // Asking for the kind also stores it, and the stored value has to match the answer in
        // every row.
        EXPECT_EQ(view->lastCursorKind(), c.kind) << c.name;
    }
}

// Each refusing row differs from the first, which locks, in a single condition.
TEST_F(ViewPointerTest, TheMouseLocksOnlyWhereNothingForbidsIt)
{
    const struct {
        const char* name;
        bool fullScreen;
        bool privacy;
        int32_t forbidden;
        bool locked;
    } cases[] = {
        {"full screen", true, false, 0, true},
        {"not full screen", false, false, 0, false},
        {"the privacy setting", true, true, 0, false},
        {"a forbidding count", true, false, 1, false},
    };
    for (const auto& c : cases) {
        client->fullScreen = c.fullScreen;
        lockingPlayer().privacyForbidsLock = c.privacy;
        player->inputState().viewInput.mouseLockForbidden = c.forbidden;
        view->setMouseLock(true);
        EXPECT_EQ(view->isMouseLocked(), c.locked) << c.name;
        // Leaves full screen and asks again, which ends a lock the case got. The next case then
        // starts unlocked.
        client->fullScreen = false;
        view->isMouseLocked();
    }
    // Each change reaches the player with the cursor it leaves.
    EXPECT_EQ(lockingPlayer().lockChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(lockingPlayer().cursors, (std::vector<int32_t>{View::kNoCursor, View::kArrowCursor}));
}

// The field's node and a sprite take turns as focus and as hit object. A focused field tapped
// elsewhere leaves the keyboard as it is, while a read-only field lowers it.
TEST_F(ViewPointerTest, AReleaseDecidesTheSoftKeyboard)
{
    test::RecordingRichEdit field(SRECT{0, 100, 0, 20});
    SObject* fieldNode = textField(field);
    SObject* other = node(SCharacter::kSprite);
    const struct {
        const char* name;
        SObject* focus;
        bool readOnly;
        SObject* hit;
        bool needsKeyboard;
        std::vector<std::string> client;
    } cases[] = {
        {"a tap on the focused field", fieldNode, false, fieldNode, false, {"release", "release", "raise keyboard"}},
        {"a tap elsewhere, the field focused", fieldNode, false, other, false, {"release"}},
        {"a read-only field", fieldNode, true, fieldNode, false, {"release", "release", "lower keyboard"}},
        {"nothing needs it", nullptr, false, other, false, {"release", "lower keyboard"}},
        {"a tap on an object that needs it", nullptr, false, other, true, {"release", "raise keyboard"}},
    };
    for (const auto& c : cases) {
        field.readOnly = c.readOnly;
        list->setTextFocusNode(c.focus);
        // Where the tapped object needs the keyboard it also holds the general focus, as there is
        // no text focus in that case.
        list->setFocusNode(c.needsKeyboard ? other : c.focus);
        routes.needsKeyboard = c.needsKeyboard;
        routes.hit = c.hit;
        view->handleMouseDown(10, 5, 1);
        // The press may have moved the text focus through setFocusByMouse, so the focus the case
        // asks for is set again before the release.
        list->setTextFocusNode(c.focus);
        // Discards what the press told the client, such as the capture, so only the release is
        // compared.
        clientJournal();
        view->handleMouseUp(10, 5, 1);
        EXPECT_EQ(clientJournal(), c.client) << c.name;
    }
    ASSERT_FALSE(lockingPlayer().shownAboveKeyboard.empty());
    EXPECT_TRUE(lockingPlayer().shownAboveKeyboard.back().isEmpty()) << "an object that draws nothing has no bounds";
}

// The field takes the pointer, so the release ends after its own hit test. Button tracking, with
// its second hit test, never runs, but the keyboard is still raised.
TEST_F(ViewPointerTest, AReleaseTheFocusedFieldTakesGoesNoFurther)
{
    test::RecordingRichEdit field(SRECT{0, 100, 0, 20});
    SObject* fieldNode = textField(field);
    view->handleMouseDown(10, 5, 1);
    list->setTextFocusNode(fieldNode);
    // Set only after the press, so the field takes the release and nothing before it.
    field.takesPointer = true;
    journal();
    clientJournal();
    EXPECT_TRUE(view->handleMouseUp(10, 5, 1));
    EXPECT_EQ(journal(), (std::vector<std::string>{"clip 32", "onMouseUp", "hit 10,5"}));
    EXPECT_EQ(clientJournal(), (std::vector<std::string>{"release", "raise keyboard"}));
    ASSERT_FALSE(field.pointer.empty());
    EXPECT_EQ(field.pointer.back().mode, RichEdit::kRelease);
    EXPECT_EQ(lockingPlayer().shownAboveKeyboard.size(), 1u);
}

// Arming needs three things together: a viewport, nothing tracked under the press, and no focused
// field that insists on its focus. Each later row takes one of them away.
TEST_F(ViewPointerTest, APressOverNothingTrackedArmsThePanWhileAViewportIsSet)
{
    test::RecordingRichEdit field(SRECT{0, 100, 0, 20});
    SObject* fieldNode = textField(field);
    SObject* button = node(SCharacter::kButton);
    movie.version = 9;
    const struct {
        const char* name;
        bool viewport;
        SObject* tracked;
        bool focusKeeps;
        bool armed;
    } cases[] = {
        {"a viewport", true, nullptr, false, true},
        {"no viewport", false, nullptr, false, false},
        {"a tracked button", true, button, false, false},
        {"a focus that keeps itself", true, nullptr, true, false},
    };
    for (const auto& c : cases) {
        list->setViewport(c.viewport ? SRECT{0, 2000, 0, 2000} : SRECT{});
        routes.scriptTracked_ = c.tracked;
        field.keepsFocus = c.focusKeeps;
        list->setTextFocusNode(c.focusKeeps ? fieldNode : nullptr);
        view->handleMouseDown(30, 40, 1);
        EXPECT_EQ(player->inputState().viewInput.panArmed, c.armed) << c.name;
        // The release disarms the pan, so an armed case cannot carry over into the next.
        view->handleMouseUp(30, 40, 1);
    }
}

// The viewport moves against the pointer. From the press at 100,50 to 50,20 the pointer goes 50
// left and 30 up, so a viewport starting at 0,0 ends at 50,30.
TEST_F(ViewPointerTest, AnArmedPanMovesTheViewportWithinTheStage)
{
    player->setStageRect(0, 400, 0, 300);
    list->setViewport(SRECT{0, 200, 0, 100});
    view->handleMouseDown(100, 50, 1);
    ASSERT_TRUE(player->inputState().viewInput.panArmed);
    const struct {
        int32_t x;
        int32_t y;
        // The far moves stop at the stage's edges. In a stage of 400 by 300, a viewport of 200 by
        // 100 can start no further than 200,200 and no nearer than 0,0, and it keeps its size.
        SRECT viewport;
    } moves[] = {
        {50, 20, {50, 250, 30, 130}},
        {-500, -500, {200, 400, 200, 300}},
        {500, 500, {0, 200, 0, 100}},
    };
    for (const auto& move : moves) {
        journal();
        EXPECT_TRUE(view->handleMouseMove(move.x, move.y, false, false));
        const SRECT& shown = list->viewport();
        EXPECT_EQ((std::vector<int32_t>{shown.xmin, shown.xmax, shown.ymin, shown.ymax}),
                  (std::vector<int32_t>{move.viewport.xmin, move.viewport.xmax, move.viewport.ymin,
                                        move.viewport.ymax}))
            << move.x << "," << move.y;
        EXPECT_EQ(journal(), (std::vector<std::string>{"clip 8", "onMouseMove"})) << "no button tracking while panning";
    }
}

// The field is offered the click only when it is both focused and under the point. What it answers
// becomes the result of the call.
TEST_F(ViewPointerTest, ADoubleClickOnTheFocusedFieldGoesToItFirst)
{
    test::RecordingRichEdit field(SRECT{0, 100, 0, 20});
    SObject* fieldNode = textField(field);
    list->setTextFocusNode(fieldNode);
    const struct {
        SObject* hit;
        bool takes;
        int32_t count;
        bool handled;
        size_t offered;
    } cases[] = {
        {fieldNode, true, 2, true, 1},
        {fieldNode, true, 3, true, 1},
        {fieldNode, false, 3, false, 1},
        {nullptr, true, 3, false, 0},
    };
    for (const auto& c : cases) {
        routes.hit = c.hit;
        field.takesPointer = c.takes;
        field.pointer.clear();
        EXPECT_EQ(view->handleDoubleClick(10, 5, c.count), c.handled) << c.count;
        ASSERT_EQ(field.pointer.size(), c.offered);
        if (c.offered)
            EXPECT_EQ(field.pointer[0].mode, RichEdit::kDoubleClick);
    }
}

// Fields with a style sheet, nested anywhere in the list, follow every move,
// press and release over their links with the button's state; fields
// without one hear nothing of it.
TEST_F(ViewPointerTest, EveryFieldWithAStyleSheetFollowsThePointerOverItsLinks)
{
    // Only its address is used, to give one field a style sheet pointer while the other has none.
    const int sheet = 0;
    test::RecordingRichEdit styled(SRECT{0, 100, 0, 20});
    styled.styleSheet = &sheet;
    test::RecordingRichEdit plain(SRECT{0, 100, 0, 20});
    SObject* holder = node(SCharacter::kSprite);
    SObject* styledNode = textField(styled);
    SObject* plainNode = textField(plain);
    // The tree built here is the root with the holder as its child, the styled field inside the
    // holder, and the plain field next to the holder.
    holder->setParent(list->rootNode());
    list->rootNode()->setFirstChild(holder);
    styledNode->setParent(holder);
    holder->setFirstChild(styledNode);
    plainNode->setParent(list->rootNode());
    holder->setNextSibling(plainNode);

    view->handleMouseMove(10, 5, false, false);
    view->handleMouseDown(11, 6, 1);
    view->handleMouseMove(12, 7, false, false);
    view->handleMouseUp(13, 8, 1);
    // The third number is the button state. It is 1 from the press up to the move after it, and
    // the release already reports 0.
    const std::vector<std::array<int32_t, 3>> expected = {{10, 5, 0}, {11, 6, 1}, {12, 7, 1}, {13, 8, 0}};
    std::vector<std::array<int32_t, 3>> followed;
    for (const test::RecordingRichEdit::Pointer& p : styled.linkPointer)
        followed.push_back({p.x, p.y, p.mode});
    EXPECT_EQ(followed, expected);
    EXPECT_TRUE(plain.linkPointer.empty());
    // The rich edits are locals and end with the test, while the list lives until TearDown, so the
    // nodes that point to them are unlinked first.
    list->rootNode()->setFirstChild(nullptr);
}
