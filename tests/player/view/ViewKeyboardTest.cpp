// The view's keys over recording routes: what reaches script, the older
// engine, buttons, edit commands, the focus moves and text input, in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/ime/ImeState.h"
#include "player/core/PlayerFixture.h"
#include "player/core/player/DebuggerGate.h"
#include "player/core/player/ZephylKey.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/view/ButtonKeyConditions.h"
#include "player/view/FocusMoves.h"
#include "player/view/KeyEventRoutes.h"
#include "player/view/NullViewClient.h"
#include "player/view/TextEditController.h"
#include "player/view/View.h"

using namespace coreplayer;

namespace {

// Every flag is off, so kSpecial is clear and the code stands for a character, as in 'a' = 97.
ZephylKey character(uint32_t code) { return ZephylKey(code, false, false, false, false, false, false, false, false, 0); }
// With the first flag on, the code is a key number of its own range rather than a character.
// special(18) moves the tab focus, while character(18) goes in as text.
ZephylKey special(uint32_t code, bool shift = false)
{
    return ZephylKey(code, true, shift, false, false, false, false, false, false, 0);
}

// Answers the view's routing calls with fixed results and writes down the ones that matter here.
// The focus moves, the view client, the text field and the debugger gate write to the same journal
// by reference, so one vector gives the order of calls across all of them.
class RecordingKeyRoutes : public KeyEventRoutes {
public:
    explicit RecordingKeyRoutes(CorePlayer& player) : m_player(player) {}

    SecurityContext* securityContextOf(SObject*) override { return nullptr; }
    bool dispatchKeyboardEvent(SObject*, const char* type, bool, uint32_t charCode, int32_t keyCode,
                               uint32_t) override
    {
        // An entry reads type, character code, slash, key code, as in "keyDown 97/65". The user
        // flag is sampled during the call because the player has dropped it again by the time
        // handleKeyDown returns.
        journal.push_back(std::string(type) + " " + std::to_string(charCode) + "/" + std::to_string(keyCode)
                          + (m_player.userActions().userEventActive ? " user" : ""));
        // True tells the view that script prevented the default. A test turns this on by putting
        // the event type in preventedTypes.
        return preventedTypes.count(type) != 0;
    }
    bool broadcastClipEvent(uint32_t mask) override
    {
        journal.push_back("clip " + std::to_string(mask));
        return false;
    }
    bool broadcastKeyListeners(const char* method) override
    {
        journal.push_back(method);
        return false;
    }
    std::vector<SObject*> tabOrderObjects() override { return tabObjects; }
    bool wantsMouseEvents(SObject*) override { return false; }
    bool runKeyPressHandler(SObject*, int32_t) override { return false; }
    std::span<const uint8_t> buttonActionData(SObject* object) override
    {
        // An object without an entry yields an empty span, which is how a tab object that is no
        // button looks. The span points into the map's vector, so the entry must stay unchanged
        // while the view reads it.
        const auto found = buttonData.find(object);
        return found == buttonData.end() ? std::span<const uint8_t>() : std::span<const uint8_t>(found->second);
    }
    void queueButtonActions(SObject*, std::span<const uint8_t> actions) override
    {
        // Only the byte count is kept. It still tells two records apart when their action lengths
        // differ.
        journal.push_back("actions " + std::to_string(actions.size()));
    }
    SObject* takeEditTarget() override { return nullptr; }
    bool hasTextField(SObject*) override { return false; }
    bool dispatchEditCommand(SObject*, const char* type) override
    {
        // The paste window is sampled inside the dispatch, since it is closed again once
        // handleKeyPress returns. Only the paste command is expected to carry the suffix.
        journal.push_back(std::string(type) + (m_player.inputState().viewInput.pasteWindowOpen() ? " window open" : ""));
        return false;
    }
    bool dispatchTextInput(SObject*, const std::u16string& text, const ZephylKey&) override
    {
        // Records the first UTF-16 unit as a number, so control characters such as 13 and 9 stay
        // readable in a failure message.
        journal.push_back("textInput " + std::to_string(int(text[0])));
        return true;
    }
    void commitComposition(SObject*, const std::u16string& text, int32_t argument) override
    {
        // Copying the units one by one into a narrow string keeps the text intact for ASCII only,
        // which is enough for "kana".
        journal.push_back("commit " + std::string(text.begin(), text.end()) + " " + std::to_string(argument));
    }

