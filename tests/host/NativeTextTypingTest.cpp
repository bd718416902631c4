// A native text control that edits takes the window's typing: real SDL
// events pushed into the window's source, no keyboard needed.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/clipboard/Clipboard.h"
#include "host/uikit/UITextControl.h"
#include "host/uikit/WindowInput.h"
#include "host/window/SdlTouchSource.h"

namespace host {
namespace {

// Stands in for the stage: whatever no text control takes arrives here and is logged. Touches are
// ignored.
class RecordingInput : public WindowInput {
public:
    void touchesBegan(const UITouchList&, size_t) override {}
    void touchesMoved(const UITouchList&) override {}
    void touchesEnded(const UITouchList&) override {}
    void touchesCancelled(const UITouchList&) override {}
    void keyDown(uint32_t code, bool) override { keys.push_back("down " + std::to_string(code)); }
    void keyUp(uint32_t code, bool) override { keys.push_back("up " + std::to_string(code)); }
    void keyPress(uint32_t character) override { keys.push_back("press " + std::to_string(character)); }

    std::vector<std::string> keys;
};

class ReturnCounter : public UITextControlDelegate {
public:
    // Returning true accepts the key; the field's text must stay without a line break all the
    // same.
    bool shouldReturn(UITextControl&) override
    {
        ++returns;
        return true;
    }
    int returns = 0;
};

class NativeTextTypingTest : public ::testing::Test {
protected:
    // The clipboard is process-wide, so TearDown has to remove it before this fixture's member is
    // destroyed.
    void SetUp() override { Clipboard::install(&clipboard); }
    void TearDown() override { Clipboard::install(nullptr); }

    void type(const char* utf8)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event starts zeroed and one byte is left uncopied, so the text stays terminated;
        // longer input is cut.
        std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
        EXPECT_TRUE(source.handle(event));
    }
    void compose(const char* utf8)
    {
        SDL_Event event{};
        event.type = SDL_TEXTEDITING;
        std::strncpy(event.edit.text, utf8, sizeof(event.edit.text) - 1);
        EXPECT_TRUE(source.handle(event));
    }
    // Sends a whole keystroke, down and then up, and expects the source to take both halves.
    void key(SDL_Keycode code, uint16_t mod = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        event.key.keysym.mod = mod;
        EXPECT_TRUE(source.handle(event));
        event.type = SDL_KEYUP;
        EXPECT_TRUE(source.handle(event));
    }

    InProcessClipboard clipboard;
    RecordingInput input;
    // Refers to input, which therefore has to be declared, and so built, before it.
    SdlTouchSource source{input, 2};
    UITextControl field{UITextControl::kField, ViewRect{0, 0, 200, 30}};
};

TEST_F(NativeTextTypingTest, TextAndEditingKeysReachTheEditingControlNotTheStage)
{
    ASSERT_TRUE(field.becomeFirstResponder());
    type("Hel");
    // Composed text is only marked, and the next typed text replaces it: "Hel" with "l" marked,
    // then "loé", gives "Helloé" and not "Hellloé".
    compose("l");
    EXPECT_EQ(field.markedText(), u"l");
    type("lo\xc3\xa9");
    EXPECT_EQ(field.markedText(), u"");
    EXPECT_EQ(field.text(), u"Hello\u00e9");
    // Backspace leaves "Hello"; Home and Delete leave "ello". Right moves behind the "e", so "E"
    // gives "eEllo", and End with Left puts the dash before the "o": "eEll-o".
    key(SDLK_BACKSPACE);
    key(SDLK_HOME);
    key(SDLK_DELETE);
    key(SDLK_RIGHT);
    type("E");
    key(SDLK_END);
    key(SDLK_LEFT);
    type("-");
    EXPECT_EQ(field.text(), u"eEll-o");
    EXPECT_TRUE(input.keys.empty());

    // Without an editing control the same events go to the stage: text as a press of its character
    // code, 120 for "x", and Backspace as down and up of 8.
    field.resignFirstResponder();
    type("x");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(field.text(), u"eEll-o");
    EXPECT_EQ(input.keys, (std::vector<std::string>{"press 120", "down 8", "up 8"}));
}

TEST_F(NativeTextTypingTest, SelectAllCopyCutAndPasteGoThroughTheClipboard)
{
    ASSERT_TRUE(field.becomeFirstResponder());
    type("abc");
    key(SDLK_a, KMOD_LCTRL);
    key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard.plainText(Clipboard::kUnicodeVersion), "abc");
    // Drops the selection and leaves the caret at its end, so the paste appends instead of
    // replacing "abc".
    key(SDLK_RIGHT);
    key(SDLK_v, KMOD_RCTRL);
    EXPECT_EQ(field.text(), u"abcabc");
    // Location 1 and length 2 select "bc" in "abcabc"; cutting them leaves "aabc".
    field.setSelectedRange({1, 2});
    key(SDLK_x, KMOD_LCTRL);
    EXPECT_EQ(field.text(), u"aabc");
    EXPECT_EQ(clipboard.plainText(Clipboard::kUnicodeVersion), "bc");

    // A secure field gives nothing away.
    field.setSecureTextEntry(true);
    key(SDLK_a, KMOD_LCTRL);
    // The cut is refused as a whole: neither the text nor the earlier "bc" on the clipboard
    // changes.
    key(SDLK_x, KMOD_LCTRL);
    EXPECT_EQ(field.text(), u"aabc");
    EXPECT_EQ(clipboard.plainText(Clipboard::kUnicodeVersion), "bc");
}

TEST_F(NativeTextTypingTest, ReturnIsTheFieldsAndALineBreakTheTextViews)
{
    ReturnCounter delegate;
    field.setDelegate(&delegate);
    ASSERT_TRUE(field.becomeFirstResponder());
    type("a");
    key(SDLK_RETURN);
    // The keypad's Enter counts as Return, which makes two calls to the delegate.
    key(SDLK_KP_ENTER);
    EXPECT_EQ(delegate.returns, 2);
    EXPECT_EQ(field.text(), u"a");

    UITextControl view{UITextControl::kTextView, ViewRect{0, 0, 200, 100}};
    // Taking over the editing ends the field's, so the keys below reach the text view alone.
    ASSERT_TRUE(view.becomeFirstResponder());
    EXPECT_FALSE(field.isFirstResponder()) << "one control edits at a time";
    type("a");
    key(SDLK_RETURN);
    type("b");
    EXPECT_EQ(view.text(), u"a\nb");
}

} // namespace
} // namespace host
