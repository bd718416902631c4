// The keyboard, mouse and multitouch classes over a player that answers as
// a touch device does: touch points and gestures, no pointer, a keyboard on
// the screen only.

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class TouchDevicePlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;

    int32_t supportedInputModes() override { return supportedModes; }
    bool setInputMode(int32_t mode) override
    {
        modesAsked.push_back(mode);
        if (mode != 0 && (mode & supportedModes) == 0)
            return false;
        inputState().inputMode = mode;
        return true;
    }
    void fillSupportedGestures() override
    {
        if (!inputState().supportedGestures)
            inputState().supportedGestures =
                std::vector<std::string>{"gestureZoom", "gesturePan", "gestureRotate", "gestureTwoFingerTap", "gestureSwipe"};
    }
    int32_t maxTouchPoints() override { return touchPoints; }
    void startIn(int32_t mode) { inputState().inputMode = mode; }
    bool supportsCursor() override { return false; }
    int32_t physicalKeyboardType() override { return 0; }
    bool hasVirtualKeyboard() override { return true; }

    int32_t supportedModes = 3;
    int32_t touchPoints = 5;
    std::vector<int32_t> modesAsked;
};

// Touch input emulated by the globals, taking the modes it is told to.
class EmulatedInput : public VirtualGlobals {
public:
    explicit EmulatedInput(int32_t acceptedModes) : m_acceptedModes(acceptedModes) {}
    bool inputEmulated() override { return true; }
    bool acceptsInputMode(int32_t mode) override { return (mode & m_acceptedModes) == mode; }

private:
    int32_t m_acceptedModes;
};

class InputClassesApiTest : public ApiCallFixture {
protected:
    CorePlayer* makePlayer() override { return new TouchDevicePlayer(globals.get(), gc, nullptr); }

    TouchDevicePlayer& device() { return *static_cast<TouchDevicePlayer*>(player); }
    Atom classOf(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }
    Atom multitouch() { return classOf(classes::zephyl_ui_Multitouch); }
    Atom keyboard() { return classOf(classes::zephyl_ui_Keyboard); }
    Atom mouse() { return classOf(classes::zephyl_ui_Mouse); }
    Atom str(const char* text) { return core->internLatin1(text)->toAtom(); }

    std::string assign(Atom object, const char* name, Atom value)
    {
        const RaisedError error =
            raised([&] { toplevel->setPublicProperty(object, core->internCString(name), value); });
        return error.raised ? error.text : "";
    }
};

TEST_F(InputClassesApiTest, TheInputModeIsCheckedAndReachesThePlayerThroughNone)
{
    const struct {
        const char* name;
        int32_t startMode;
        int32_t supportedModes;
        Atom value;
        const char* error;
        std::vector<int32_t> modesAsked;
        const char* modeAfter;
    } cases[] = {
        {"null", 2, 3, razuvez::nullObjectAtom, "TypeError: Error #2007", {}, "gesture"},
        {"unknown name", 2, 3, str("mouse"), "ArgumentError: Error #2008", {}, "gesture"},
        {"the current mode", 2, 3, str("gesture"), "", {}, "gesture"},
        {"touch points to gestures", 1, 3, str("gesture"), "", {0, 2}, "gesture"},
        {"gestures to none", 2, 3, str("none"), "", {0, 0}, "none"},
        {"a mode the player refuses", 1, 1, str("gesture"), "", {0, 2}, "none"},
    };
    for (const auto& c : cases) {
        device().supportedModes = c.supportedModes;
        device().startIn(c.startMode);
        device().modesAsked.clear();
        EXPECT_EQ(assign(multitouch(), "inputMode", c.value), c.error) << c.name;
        EXPECT_EQ(device().modesAsked, c.modesAsked) << c.name;
        EXPECT_EQ(outcome([&] { return get(multitouch(), "inputMode"); }), c.modeAfter) << c.name;
    }
}

TEST_F(InputClassesApiTest, TheMainPlayerReportsTheDevicesTouchInput)
{
    const struct {
        const char* property;
        const char* answer;
    } cases[] = {
        {"supportsTouchEvents", "true"},
        {"supportsGestureEvents", "true"},
        {"supportedGestures", "gestureZoom,gesturePan,gestureRotate,gestureTwoFingerTap,gestureSwipe"},
        {"maxTouchPoints", "5"},
        {"mapTouchToMouse", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { return get(multitouch(), c.property); }), c.answer) << c.property;

    device().supportedModes = 0;
    EXPECT_EQ(outcome([&] { return get(multitouch(), "supportsGestureEvents"); }), "false");
}

