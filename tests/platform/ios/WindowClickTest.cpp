// A click of the display server's pointer on the program's window reaches a
// sprite of the movie on the stage: the server's button events become the
// window's touch, the stage view's mouse emulation, the player's view and
// the core's dispatch, and the sprite's listeners hear them at the stage
// point under the pointer: the stage shows its pixels one to one in the
// window, whatever the window's scale and the stage view's.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "host/uikit/UITextControl.h"
#include "host/window/SdlWindow.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/textedit/TextEditController.h"
#include "player/text/field/RichEditField.h"
#include "platform/ios/ShellStageInput.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "tests/Eventually.h"
#include "tests/platform/ios/FirstSprite.h"
#include "tests/platform/ios/XTestPointer.h"
#include "tests/host/XWindowPixels.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/gc/RCObject.h"

namespace vyr {
namespace {

// A 60 px square in a sprite at (120, 60) of a 200 x 150 stage.
constexpr const char* kSpriteMovie = R"(movie version 10 size 200px 150px rate 30
shape 1 version 3
  fill solid #2050c0
  move 0 0
  fill0 1
  to 60px 0
  to 60px 60px
  to 0 60px
  to 0 0
end
sprite 2 frames 1
  place 1 depth 1
  frame
end
place 2 depth 1 matrix translate 120px 60px
frame
)";

// SDL drops a click within 10 ms of the window's focus.
constexpr uint32_t kFocusSettlingMs = 50;

struct Heard {
    std::string type;
    int32_t stageX;
    int32_t stageY;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& heard)
{
    return out << heard.type << " at " << heard.stageX << "," << heard.stageY;
}

// The sprite's listeners of the button's events.
class ClickListeners : public coreplayer::ScriptEventReceiver {
public:
    bool hasListener(coreplayer::BroadcastType) const override { return false; }
    void dispatchBroadcast(const coreplayer::BroadcastEvent&) override {}
    bool dispatchPointerEvent(const coreplayer::PointerEvent& event) override
    {
        const std::string type = event.type;
        if (type != "mouseDown" && type != "mouseUp" && type != "click")
            return false;
        heard.push_back({type, event.stageX, event.stageY});
        return true;
    }
    std::vector<Heard> heard;
};

// The script object the sprite's receiver stands for.
class ClickScriptObject : public TVgc::RCObject {};

// Movies without script code whose one scripted node is the sprite.
class ClickTagHost : public stagetest::StageTagHost {
public:
    using StageTagHost::StageTagHost;
    coreplayer::ScriptEventReceiver* eventReceiver(const coreplayer::SObject* node) const override
    {
        return node == sprite ? &listeners : nullptr;
    }
    const coreplayer::SObject* sprite = nullptr;
    mutable ClickListeners listeners;
};

// Hands the window's input on to the stage and counts the touches that
// ended: a click is whole once its release came.
class CountingInput final : public host::WindowInput {
public:
    explicit CountingInput(host::WindowInput& stage) : m_stage(stage) {}
    void touchesBegan(const host::UITouchList& touches, size_t onView) override { m_stage.touchesBegan(touches, onView); }
    void touchesMoved(const host::UITouchList& touches) override { m_stage.touchesMoved(touches); }
    void touchesEnded(const host::UITouchList& touches) override
    {
        m_stage.touchesEnded(touches);
        ended += touches.size();
    }
    void touchesCancelled(const host::UITouchList& touches) override { m_stage.touchesCancelled(touches); }
    void keyDown(uint32_t code, bool special) override { m_stage.keyDown(code, special); }
    void keyUp(uint32_t code, bool special) override { m_stage.keyUp(code, special); }
    void keyPress(uint32_t character) override { m_stage.keyPress(character); }
    size_t ended = 0;

private:
    host::WindowInput& m_stage;
};

class WindowClickTest : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        if (!windowtest::haveDisplay())
            GTEST_SKIP() << "no display server";
        if (!pointer.unavailable().empty())
            GTEST_SKIP() << pointer.unavailable();
        // A window of the movie's size in pixels whose points are two
        // pixels each; the stage view's scale is the application's (1
        // unless it asks for high resolution).
        profile.screenWidth = 100;
        profile.screenHeight = 75;
        profile.scale = 2;
        std::string error;
        window = host::SdlWindow::open("click test", profile, 0, &error);
        ASSERT_NE(window, nullptr) << error;
        host::EaglContext::useDisplay(window->nativeWindow().display);
        clock.install();
        host::RunLoop::installMain(&loop);
        scope.emplace(gc);
        globals = new CTGlobals();
        player = static_cast<CTPlayer*>(globals->createPlatformPlayer(gc));
        tagHost.emplace(player);
        stageView.emplace(*window, ShellStageInput::pixelsPerPoint());
        stageView->setPlayer(player);
        player->attachStageView(&*stageView);
    }

    void TearDown() override
    {
        if (window)
            window->setInput(nullptr, 0);
        input.reset();
        if (sprite)
            sprite->setScriptObject(nullptr);
        stage.reset();
        if (player)
            player->detachStageView();
        stageView.reset();
        tagHost.reset();
        delete player;
        delete globals;
        scope.reset();
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
        host::EaglContext::useDisplay(nullptr);
        window.reset();
        OwnedGCFixture::TearDown();
    }

    // The movie on the stage of the application's stage view, the window's
    // input going to the player.
    void playMovie(const char* description)
    {
        const std::filesystem::path path =
            std::filesystem::path(testing::TempDir()) / ("window-click-" + std::to_string(getpid()) + ".swf");
        const std::vector<uint8_t> bytes =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("click.swfd", description, ".").movie);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        stage.emplace(*player, *window, *tagHost, &*stageView);
        std::string error;
        ASSERT_TRUE(stage->load(path.string(), error)) << error;
        std::filesystem::remove(path);
        input.emplace(*player, *window, loop, nullptr);
        counting.emplace(input->windowInput());
        window->setInput(&*counting, ShellStageInput::pixelsPerPoint());
    }

    // The sprite movie, its sprite heard by the tag host's listeners.
    void playSpriteMovie()
    {
        playMovie(kSpriteMovie);
        ASSERT_FALSE(HasFatalFailure());
        sprite = stagetest::firstSprite(stage->displayList()->rootNode());
        ASSERT_NE(sprite, nullptr);
        sprite->setScriptObject(new (gc) ClickScriptObject);
        tagHost->sprite = sprite;
    }

    windowtest::XTestPointer pointer;
    host::DeviceProfile profile;
    std::unique_ptr<host::SdlWindow> window;
    host::VirtualClock clock{5000};
    host::VirtualRunLoop loop{clock};
    std::optional<TVgc::GCThreadScope> scope;
    CTGlobals* globals = nullptr;
    CTPlayer* player = nullptr;
    std::optional<ClickTagHost> tagHost;
    std::optional<CTAppStageView> stageView;
    std::optional<MovieStage> stage;
    coreplayer::SObject* sprite = nullptr;
    std::optional<ShellStageInput> input;
    std::optional<CountingInput> counting;
};