    std::vector<std::string> journal;
    // Event types for which dispatchKeyboardEvent answers true; empty by default, so nothing is
    // prevented.
    std::set<std::string> preventedTypes;
    // The objects the view gets as its tab order, in this order. The button tests use it to offer
    // their buttons to a key press.
    std::vector<SObject*> tabObjects;
    std::map<SObject*, std::vector<uint8_t>> buttonData;

private:
    CorePlayer& m_player;
};

// Turns each focus move into a journal entry and leaves the real focus alone, so the display list
// keeps the state a test gave it.
class RecordingFocusMoves : public FocusMoves {
public:
    explicit RecordingFocusMoves(std::vector<std::string>& journal) : m_journal(journal) {}
    void rememberTabFocus() override {}
    void moveTabFocus(bool backward) override { m_journal.push_back(backward ? "tab backward" : "tab forward"); }
    // The direction goes in as its enum number. The arrow cases pin these down: up 0, down 1,
    // right 2, left 3.
    void moveInDirection(Direction direction) override { m_journal.push_back("arrow " + std::to_string(direction)); }
    void activateTabFocus() override { m_journal.push_back("activate"); }
    bool canTakeTabFocus(SObject*) override { return true; }
    bool hasFocusRectHandler() override { return false; }

private:
    std::vector<std::string>& m_journal;
};

// A view client whose state a test sets through public fields. It needs the journal only for
// cancelling a composition; full screen is checked by reading the field.
class FullScreenClient : public NullViewClient {
public:
    FullScreenClient(View* view, std::vector<std::string>& journal) : NullViewClient(view), m_journal(journal) {}
    bool isFullScreen() override { return fullScreen; }
    void setFullScreen(bool on, bool) override { fullScreen = on; }
    bool isImeComposing(int32_t) override { return composing; }
    bool imeAcceptsKey(int32_t) override { return acceptsKey; }
    // Reports success but leaves composing as it was, so a test must set that field again for each
    // case.
    bool cancelImeComposition() override
    {
        m_journal.push_back("cancel");
        return true;
    }
    bool fullScreen = false;
    bool composing = false;
    bool acceptsKey = false;

private:
    std::vector<std::string>& m_journal;
};

// A gate that reports a connected, active session without ever holding the player, so that safe
// points are reached and the test keeps running on its one thread.
class RecordingDebuggerGate : public DebuggerGate {
public:
    explicit RecordingDebuggerGate(std::vector<std::string>& journal) : m_journal(journal) {}
    void poll() override {}
    bool sessionConnected() const override { return true; }
    bool active() const override { return true; }
    bool gateMode() const override { return false; }
    void hold(bool) override {}
    bool onGateThread() const override { return false; }
    bool insideOwnCall() const override { return false; }
    bool holdsCallsOfThisThread() const override { return false; }
    int32_t safePoint(int32_t resume) override
    {
        // The argument is what tells the two kinds of stop apart: 0 is expected after button
        // actions, 1 after a change handler that is a function.
        m_journal.push_back("safe point " + std::to_string(resume));
        return 0;
    }
    int32_t waitForRelease() override { return kContinue; }

private:
    std::vector<std::string>& m_journal;
};

// Escape leaves full screen, as on the device.
class KeyboardPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // Both the flag and the code must match, so a character with code 19 does not leave full
    // screen.
    bool keyLeavesFullScreen(const ZephylKey& key) override { return key.flag(ZephylKey::kSpecial) && key.code == 19; }
};

