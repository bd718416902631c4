/*
 * Opens real windows on the test's display server and checks both directions: SDL's events must
 * reach the lifecycle and input objects as the right calls, and size, pixels, screen saver and
 * text input must follow what the host asks for. Most cases push made-up events into SDL's queue,
 * pump the window once and compare the recorded words with the expected list. The queue, SDL's
 * video and the current device profile belong to the process, so a case first pumps away a new
 * window's own events and lets its window end with it.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/uikit/UITextControl.h"
#include "host/window/SdlWindow.h"
#include "tests/host/XWindowPixels.h"

namespace host {
namespace {

// A small phone, so that windows of every scale fit the test's screen.
DeviceProfile smallPhone()
{
    // In pixels this screen is 200 by 160, the size that the cases below start from.
    DeviceProfile profile;
    profile.screenWidth = 100;
    profile.screenHeight = 80;
    profile.scale = 2;
    return profile;
}

// The lifecycle's calls, as words.
class RecordedLifecycle : public WindowLifecycle {
public:
    void resignActive() override { calls.push_back("resign"); }
    void becomeActive() override { calls.push_back("active"); }
    void enterBackground() override { calls.push_back("background"); }
    void enterForeground() override { calls.push_back("foreground"); }
    void terminate() override { calls.push_back("terminate"); }
    void screenResized(int32_t width, int32_t height) override
    {
        calls.push_back("resized " + std::to_string(width) + "x" + std::to_string(height));
    }

    std::vector<std::string> calls;
};

// A case without a display server is skipped, and a failed start of SDL fails it with the stored
// reason.
class SdlWindowTest : public testing::Test {
protected:
    // SDL's video stays up between the cases, which then make windows only.
    static void SetUpTestSuite()
    {
        // Without a display the pointer stays null. SetUp skips in that case before it would look
        // into it.
        if (windowtest::haveDisplay())
            s_video = new SdlUse(SdlSubsystems::User::kWindow, &s_error);
    }
    static void TearDownTestSuite()
    {
        delete s_video;
        s_video = nullptr;
    }
    void SetUp() override
    {
        if (!windowtest::haveDisplay())
            GTEST_SKIP() << "no display server";
        ASSERT_TRUE(s_video->started()) << s_error;
    }

    // A scale of 0 takes the profile's own scale, here 2. On failure the result is null with the
    // failure already reported, so callers stop with an assertion before they use the window.
    std::unique_ptr<SdlWindow> openWindow(double scale = 0)
    {
        std::string error;
        std::unique_ptr<SdlWindow> window = SdlWindow::open("window test", smallPhone(), scale, &error);
        EXPECT_NE(window, nullptr) << error;
        return window;
    }

    static inline SdlUse* s_video = nullptr;
    static inline std::string s_error;
};

TEST_F(SdlWindowTest, WindowIsTheScreenInPointsTimesTheScaleWhileOpen)
{
    // Kept as an address, because the last check asks for the same profile object and not for an
    // equal one.
    const DeviceProfile* before = &DeviceProfile::current();
    struct Case {
        double scale;
        int32_t width, height;
        double profileScale;
    };
    // The points are multiplied by the scale in use: 100 by 80 at scale 3 is 300 by 240. While the
    // window is open the current profile carries that scale too.
    for (const Case& c : {Case{0, 200, 160, 2}, Case{3, 300, 240, 3}, Case{1, 100, 80, 1}}) {
        // The window ends with each round, so the next one opens on the profile of before.
        std::unique_ptr<SdlWindow> window = openWindow(c.scale);
        ASSERT_NE(window, nullptr);
        int width = 0, height = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(window->windowId()), &width, &height);
        EXPECT_EQ(width, c.width) << "scale " << c.scale;
        EXPECT_EQ(height, c.height) << "scale " << c.scale;
        EXPECT_EQ(window->width(), c.width) << "the memory the stage view draws into";
        EXPECT_EQ(window->height(), c.height);
        EXPECT_EQ(DeviceProfile::current().scale, c.profileScale);
        EXPECT_TRUE(window->nativeWindow()) << "an X11 window that layers can draw into";
    }
    EXPECT_EQ(&DeviceProfile::current(), before) << "the profile of before comes back with the window's end";
}

TEST_F(SdlWindowTest, WindowTooLargeIsRefusedWithItsSize)
{
    std::string error;
    // 100 by 80 points at scale 1000 give the 100000 by 80000 pixels that the message must name.
    EXPECT_EQ(SdlWindow::open("too large", smallPhone(), 1000, &error), nullptr);
    EXPECT_NE(error.find("100000 x 80000"), std::string::npos) << error;
}

// For a size change data1 and data2 are the new width and height; the other kinds leave them at 0.
struct PushedEvent {
    Uint8 event;
    Sint32 data1 = 0;
    Sint32 data2 = 0;
    bool otherWindow = false;
};

// Events pushed in one go and the complete list of calls they must cause, where an empty list
// means silence.
struct EventCase {
    const char* name;
    std::vector<PushedEvent> events;
    std::vector<std::string> calls;
};

// Without a window manager the server neither moves the focus nor
// minimises: the events are pushed into SDL's queue as the server's would
// arrive.
TEST_F(SdlWindowTest, WindowEventsReachTheLifecycleOnceEach)
{
    // Calls follow changes of state, not events: a second loss of focus, a gain while active and a
    // restore without a minimise before it cause none.
    const std::vector<EventCase> cases = {
        {"focus lost", {{SDL_WINDOWEVENT_FOCUS_LOST}}, {"resign"}},
        {"focus lost twice", {{SDL_WINDOWEVENT_FOCUS_LOST}, {SDL_WINDOWEVENT_FOCUS_LOST}}, {"resign"}},
        {"focus lost and regained", {{SDL_WINDOWEVENT_FOCUS_LOST}, {SDL_WINDOWEVENT_FOCUS_GAINED}}, {"resign", "active"}},
        {"focus gained while active", {{SDL_WINDOWEVENT_FOCUS_GAINED}}, {}},
        {"minimised and restored", {{SDL_WINDOWEVENT_MINIMIZED}, {SDL_WINDOWEVENT_RESTORED}}, {"background", "foreground"}},
        {"restored from a maximised size", {{SDL_WINDOWEVENT_RESTORED}}, {}},
        {"closed", {{SDL_WINDOWEVENT_CLOSE}}, {"terminate"}},
        {"resized", {{SDL_WINDOWEVENT_SIZE_CHANGED, 300, 100}}, {"resized 300x100"}},
        {"another window's events", {{SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, true}, {SDL_WINDOWEVENT_CLOSE, 0, 0, true}}, {}},
    };
    for (const EventCase& c : cases) {
        // A fresh window for each row, since the window remembers whether it is active or
        // minimised.
        std::unique_ptr<SdlWindow> window = openWindow();
        ASSERT_NE(window, nullptr);
        // The server's own events of a new window go first.
        window->pumpEvents();
        RecordedLifecycle lifecycle;
        // Set after the first pump, so the events of the window's creation are not recorded.
        window->setLifecycle(&lifecycle);
        for (const PushedEvent& pushed : c.events) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = pushed.event;
            // Any id but the window's own will do: the event must be told apart by its id and
            // dropped.
            event.window.windowID = pushed.otherWindow ? window->windowId() + 100 : window->windowId();
            event.window.data1 = pushed.data1;
            event.window.data2 = pushed.data2;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
        window->pumpEvents();
        EXPECT_EQ(lifecycle.calls, c.calls) << c.name;
    }
}

TEST_F(SdlWindowTest, CloseAndQuitTerminateOnce)
{
    std::unique_ptr<SdlWindow> window = openWindow();
    ASSERT_NE(window, nullptr);
    window->pumpEvents();
    RecordedLifecycle lifecycle;
    window->setLifecycle(&lifecycle);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = window->windowId();
    // Both events are in the queue before the one pump, so the second finds the application
    // already told to terminate.
    SDL_PushEvent(&close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window->pumpEvents();
    EXPECT_EQ(lifecycle.calls, std::vector<std::string>{"terminate"});
}

TEST_F(SdlWindowTest, ResizeMakesTheScreenTheWindowsSizeInPoints)
{
    std::unique_ptr<SdlWindow> window = openWindow();
    ASSERT_NE(window, nullptr);
    window->pumpEvents();
    // The window is really resized and the notice is pushed as well, so the test need not wait for
    // the server's own.
    SDL_SetWindowSize(SDL_GetWindowFromID(window->windowId()), 300, 100);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.windowID = window->windowId();
    event.window.data1 = 300;
    event.window.data2 = 100;
    SDL_PushEvent(&event);
    window->pumpEvents();
    // The new size in pixels divided by the scale of 2: 300 by 100 becomes 150 by 50.
    EXPECT_EQ(DeviceProfile::current().screenWidth, 150);
    EXPECT_EQ(DeviceProfile::current().screenHeight, 50);
}

// A surface turned a quarter turns the window: its sides are exchanged, and
// once its notice came the screen in points is the turned window's. Any
// other new size of the surface leaves the window as it is.
TEST_F(SdlWindowTest, ASurfaceTurnedAQuarterTurnsTheWindow)
{
    std::unique_ptr<SdlWindow> window = openWindow();
    ASSERT_NE(window, nullptr);
    window->pumpEvents();
    // The window's size is read through SDL, since the width and height of SdlWindow are those of
    // the surface, and the two part ways here.
    SDL_Window* shown = SDL_GetWindowFromID(window->windowId());
    RecordedLifecycle lifecycle;
    window->setLifecycle(&lifecycle);
    // The first two sizes are the surface's, the next two the window's. From 120 by 60 to 60 by
    // 120 the sides are exactly exchanged, so 200 by 160 becomes 160 by 200. The change to 120 by
    // 60 at the start keeps the longer side and turns nothing.
    const struct {
        int32_t width, height;
        int windowWidth, windowHeight;
        size_t noticesSoFar;
    } steps[] = {
        {120, 60, 200, 160, 0}, // another shape: the window stays
        {60, 120, 160, 200, 1}, // a quarter turn
        {60, 120, 160, 200, 1}, // the same size again
        {120, 60, 200, 160, 2}, // back
        {90, 90, 200, 160, 2},  // a square turns nothing
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(window->resize(step.width, step.height));
        // The X server answers a new window size in its own time: the
        // events are pumped until its notice is in, for at most a second.
        int width = 0, height = 0;
        for (int tries = 0; tries < 100; ++tries) {
            window->pumpEvents();
            SDL_GetWindowSize(shown, &width, &height);
            // The size alone is not enough, as SDL may report it before the notice has been
            // handled. For a step that changes nothing this holds at once.
            if (width == step.windowWidth && height == step.windowHeight
                && lifecycle.calls.size() == step.noticesSoFar)
                break;
            SDL_Delay(10);
        }
        EXPECT_EQ(width, step.windowWidth) << step.width << "x" << step.height;
        EXPECT_EQ(height, step.windowHeight) << step.width << "x" << step.height;
        EXPECT_EQ(window->width(), step.width);
    }
    // The complete list, so a notice beyond the two quarter turns would show even if it came after
    // its step.
    EXPECT_EQ(lifecycle.calls, (std::vector<std::string>{"resized 160x200", "resized 200x160"}));
    // Two turns bring the screen back to where it began.
    EXPECT_EQ(DeviceProfile::current().screenWidth, 100);
    EXPECT_EQ(DeviceProfile::current().screenHeight, 80);
}

// A present shows the presented rectangle of the memory, without its
// alpha, and leaves the rest of the window as it was.
TEST_F(SdlWindowTest, PresentShowsThePresentedRectangle)
{
    std::unique_ptr<SdlWindow> window = openWindow();
    ASSERT_NE(window, nullptr);
    const int32_t width = window->width(), height = window->height();
    // Gives each pixel a value of its own: x, below 200, goes into the second byte and y, below
    // 160, into the lowest. A picture shifted or with its axes exchanged cannot match.
    auto paint = [&](uint32_t colour) {
        int32_t rowBytes = 0;
        uint8_t* pixels = window->lockSurface(rowBytes);
        ASSERT_NE(pixels, nullptr);
        for (int32_t y = 0; y < height; ++y) {
            // Rows are reached through rowBytes, because a row of the surface may be longer than
            // its pixels.
            for (int32_t x = 0; x < width; ++x)
                reinterpret_cast<uint32_t*>(pixels + int64_t(y) * rowBytes)[x] = colour ^ uint32_t(x << 8 | y);
        }
        window->unlockSurface();
    };
    paint(0xff204000);
    window->present(HeadlessView::Rect{0, 0, width, height});
    // The whole memory is painted again but only a part is presented, so outside that part the
    // window must still show the first colour. This colour's alpha is not full, which tells
    // whether alpha leaks into what is shown.
    paint(0x80a00000);
    const HeadlessView::Rect part{30, 20, 50, 40};
    window->present(part);
    // Reads the pixels back from the window itself, not from the memory that was drawn into.
    const std::vector<uint32_t> shown = windowtest::readWindow(window->nativeWindow(), width, height);
    ASSERT_EQ(shown.size(), size_t(width) * size_t(height));
    int32_t wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The right and bottom edges are outside: x runs from 30 to 79 and y from 20 to 59.
            const bool inPart = x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.height;
            // At 30,20 the pattern is 1e14, so a01e14 is expected. At 29,20, just outside, it is
            // 1d14 over the first colour, which gives 205d14. The mask drops the alpha byte.
            const uint32_t expected = ((inPart ? 0x80a00000 : 0xff204000) ^ uint32_t(x << 8 | y)) & 0xffffff;
            // The count goes up for each wrong pixel but only the first is described; a failed
            // present could otherwise print 32000 messages.
            if (shown[size_t(y) * size_t(width) + size_t(x)] != expected && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": " << std::hex
                              << shown[size_t(y) * size_t(width) + size_t(x)] << " for " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace host

namespace host {
namespace {

// The input's calls, as words: touches with their view point, phase and
// taps.
class RecordedInput : public WindowInput {
public:
    void touchesBegan(const UITouchList& touches, size_t onView) override
    {
        // Keeps the count of touches on the view, which the window passes only when a touch
        // begins.
        record("began", touches, " on " + std::to_string(onView));
    }
    void touchesMoved(const UITouchList& touches) override { record("moved", touches, ""); }
    void touchesEnded(const UITouchList& touches) override { record("ended", touches, ""); }
    void touchesCancelled(const UITouchList& touches) override { record("cancelled", touches, ""); }
    void keyDown(uint32_t code, bool special) override { key("down", code, special); }
    void keyUp(uint32_t code, bool special) override { key("up", code, special); }
    void keyPress(uint32_t character) override { key("press", character, false); }

    void record(const char* what, const UITouchList& touches, const std::string& rest)
    {
        // Writes one entry for each touch, so a call with an empty list leaves no trace.
        // Coordinates lose their fraction.
        for (const auto& touch : touches)
            calls.push_back(std::string(what) + " " + std::to_string(int(touch->x)) + "," +
                            std::to_string(int(touch->y)) + " phase " + std::to_string(touch->phase) + " taps " +
                            std::to_string(touch->tapCount) + rest);
    }
    void key(const char* what, uint32_t code, bool special)
    {
        calls.push_back(std::string("key ") + what + " " + std::to_string(code) + (special ? " special" : ""));
    }

    std::vector<std::string> calls;
};

// The last argument is the mouse's id. SDL_TOUCH_MOUSEID there marks an event that SDL made up
// from a finger.
SDL_Event mouseButton(uint32_t type, int32_t x, int32_t y, uint8_t clicks, uint32_t which = 0)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    event.button.clicks = clicks;
    return event;
}

SDL_Event mouseMotion(int32_t x, int32_t y, uint32_t which = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// SDL gives a finger's place as a fraction of the window from 0 to 1, not in pixels as for the
// mouse.
SDL_Event finger(uint32_t type, SDL_FingerID id, float x, float y)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event key(uint32_t type, SDL_Keycode sym)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    return event;
}

SDL_Event text(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event holds a fixed array: longer text is cut to fit and stays terminated.
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    return event;
}

TEST_F(SdlWindowTest, TheMouseAndFingersAreTouchesInPointsAndKeysAreKeyCodes)
{
    std::unique_ptr<SdlWindow> window = openWindow();
    ASSERT_NE(window, nullptr);
    RecordedInput input;
    window->setInput(&input, 2);
    window->pumpEvents();
    // Drops whatever the new window's own events caused, so the list below starts with the first
    // pushed event.
    input.calls.clear();
    // The mouse at 40,60 is halved to 20,30. The finger at 0.5 and 0.25 of 200 by 160 is pixel
    // 100,40 and so point 50,20, and it is the second touch down, hence on 2. The mouse then moves
    // while the finger is still held, and each touch ends on its own.
    const SDL_Event events[] = {
        mouseButton(SDL_MOUSEBUTTONDOWN, 40, 60, 1),
        finger(SDL_FINGERDOWN, 7, 0.5F, 0.25F),
        // SDL's mouse twin of the finger goes nowhere.
        mouseButton(SDL_MOUSEBUTTONDOWN, 100, 40, 1, SDL_TOUCH_MOUSEID),
        mouseMotion(100, 40, SDL_TOUCH_MOUSEID),
        mouseMotion(44, 66),
        finger(SDL_FINGERUP, 7, 0.5F, 0.5F),
        mouseButton(SDL_MOUSEBUTTONUP, 44, 66, 2),
        key(SDL_KEYDOWN, SDLK_ESCAPE),
        key(SDL_KEYDOWN, SDLK_a),
        text("a\xC3\xA9"),
        key(SDL_KEYUP, SDLK_LSHIFT),
        key(SDL_KEYDOWN, SDLK_F13),
    };
    // Copied out of the constant array, because SDL_PushEvent takes a pointer to an event it may
    // change.
    for (SDL_Event event : events)
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    window->pumpEvents();
    // The move keeps the tap count of the press, and the release takes its own click count, 2. The
    // two characters of the text arrive as two presses, the second decoded from two bytes to code
    // point 233. Keys without a character are marked special.
    const std::vector<std::string> expected{
        "began 20,30 phase 0 taps 1 on 1",
        "began 50,20 phase 0 taps 1 on 2",
        "moved 22,33 phase 1 taps 1",
        "ended 50,40 phase 3 taps 1",
        "ended 22,33 phase 3 taps 2",
        "key down 19 special",
        "key down 97",
        "key press 97",
        "key press 233",
        "key up 101 special",
        "key down 53 special",
    };
    EXPECT_EQ(input.calls, expected);
    // The input is declared after the window and so ends first; the window must let go of it
    // before that.
    window->setInput(nullptr, 0);
}

} // namespace
} // namespace host

namespace host {
namespace {

// The application's idle timer switched off keeps the display's screen
// saver off while the window observes it, and on again with the timer.
TEST_F(SdlWindowTest, TheIdleTimerSwitchesTheScreenSaver)
{
    std::unique_ptr<SdlWindow> window = openWindow();
    ASSERT_NE(window, nullptr);
    Application application({});
    // Switched off before anyone observes, and the screen saver then set on, so the first check
    // can pass only if attaching the observer passes on the state.
    application.setIdleTimerDisabled(true);
    SDL_EnableScreenSaver();
    application.setIdleTimerObserver(window.get());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "the window hears the state at once";
    // True comes twice in a row, so repeating a state must not toggle the saver back.
    const bool steps[] = {false, true, true, false};
    for (bool disabled : steps) {
        application.setIdleTimerDisabled(disabled);
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, !disabled) << disabled;
    }
    application.setIdleTimerObserver(nullptr);
    // The last step left the saver on. With the observer gone this change must not reach it,
    // though the application still remembers it.
    application.setIdleTimerDisabled(true);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "an application without an observer only records";
    EXPECT_TRUE(application.idleTimerDisabled());
}

// A native control that begins editing starts the window's text input,
// whose rectangle lies at the control's frame in the window's pixels.
TEST_F(SdlWindowTest, AControlThatBeginsEditingStartsTextInputAtItsFrame)
{
    std::unique_ptr<SdlWindow> window = openWindow();
    ASSERT_NE(window, nullptr);
    // The test concerns text input alone, so this input ignores what it is told.
    struct NoInput : WindowInput {
        void touchesBegan(const UITouchList&, size_t) override {}
        void touchesMoved(const UITouchList&) override {}
        void touchesEnded(const UITouchList&) override {}
        void touchesCancelled(const UITouchList&) override {}
        void keyDown(uint32_t, bool) override {}
        void keyUp(uint32_t, bool) override {}
        void keyPress(uint32_t) override {}
    } input;
    window->setInput(&input, 2);
    UIView stage{ViewRect{0, 20, 320, 460}};
    UITextControl field{UITextControl::kField, ViewRect{10, 100, 200, 30.4}};
    stage.addSubview(&field);
    // The frames add up before scaling: y is 20 plus 100, times 2, which is 240. The height of
    // 30.4 doubles to 60.8 and comes out as 61 whole pixels.
    const HeadlessView::Rect at = SdlWindow::textInputRect(field, 2);
    EXPECT_EQ(at.x, 20);
    EXPECT_EQ(at.y, 240);
    EXPECT_EQ(at.width, 400);
    EXPECT_EQ(at.height, 61);
    // SDL may have text input running from the start, so it is stopped first; the check below then
    // speaks for the control alone.
    SDL_StopTextInput();
    ASSERT_TRUE(field.becomeFirstResponder());
    EXPECT_TRUE(SDL_IsTextInputActive());
    field.resignFirstResponder();
    stage.removeFromSuperview();
    // Ended by hand rather than at the end of the scope, so that the listener can be checked
    // afterwards and the input, declared later, is still alive while the window goes.
    window.reset();
    EXPECT_EQ(UITextControl::editingListenerContext(), nullptr) << "the window's listener goes with it";
}

} // namespace
} // namespace host