TEST_F(WindowClickTest, AClickOnTheSpriteReachesItsListenersAtTheStagePointOfTheWindowsScale)
{
    playSpriteMovie();
    ASSERT_FALSE(HasFatalFailure());
    // Far from the windows of other tests sharing the server.
    const unsigned long shown = window->nativeWindow().window;
    pointer.placeOnTop(shown, 1300, 1350);
    // Without a window manager the window takes the focus when the
    // pointer comes in, and SDL drops a click that comes within a few
    // milliseconds of the focus: the pointer comes in first, and the clicks
    // wait until the focus has settled.
    std::string error;
    ASSERT_TRUE(pointer.moveTo(shown, 1, 1, error)) << error;
    // A window of another test sharing the server may hold the focus it was
    // given when it was mapped: the window asks for it until it has it.
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->windowId());
    ASSERT_NE(sdlWindow, nullptr);
    ASSERT_TRUE(eventually([&] {
        window->pumpEvents();
        SDL_Window* focused = SDL_GetKeyboardFocus();
        if (focused == sdlWindow)
            return true;
        SDL_SetWindowInputFocus(sdlWindow);
        return false;
    })) << "the window never took the focus";
    const uint32_t focusedAt = SDL_GetTicks();
    ASSERT_TRUE(eventually([&] {
        window->pumpEvents();
        return SDL_GetTicks() > focusedAt + kFocusSettlingMs;
    }));
    const struct {
        int32_t windowX;
        int32_t windowY;
        std::vector<Heard> heard;
    } clicks[] = {
        // The stage's pixels are the window's from its top left corner,
        // whatever the window's scale: the stage point halved or doubled
        // would miss.
        {40, 30, {}},
        {150, 90, {{"mouseDown", 150, 90}, {"mouseUp", 150, 90}, {"click", 150, 90}}},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(testing::Message() << "window pixel " << click.windowX << "," << click.windowY);
        window->pumpEvents();
        tagHost->listeners.heard.clear();
        const size_t ended = counting->ended;
        ASSERT_TRUE(pointer.moveTo(shown, click.windowX, click.windowY, error)) << error;
        pointer.click();
        EXPECT_TRUE(eventually([&] {
            window->pumpEvents();
            return counting->ended > ended;
        })) << "the release never reached the stage";
        EXPECT_EQ(tagHost->listeners.heard, click.heard);
    }
}