// Builds a view over a real player and display list, with recording objects at its edges. An
// object that is no text field holds the focus from the start, which is what lets a plain key
// press end as text input.
class ViewKeyboardTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override { return new KeyboardPlayer(globals.get(), gc, nullptr); }

    void SetUp() override
    {
        // The base class comes first because everything below uses the player it sets up.
        PlayerFixture::SetUp();
        player->frameTimer().movieRunning = true;
        list = hold(DisplayList::create(player));
        focus = hold(SObject::create(player));
        list->setFocusNode(focus);
        view.emplace(player, list);
        routes.emplace(*player);
        // The moves and the client keep a reference to the journal inside routes, so routes has to
        // be built before them and must not be built anew afterwards.
        moves.emplace(routes->journal);
        view->setKeyEventRoutes(&*routes);
        view->setFocusMoves(&*moves);
        auto owned = std::make_unique<FullScreenClient>(&*view, routes->journal);
        // The view takes ownership in the next step, so the raw pointer is saved first. It is
        // valid only as long as the view keeps this client.
        client = owned.get();
        view->setViewClient(std::move(owned));
    }

    void TearDown() override
    {
        // The view refers to the player, the list and the recording objects, so it goes first,
        // while all of them still exist. The client it owns goes with it.
        view.reset();
        PlayerFixture::TearDown();
    }

    // Hands over the entries and leaves the journal empty, so each check sees just what happened
    // since the last call. Calling it without using the result discards entries a test does not
    // care about.
    std::vector<std::string> journal() { return std::exchange(routes->journal, {}); }

    DisplayList* list = nullptr;
    SObject* focus = nullptr;
    std::optional<View> view;
    std::optional<RecordingKeyRoutes> routes;
    std::optional<RecordingFocusMoves> moves;
    FullScreenClient* client = nullptr;
};

} // namespace

// Each key gives three entries in a fixed order: the script event, then the clip broadcast, then
// the listener broadcast. The numbers show the mapping: 'a' keeps its character code 97 but
// reports key code 65, and special key 1 has no character, so it reports 0/37. Enter alone runs as
// a user event.
TEST_F(ViewKeyboardTest, AKeyDownReachesScriptThenTheOlderEngineAndEnterActsForTheUser)
{
    const struct {
        ZephylKey key;
        std::vector<std::string> journal;
    } cases[] = {
        {special(13), {"keyDown 13/13 user", "clip 64", "onKeyDown"}},
        {character('a'), {"keyDown 97/65", "clip 64", "onKeyDown"}},
        {special(6), {"keyDown 127/46", "clip 64", "onKeyDown"}},
        {special(1), {"keyDown 0/37", "clip 64", "onKeyDown"}},
    };
    // Taken by value because the table is const, and the view gets a key it may change.
    for (auto c : cases) {
        view->handleKeyDown(c.key);
        EXPECT_EQ(journal(), c.journal);
        // The flag covers the dispatch only. If it stayed set after Enter, the next case would
        // show " user" as well.
        EXPECT_FALSE(player->userActions().userEventActive);
        EXPECT_TRUE(player->inputState().keyState.flag(ZephylKey::kDown));
        view->handleKeyUp(c.key);
        EXPECT_FALSE(player->inputState().keyState.flag(ZephylKey::kDown));
        // Drops what the key up wrote, so the next case starts from an empty journal.
        journal();
    }
}

// The view remembers a prevented key down until the next key press. The first unforced press uses
// that up and returns false; the second one is ordinary again.
TEST_F(ViewKeyboardTest, APreventedKeyDownSwallowsExactlyTheNextUnforcedKeyPress)
{
    routes->preventedTypes = {"keyDown"};
    bool prevented = false;
    ZephylKey key = character('a');
    view->handleKeyDown(key, &prevented);
    EXPECT_TRUE(prevented);
    journal();
    EXPECT_FALSE(view->handleKeyPress(key, false));
    EXPECT_EQ(journal(), std::vector<std::string>{});

    // Swallowed once only; a forced press goes through anyway.
    movie.version = 10;
    EXPECT_TRUE(view->handleKeyPress(key, false));
    EXPECT_EQ(journal(), std::vector<std::string>{"textInput 97"});
    // Prevents a key down once more, so the forced press below is tried while a swallow is
    // pending.
    view->handleKeyDown(key, &prevented);
    journal();
    EXPECT_TRUE(view->handleKeyPress(key, true));
    EXPECT_EQ(journal(), std::vector<std::string>{"textInput 97"});
}

// The press counts as handled, yet no route is called: script gets no event and no text input is
// sent.
TEST_F(ViewKeyboardTest, EscapeInFullScreenLeavesItBeforeAnythingElseSeesIt)
{
    client->fullScreen = true;
    ZephylKey escape = special(19);
    EXPECT_TRUE(view->handleKeyPress(escape, false));
    EXPECT_FALSE(client->fullScreen);
    EXPECT_EQ(journal(), std::vector<std::string>{});
}