TEST_F(InputClassesApiTest, EmulatedInputAnswersForTheDeviceItStandsFor)
{
    device().supportedModes = 0;
    device().touchPoints = 11;
    globals->setVirtualGlobals(std::make_unique<EmulatedInput>(3));
    const struct {
        const char* property;
        const char* answer;
    } cases[] = {
        {"supportsTouchEvents", "true"},
        {"supportsGestureEvents", "true"},
        {"supportedGestures", "null"},
        {"maxTouchPoints", "5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { return get(multitouch(), c.property); }), c.answer) << c.property;
    device().supportedModes = 2;
    EXPECT_EQ(outcome([&] { return get(multitouch(), "supportedGestures"); }),
              "gestureZoom,gesturePan,gestureRotate,gestureTwoFingerTap,gestureSwipe");
    globals->setVirtualGlobals(nullptr);
}

TEST_F(InputClassesApiTest, AnEmulatedInputModeIsSetOnceWithoutPassingThroughNone)
{
    const struct {
        const char* name;
        int32_t acceptedModes;
        int32_t supportedModes;
        const char* value;
        const char* modeAfter;
        int32_t globalsModeAfter;
    } cases[] = {
        {"the emulation takes it", 2, 0, "gesture", "gesture", 2},
        {"the player supports it", 0, 1, "touchPoint", "touchPoint", 0},
        {"nobody takes it", 1, 1, "gesture", "none", 0},
        {"none is always taken", 0, 0, "none", "none", 0},
    };
    for (const auto& c : cases) {
        globals->setVirtualGlobals(std::make_unique<EmulatedInput>(c.acceptedModes));
        globals->emulatedInputMode = 0;
        device().supportedModes = c.supportedModes;
        device().startIn(c.value == std::string("none") ? 1 : 0);
        device().modesAsked.clear();
        EXPECT_EQ(assign(multitouch(), "inputMode", str(c.value)), "") << c.name;
        EXPECT_TRUE(device().modesAsked.empty()) << c.name;
        EXPECT_EQ(outcome([&] { return get(multitouch(), "inputMode"); }), c.modeAfter) << c.name;
        EXPECT_EQ(globals->emulatedInputMode, c.globalsModeAfter) << c.name;
    }
    globals->setVirtualGlobals(nullptr);
}

TEST_F(InputClassesApiTest, MapTouchToMouseIsThePlayersEmulationSwitch)
{
    EXPECT_EQ(assign(multitouch(), "mapTouchToMouse", razuvez::falseAtom), "");
    EXPECT_FALSE(player->inputState().mouseEmulation);
    EXPECT_EQ(outcome([&] { return get(multitouch(), "mapTouchToMouse"); }), "false");
    player->inputState().mouseEmulation = true;
    EXPECT_EQ(outcome([&] { return get(multitouch(), "mapTouchToMouse"); }), "true");
}

TEST_F(InputClassesApiTest, TheClassInitialisersStoreTheDeclaredConstants)
{
    const struct {
        uint32_t classId;
        const char* name;
        const char* value;
    } cases[] = {
        {classes::zephyl_ui_Keyboard, "KEYNAME_UPARROW", "Up"},
        {classes::zephyl_ui_Keyboard, "KEYNAME_F35", "F35"},
        {classes::zephyl_ui_Keyboard, "KEYNAME_PAGEDOWN", "PgDn"},
        {classes::zephyl_ui_Keyboard, "KEYNAME_PLAYPAUSE", "PlayPause"},
        {classes::zephyl_ui_Keyboard, "NUMBER_0", "48"},
        {classes::zephyl_ui_Keyboard, "NUMBER_9", "57"},
        {classes::zephyl_ui_Keyboard, "A", "65"},
        {classes::zephyl_ui_Keyboard, "Z", "90"},
        {classes::zephyl_ui_Keyboard, "F1", "112"},
        {classes::zephyl_ui_Keyboard, "F15", "126"},
        {classes::zephyl_ui_Keyboard, "NUMPAD_0", "96"},
        {classes::zephyl_ui_Keyboard, "NUMPAD_9", "105"},
        {classes::zephyl_ui_Keyboard, "SEMICOLON", "186"},
        {classes::zephyl_ui_Keyboard, "QUOTE", "222"},
        {classes::zephyl_ui_Keyboard, "COMMAND", "15"},
        {classes::zephyl_ui_Keyboard, "NUMPAD", "21"},
        {classes::zephyl_ui_Keyboard, "NUMPAD_ENTER", "108"},
        {classes::zephyl_ui_Keyboard, "TAB", "9"},
        {classes::zephyl_ui_Keyboard, "UP", "38"},
        {classes::zephyl_ui_Keyboard, "RED", "16777216"},
        {classes::zephyl_ui_Keyboard, "MENU", "16777234"},
        {classes::zephyl_ui_Keyboard, "PLAY_PAUSE", "16777248"},
        {classes::zephyl_ui_KeyLocation, "STANDARD", "0"},
        {classes::zephyl_ui_KeyLocation, "D_PAD", "4"},
        {classes::zephyl_ui_KeyboardType, "ALPHANUMERIC", "alphanumeric"},
        {classes::zephyl_ui_KeyboardType, "NONE", "none"},
        {classes::zephyl_ui_MouseCursor, "AUTO", "auto"},
        {classes::zephyl_ui_MouseCursor, "IBEAM", "ibeam"},
        {classes::zephyl_ui_MultitouchInputMode, "GESTURE", "gesture"},
        {classes::zephyl_ui_MultitouchInputMode, "TOUCH_POINT", "touchPoint"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { return get(classOf(c.classId), c.name); }), c.value) << c.name;
}

TEST_F(InputClassesApiTest, KeyCharactersArePrivateUseCharactersInKeyNameOrder)
{
    const struct {
        const char* name;
        char16_t character;
    } cases[] = {{"STRING_UPARROW", 0xF700}, {"STRING_F1", 0xF704}, {"STRING_F35", 0xF726},
                 {"STRING_INSERT", 0xF727}, {"STRING_MODESWITCH", 0xF747}};
    for (const auto& c : cases) {
        razuvez::String* text = core->convertToString(get(keyboard(), c.name));
        ASSERT_EQ(text->length(), 1) << c.name;
        EXPECT_EQ(text->charCodeAtIndex(0), c.character) << c.name;
    }
}

TEST_F(InputClassesApiTest, CharCodeStringsListsTheKeyNames)
{
    const Atom strings = get(keyboard(), "CharCodeStrings");
    EXPECT_EQ(outcome([&] { return get(strings, "length"); }), "73");
    EXPECT_EQ(outcome([&] { return get(strings, "0"); }), "Up");
    EXPECT_EQ(outcome([&] { return get(strings, "4"); }), "F1");
    EXPECT_EQ(outcome([&] { return get(strings, "72"); }), "PlayPause");
}

TEST_F(InputClassesApiTest, TheKeyboardIsTheScreensOnly)
{
    const struct {
        const char* member;
        bool call;
        const char* answer;
    } cases[] = {
        {"physicalKeyboardType", false, "none"},
        {"hasVirtualKeyboard", false, "true"},
        {"capsLock", false, "false"},
        {"numLock", false, "false"},
        {"isAccessible", true, "true"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome([&] { return c.call ? call(keyboard(), c.member, {}) : get(keyboard(), c.member); }),
                  c.answer)
            << c.member;
    }
}

TEST_F(InputClassesApiTest, AKeyOfOtherContentIsNotAccessibleToCodeWithoutASecurityContext)
{
    SecurityContext* owner = player->defaultSecurityContext();
    ASSERT_NE(owner, nullptr);
    player->inputState().keyState.securityContext = owner;
    EXPECT_EQ(outcome([&] { return call(keyboard(), "isAccessible", {}); }), "false");
    player->inputState().keyState.securityContext = nullptr;
}

TEST_F(InputClassesApiTest, WithoutAPointerNoCursorIsShownOrChosen)
{
    const struct {
        const char* member;
        const char* answer;
    } cases[] = {{"cursor", "null"}, {"supportsCursor", "false"}, {"supportsNativeCursor", "false"}};
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { return get(mouse(), c.member); }), c.answer) << c.member;
    EXPECT_EQ(assign(mouse(), "cursor", str("pointer")), "");
    EXPECT_EQ(assign(mouse(), "cursor", razuvez::nullObjectAtom), "");
    EXPECT_EQ(outcome([&] { return call(mouse(), "unregisterCursor", {str("busy")}); }), "undefined");
    EXPECT_EQ(outcome([&] { return get(mouse(), "cursor"); }), "null");
}

TEST_F(InputClassesApiTest, HideAndShowRecordTheWishInThePlayer)
{
    call(mouse(), "hide", {});
    EXPECT_TRUE(player->cursorHidden());
    call(mouse(), "show", {});
    EXPECT_FALSE(player->cursorHidden());
}

} // namespace
} // namespace coreplayer::api