// An input field of a movie with a font of a few glyphs.
constexpr const char* kFieldMovie = R"(movie version 10 size 200px 150px rate 30
font 1 version 3 name "M" layout ascent 16384 descent 4096
  glyph 32 advance 10240
  glyph 72 advance 10240
  glyph 101 advance 10240
  glyph 108 advance 10240
  glyph 111 advance 10240
end
edit_text 2 bounds 0 4000 0 400 font 1 height 240
place 2 depth 1 matrix translate 20px 20px
frame
)";

TEST_F(WindowClickTest, TextTypedIntoTheWindowEditsTheFocusedInputFieldThroughItsNativeEditor)
{
    // The program installs the field engine for edit texts; the test does
    // as it does.
    coreplayer::RichEdit::installFactory(coreplayer::RichEditField::createFor);
    struct Uninstall {
        ~Uninstall() { coreplayer::RichEdit::installFactory(nullptr); }
    } uninstall;
    playMovie(kFieldMovie);
    ASSERT_FALSE(HasFatalFailure());
    coreplayer::DisplayList* list = stage->displayList();
    // The root movie's node holds the field.
    coreplayer::SObject* movie = list->rootNode()->firstChild();
    ASSERT_NE(movie, nullptr);
    coreplayer::SObject* node = movie->firstChild();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->kind(), coreplayer::SCharacter::kEditText);
    auto* field = static_cast<coreplayer::RichEditField*>(node->aux().textField);
    ASSERT_NE(stage->textEditor(), nullptr);
    // The field's focus brings the keyboard and the native editor up.
    list->applyFocus(node, true);
    ASSERT_NE(host::UITextControl::firstResponder(), nullptr);
    EXPECT_EQ(host::UITextControl::firstResponder(), stage->textEditor()->textField());
    EXPECT_TRUE(stage->keyboard().shown());
    EXPECT_TRUE(field->flags() & coreplayer::RichEditField::kNoRedrawOnEdit);
    // What the display server would send while text input runs.
    for (const char* letter : {"H", "e", "l", "l", "o"}) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = window->windowId();
        std::strncpy(event.text.text, letter, sizeof(event.text.text) - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    window->pumpEvents();
    EXPECT_EQ(field->copyText(0, field->textLength(), u'\n'), u"Hello");
    // The focus leaving the field ends the editing and sends the keyboard
    // down; the field draws its own text again.
    list->applyFocus(nullptr, true);
    EXPECT_EQ(host::UITextControl::firstResponder(), nullptr);
    EXPECT_FALSE(stage->keyboard().shown());
    EXPECT_FALSE(field->flags() & coreplayer::RichEditField::kNoRedrawOnEdit);
    EXPECT_EQ(field->copyText(0, field->textLength(), u'\n'), u"Hello");
}

} // namespace
} // namespace vyr