// No key down is sent in any round, so the player never holds the key as down. Versions 8 and 10
// drop the key up for that reason, while version 7 still delivers it.
TEST_F(ViewKeyboardTest, FromSwf8AKeyUpWithoutItsKeyDownGoesNowhere)
{
    const struct {
        int32_t version;
        bool delivered;
    } cases[] = {{8, false}, {10, false}, {7, true}};
    for (const auto& c : cases) {
        movie.version = c.version;
        ZephylKey key = character('a');
        view->handleKeyUp(key);
        EXPECT_EQ(!journal().empty(), c.delivered) << c.version;
    }
}

// Tab works with or without the rectangle and even while a text field has the focus. Arrows and
// Enter need the rectangle, and an arrow gives way to a focused text field, where it would move
// the caret. The menu and back keys move nothing.
TEST_F(ViewKeyboardTest, TabMovesTheFocusAndArrowsOnlyWhileTheRectangleShowsWithoutTextFocus)
{
    list->setFocusNode(nullptr);
    const SRECT shown{0, 100, 0, 50};
    const struct {
        const char* name;
        ZephylKey key;
        bool rectangle;
        bool textFocus;
        std::vector<std::string> moves;
    } cases[] = {
        {"tab", special(18), false, false, {"tab forward"}},
        {"shift-tab", special(18, true), true, true, {"tab backward"}},
        {"left", special(1), true, false, {"arrow 3"}},
        {"right", special(2), true, false, {"arrow 2"}},
        {"up", special(14), true, false, {"arrow 0"}},
        {"down", special(15), true, false, {"arrow 1"}},
        {"enter activates", special(13), true, false, {"activate"}},
        {"an arrow without a rectangle", special(1), false, false, {}},
        {"an arrow with a text field focused", special(1), true, true, {}},
        {"menu", special(77), true, false, {}},
        {"back", special(81), true, false, {}},
    };
    for (const auto& c : cases) {
        // The list carries its state from case to case, so the rectangle and the text focus are
        // set or cleared explicitly every time.
        if (c.rectangle)
            list->showFocusRect(focus, shown);
        else
            list->clearFocusRect();
        list->setTextFocusNode(c.textFocus ? focus : nullptr);
        ZephylKey key = c.key;
        view->handleFocusKey(key);
        EXPECT_EQ(journal(), c.moves) << c.name;
    }
}

// From SWF 10 Enter presses the highlighted object when that object holds
// the focus, as a Tab leaves it; another focused object takes the key as
// text instead.
TEST_F(ViewKeyboardTest, FromSwf10EnterPressesTheHighlightedObjectWhenItHoldsTheFocus)
{
    SObject* other = hold(SObject::create(player));
    const SRECT shown{0, 100, 0, 50};
    const struct {
        const char* name;
        int32_t version;
        // The rectangle is always on focus; this field varies who holds the focus. With other
        // focused, version 10 returns false and leaves the key for later handling, while version 9
        // activates regardless.
        SObject* focused;
        bool handled;
        std::vector<std::string> moves;
    } cases[] = {
        {"the highlighted object focused", 10, focus, true, {"activate"}},
        {"another object focused", 10, other, false, {}},
        {"another object focused before 10", 9, other, true, {"activate"}},
    };
    for (const auto& c : cases) {
        movie.version = c.version;
        list->setFocusNode(c.focused);
        list->showFocusRect(focus, shown);
        list->setTextFocusNode(nullptr);
        ZephylKey key = special(13);
        EXPECT_EQ(view->handleFocusKey(key), c.handled) << c.name;
        EXPECT_EQ(journal(), c.moves) << c.name;
    }
    list->setFocusNode(focus);
}

// The journal is read once at the end, so the two entries there also show that codes 77 and 81
// sent no text. The character with code 18 arrives as 9, the tab character, and Enter as 13.
TEST_F(ViewKeyboardTest, MenuAndBackAreNeverTakenAsText)
{
    movie.version = 10;
    for (uint32_t code : {77u, 81u}) {
        ZephylKey key = special(code);
        EXPECT_FALSE(view->handleKeyPress(key, false)) << code;
    }
    ZephylKey enter = special(13);
    EXPECT_TRUE(view->handleKeyPress(enter, false));
    ZephylKey tabCharacter = character(18);
    EXPECT_TRUE(view->handleKeyPress(tabCharacter, false));
    EXPECT_EQ(journal(), (std::vector<std::string>{"textInput 13", "textInput 9"}));
}

// Runs the same five keys under both versions. At 10 the first journal entry must be the command;
// at 9 it must be missing or something else.
TEST_F(ViewKeyboardTest, FromSwf10EditCommandsReachAFocusedObjectThatIsNoTextField)
{
    const struct {
        uint32_t code;
        const char* event;
    } cases[] = {{7, "clear"}, {9, "cut"}, {10, "copy"}, {11, "paste window open"}, {12, "selectAll"}};
    for (int32_t version : {9, 10}) {
        movie.version = version;
        for (const auto& c : cases) {
            ZephylKey key = special(c.code);
            view->handleKeyPress(key, false);
            const std::vector<std::string> seen = journal();
            EXPECT_EQ(!seen.empty() && seen[0] == c.event, version == 10) << c.event << " at " << version;
            // Checked after each key, not just after paste: the window may be open during the
            // dispatch but must not outlast the key press.
            EXPECT_FALSE(player->inputState().viewInput.pasteWindowOpen());
        }
    }
}

// The walk passes focus, which has no button data, and goes on to the button. There the first
// record starts at byte 2 with size 6, so the next starts at 8; its condition matches and its
// actions are bytes 12 and 13, hence "actions 2". The key counts as handled.
TEST_F(ViewKeyboardTest, AButtonsKeyConditionQueuesItsActions)
{
    SObject* button = hold(SObject::create(player));
    routes->tabObjects = {focus, button};
    // Action offset 2; a record for key 'b' (66 << 9), then one for 'a' (65 << 9) that ends the list.
    routes->buttonData[button] = {2, 0, 6, 0, 0, 0x84, 0xaa, 0xbb, 0, 0, 0, 0x82, 0x07, 0x00};
    ZephylKey a = character('a');
    EXPECT_TRUE(view->handleKeyPress(a, false));
    EXPECT_EQ(journal(), std::vector<std::string>{"actions 2"});
}

// A record is a 16-bit size, a 16-bit condition with the key code from bit 9 up, then the actions,
// low bytes first. In the second case the record at 2 has size 5 and key 66, so the walk goes to
// 7, finds 0x8200 >> 9 = 65 there, and the actions start at 11. Broken sizes and offsets must give
// an empty result rather than a read past the data.
TEST(ButtonKeyConditions, TheFirstRecordOfTheKeyGivesTheActionsToTheEnd)
{
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        int32_t key;
        size_t actionsAt; // 0: none
    } cases[] = {
        {"the first record", {2, 0, 0, 0, 0, 0x82, 9, 9}, 65, 6},
        {"the second record", {2, 0, 5, 0, 0, 0x84, 9, 0, 0, 0, 0x82, 7}, 65, 11},
        {"no condition records", {0, 0, 0, 0, 0, 0x82, 9}, 65, 0},
        {"code 0 never matches", {2, 0, 0, 0, 0xff, 0x01, 9}, 0, 0},
        {"a record of size 0 ends the walk", {2, 0, 0, 0, 0, 0x84, 0, 0, 0, 0x82, 7}, 65, 0},
        {"a record past the data", {2, 0, 40, 0, 0, 0x84}, 65, 0},
        {"a cut record", {2, 0, 0}, 65, 0},
        {"an offset past the data", {90, 0}, 65, 0},
    };
    for (const auto& c : cases) {
        const std::span<const uint8_t> actions = ButtonKeyConditions::actionsForKey(c.data, c.key);
        if (c.actionsAt == 0) {
            EXPECT_TRUE(actions.empty()) << c.name;
        } else {
            // Stops the test here on an empty result, as comparing its pointer and size would say
            // nothing useful.
            ASSERT_FALSE(actions.empty()) << c.name;
            // Comparing addresses shows that the result is a view into the caller's bytes, not a
            // copy, so it lasts only as long as they do.
            EXPECT_EQ(actions.data(), c.data.data() + c.actionsAt) << c.name;
            EXPECT_EQ(actions.size(), c.data.size() - c.actionsAt) << c.name;
        }
    }
}

namespace {

// A field whose text grows by each character key it takes.
class RecordingTextEdit : public TextEditController {
public:
    explicit RecordingTextEdit(std::vector<std::string>& journal) : m_journal(journal) {}
    bool isTextField(SObject*) override { return true; }
    std::optional<std::u16string> text(SObject*) override { return content; }
    bool handleKeyPress(SObject*, ZephylKey& key) override
    {
        // A refused key leaves the content alone, and the view must then report the press as not
        // handled.
        if (!takes)
            return false;
        // Special keys such as Enter are taken without changing the text, which gives the tests a
        // handled key with no change.
        if (!key.flag(ZephylKey::kSpecial))
            content += char16_t(key.code);
        return true;
    }
    // The view builds the handler's name from this, so the call shows up as "score_changed".
    std::u16string variableName(SObject*) override { return u"score"; }
    bool setVariableText(SObject*, const std::u16string& text) override
    {
        m_journal.push_back("variable " + std::string(text.begin(), text.end()));
        return true;
    }
    bool callChangedHandler(SObject*, const std::u16string& name) override
    {
        m_journal.push_back("call " + std::string(name.begin(), name.end()));
        // Tells the view whether the handler was a function. That decides if a debugger safe point
        // follows.
        return changedHandlerIsFunction;
    }
    void insertComposition(SObject*, const std::u16string& text) override
    {
        m_journal.push_back("insert " + std::string(text.begin(), text.end()));
    }
    void notifyChange(SObject*, bool changed) override { m_journal.push_back(changed ? "change" : "change unchanged"); }
    void markDirty(SObject*) override { m_journal.push_back("dirty"); }
    void keepCaretVisible() override { m_journal.push_back("caret"); }

    // Grows over the life of the object, so later cases in a test start from the text the earlier
    // ones left.
    std::u16string content = u"ab";
    bool takes = true;
    bool changedHandlerIsFunction = false;

private:
    std::vector<std::string>& m_journal;
};

} // namespace

// The field starts as "ab", so 'c' makes "abc", and the variable is set before its handler is
// called and listeners are told. Enter changes nothing: version 9 still notifies with changed
// false, version 8 does not notify at all. Even a refused key ends with the redraw and caret
// steps.
TEST_F(ViewKeyboardTest, TheFocusedTextFieldTakesTheKeyAndTellsItsVariableAndListeners)
{
    RecordingTextEdit field(routes->journal);
    view->setTextEditController(&field);
    list->setTextFocusNode(focus);
    const struct {
        const char* name;
        ZephylKey key;
        int32_t version;
        bool takes;
        bool result;
        std::vector<std::string> journal;
    } cases[] = {
        {"a character", character('c'), 6, true, true, {"variable abc", "call score_changed", "change", "dirty", "caret"}},
        {"Enter from SWF 9", special(13), 9, true, true, {"change unchanged", "dirty", "caret"}},
        {"Enter before SWF 9", special(13), 8, true, true, {"dirty", "caret"}},
        {"a key the field refuses", character('d'), 9, false, false, {"dirty", "caret"}},
    };
    for (const auto& c : cases) {
        movie.version = c.version;
        field.takes = c.takes;
        ZephylKey key = c.key;
        EXPECT_EQ(view->handleKeyPress(key, false), c.result) << c.name;
        EXPECT_EQ(journal(), c.journal) << c.name;
    }
    // The field is a local object while the view lives until TearDown, so the pointer is taken
    // back before the field goes away.
    view->setTextEditController(nullptr);
}

// Covers both ways a key press runs older-engine script: a button's queued actions and a text
// field's change handler. The safe point must come after the script entry.
TEST_F(ViewKeyboardTest, TheDebuggerMayStopAfterAKeyRanScript)
{
    RecordingDebuggerGate gate(routes->journal);
    player->seams().debuggerGate = &gate;
    SObject* button = hold(SObject::create(player));
    routes->tabObjects = {button};
    routes->buttonData[button] = {2, 0, 0, 0, 0, 0x82, 0x07};
    ZephylKey a = character('a');
    EXPECT_TRUE(view->handleKeyPress(a, false));
    EXPECT_EQ(journal(), (std::vector<std::string>{"actions 1", "safe point 0"}));

    // A change handler that is a function is older-engine script; a frame is not.
    routes->tabObjects.clear();
    RecordingTextEdit field(routes->journal);
    view->setTextEditController(&field);
    list->setTextFocusNode(focus);
    movie.version = 6;
    // The text grows in both rounds, "abc" and then "abcc", so the handler is called each time and
    // only its kind differs.
    for (const bool function : {true, false}) {
        field.changedHandlerIsFunction = function;
        ZephylKey c = character('c');
        view->handleKeyPress(c, false);
        const std::vector<std::string> seen = journal();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "safe point 1"), function ? 1 : 0) << function;
    }
    view->setTextEditController(nullptr);
    // The gate is local too, and the player is torn down after it is gone.
    player->seams().debuggerGate = nullptr;
}

// The cases follow the order of decisions. Disabled keys win even over a composing client; a
// composing client is cancelled; a key the client takes leaves the composition alone unless a
// script client is attached. Otherwise the text is committed, into the focused text field if there
// is one and through the routes if not. The argument 7 is passed on to the route unchanged.
TEST_F(ViewKeyboardTest, AKeyEndsTheCompositionByCancellingOrCommittingIt)
{
    host::ImeState ime;
    list->setImeState(&ime);
    RecordingTextEdit field(routes->journal);
    view->setTextEditController(&field);
    SObject* scriptClient = hold(SObject::create(player));
    const struct {
        const char* name;
        bool keysDisabled;
        bool composing;
        bool acceptsKey;
        bool clientAttached;
        bool textFocus;
        std::vector<std::string> journal;
    } cases[] = {
        {"input-method keys off", true, true, false, false, false, {}},
        {"the client composing", false, true, false, false, false, {"cancel"}},
        {"a key the client takes", false, false, true, false, false, {}},
        {"a key the client takes, a script client attached", false, false, true, true, false, {"commit kana 7"}},
        {"a key the client leaves", false, false, false, false, false, {"commit kana 7"}},
        {"into the focused text field", false, false, false, false, true, {"insert kana", "dirty"}},
    };
    for (const auto& c : cases) {
        view->setImeKeysDisabled(c.keysDisabled);
        client->composing = c.composing;
        client->acceptsKey = c.acceptsKey;
        view->setImeClient(c.clientAttached ? scriptClient : nullptr);
        list->setTextFocusNode(c.textFocus ? focus : nullptr);
        // A commit empties both the text and the clauses, so each case fills them again.
        view->compositionText() = u"kana";
        ime.setClauses({{0, 4, 0x100}});
        view->finishImeComposition(7);
        EXPECT_EQ(journal(), c.journal) << c.name;
        // An entry other than "cancel" means the text went somewhere, by route or into the field.
        // Only then must the clauses and the text be gone; after a cancel or no action at all they
        // are still there.
        const bool committed = !c.journal.empty() && c.journal[0] != "cancel";
        EXPECT_EQ(ime.clauses().empty(), committed) << c.name;
        EXPECT_EQ(view->compositionText().empty(), committed) << c.name;
    }
    view->setImeClient(nullptr);
    view->setTextEditController(nullptr);
    list->setImeState(nullptr);
}

// Escape is handled in both rounds. The pending mark is cleared only when a request is active;
// otherwise it stays set.
TEST_F(ViewKeyboardTest, LeavingFullScreenSettlesAPendingRequestOnlyWhileOneIsServed)
{
    for (const bool requestActive : {true, false}) {
        // A reference, not a copy, so the last check reads what the key press wrote into the
        // player's state.
        ViewInputState& input = player->inputState().viewInput;
        input.fullScreenRequestActive = requestActive;
        input.fullScreenPending = true;
        // The round before has left full screen, so it is entered again.
        client->fullScreen = true;
        ZephylKey escape = special(19);
        EXPECT_TRUE(view->handleKeyPress(escape, false));
        EXPECT_EQ(input.fullScreenPending, !requestActive) << requestActive;
    }
}
