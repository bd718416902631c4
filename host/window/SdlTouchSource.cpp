/*
 * Sorts each SDL event in two stages: a native text control that is first responder gets typing
 * first, and what it leaves becomes touches or keys for the window input. Touches live in a map
 * from press to release, keyed by finger or by the mouse's own key, and one shared UITouch is
 * updated through its begin, moves and end. Positions arrive in window pixels and leave in points,
 * so setWindowSize has to run before finger events mean anything. Keys and typed text travel
 * separately: a key press gives a code, the text event gives the characters.
 */
#include "host/window/SdlTouchSource.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "host/clipboard/Clipboard.h"
#include "host/codepage/CodePage.h"
#include "host/uikit/UITextControl.h"

namespace host {

namespace {

struct SpecialKey {
    SDL_Keycode key;
    uint32_t code;
};

// Left and right modifiers share one code, as do the two Return keys, so the receiver cannot tell
// them apart.
constexpr SpecialKey kSpecialKeys[] = {
    {SDLK_LEFT, 1},       {SDLK_RIGHT, 2},     {SDLK_HOME, 3},         {SDLK_END, 4},
    {SDLK_INSERT, 5},     {SDLK_DELETE, 6},    {SDLK_CLEAR, 7},        {SDLK_BACKSPACE, 8},
    {SDLK_RETURN, 13},    {SDLK_KP_ENTER, 13}, {SDLK_UP, 14},          {SDLK_DOWN, 15},
    {SDLK_PAGEUP, 16},    {SDLK_PAGEDOWN, 17}, {SDLK_TAB, 18},         {SDLK_ESCAPE, 19},
    {SDLK_PAUSE, 22},     {SDLK_CAPSLOCK, 23}, {SDLK_NUMLOCKCLEAR, 24}, {SDLK_SCROLLLOCK, 25},
    {SDLK_MENU, 77},      {SDLK_APPLICATION, 58}, {SDLK_AC_BACK, 81},    {SDLK_AC_SEARCH, 90},
    {SDLK_LSHIFT, 101},   {SDLK_RSHIFT, 101},  {SDLK_LCTRL, 102},      {SDLK_RCTRL, 102},
    {SDLK_LGUI, 103},     {SDLK_RGUI, 103},    {SDLK_LALT, 104},       {SDLK_RALT, 104},
};
constexpr uint32_t kFirstFunctionKey = 41;
constexpr int kUtf8CodePage = 65001;

std::u16string utf16Of(const char* utf8)
{
    // The length comes from strlen, so the text must end in a NUL and is cut at its first one.
    return windowsCodePageToUtf16(kUtf8CodePage, utf8, std::strlen(utf8));
}

// The selected text on the clipboard; a secure field gives none away.
bool copySelection(const UITextControl& control)
{
    // The range counts UTF-16 units, as it indexes the control's UTF-16 text directly; a location
    // beyond the end would make substr throw.
    const UITextControl::Range& range = control.selectedRange();
    if (control.secureTextEntry() || range.length == 0)
        return false;
    const std::u16string selected = control.text().substr(range.location, range.length);
    std::string utf8;
    if (!utf16ToWindowsCodePage(kUtf8CodePage, selected.data(), selected.size(), utf8))
        return false;
    Clipboard::current().setPlainText(utf8, Clipboard::kUnicodeVersion);
    return true;
}

// The next code point of UTF-8 text, or 0 at its end or at a malformed
// sequence, which ends the text.
uint32_t nextCodePoint(const unsigned char*& text)
{
    const uint32_t lead = *text;
    if (lead == 0)
        return 0;
    // The lead byte's high bits tell how many continuation bytes follow; a stray continuation byte
    // or 0xF8 and above gives -1.
    int32_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0)
        return 0;
    // The shift leaves just the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // extra bytes. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9.
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    ++text;
    for (; extra > 0; --extra, ++text) {
        // The closing NUL fails this test too, so a sequence cut short never reads past the end of
        // the string.
        if ((*text & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (*text & 0x3F);
    }
    return code;
}

} // namespace

uint32_t SdlTouchSource::specialKeyCode(int32_t sdlKey)
{
    for (const SpecialKey& special : kSpecialKeys) {
        if (special.key == sdlKey)
            return special.code;
    }
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return kFirstFunctionKey + uint32_t(sdlKey - SDLK_F1);
    // SDL's codes for F13 and up do not follow on from F12, so they need their own range. F12
    // gives 52 and F13 gives 41 + 12 = 53.
    if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F15)
        return kFirstFunctionKey + 12 + uint32_t(sdlKey - SDLK_F13);
    return 0;
}

bool SdlTouchSource::handle(const SDL_Event& event)
{
    // Editing goes first, or a key typed into a control would also reach the stage. Pointer events
    // are not taken there and carry on below.
    if (handleEditing(event))
        return true;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return false;
        if (event.type == SDL_MOUSEBUTTONDOWN)
            begin(kMouseTouch, event.button.x, event.button.y, event.button.timestamp, event.button.clicks);
        else
            end(kMouseTouch, event.button.x, event.button.y, event.button.timestamp, event.button.clicks);
        return true;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return false;
        // Motion with no button down comes here too; move finds no touch for it and reports
        // nothing, yet the event counts as handled.
        move(kMouseTouch, event.motion.x, event.motion.y, event.motion.timestamp);
        return true;
    case SDL_FINGERDOWN:
        // Finger positions run from 0 to 1 across the window: 0.5 in a window 640 pixels wide is
        // pixel 320, which begin turns into point 160 at scale 2.
        begin(int64_t(event.tfinger.fingerId), event.tfinger.x * m_width, event.tfinger.y * m_height,
              event.tfinger.timestamp, 1);
        return true;
    case SDL_FINGERMOTION:
        move(int64_t(event.tfinger.fingerId), event.tfinger.x * m_width, event.tfinger.y * m_height,
             event.tfinger.timestamp);
        return true;
    case SDL_FINGERUP:
        end(int64_t(event.tfinger.fingerId), event.tfinger.x * m_width, event.tfinger.y * m_height,
            event.tfinger.timestamp, 1);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return handleKey(event);
    case SDL_TEXTINPUT:
        handleText(event.text.text);
        return true;
    default:
        return false;
    }
}

void SdlTouchSource::begin(int64_t key, double x, double y, uint32_t timestampMs, int32_t taps)
{
    // A touch that begins again without its end (a lost release) ends
    // first.
    if (m_touches.count(key) != 0)
        end(key, x, y, timestampMs, taps);
    auto touch = std::make_shared<UITouch>();
    touch->phase = UITouch::kBegan;
    touch->timestamp = timestampMs / 1000.0;
    touch->tapCount = taps;
    touch->x = x / m_scale;
    touch->y = y / m_scale;
    m_touches[key] = touch;
    // The new touch is already in the map, so the count passed on includes it: a second finger
    // reports 2.
    m_input.touchesBegan({touch}, m_touches.size());
}

void SdlTouchSource::move(int64_t key, double x, double y, uint32_t timestampMs)
{
    // A touch that never began here, or has already ended, is ignored.
    auto found = m_touches.find(key);
    if (found == m_touches.end())
        return;
    UITouch& touch = *found->second;
    touch.phase = UITouch::kMoved;
    touch.timestamp = timestampMs / 1000.0;
    touch.x = x / m_scale;
    touch.y = y / m_scale;
    m_input.touchesMoved({found->second});
}

void SdlTouchSource::end(int64_t key, double x, double y, uint32_t timestampMs, int32_t taps)
{
    auto found = m_touches.find(key);
    if (found == m_touches.end())
        return;
    // This reference keeps the touch alive once the map lets go of it. Erasing comes before the
    // report, so the map no longer holds the touch while the receiver handles its end.
    std::shared_ptr<UITouch> touch = found->second;
    m_touches.erase(found);
    touch->phase = UITouch::kEnded;
    touch->timestamp = timestampMs / 1000.0;
    touch->tapCount = taps;
    touch->x = x / m_scale;
    touch->y = y / m_scale;
    m_input.touchesEnded({touch});
}

bool SdlTouchSource::handleKey(const SDL_Event& event)
{
    const SDL_Keycode key = event.key.keysym.sym;
    const uint32_t special = specialKeyCode(key);
    uint32_t code = special;
    if (special == 0) {
        // A key that types a character goes by its unshifted character.
        if (key <= 0 || key > 0x7E || key < 0x20)
            return false;
        code = uint32_t(key);
    }
    // The flag keeps the two number ranges apart: 41 is F1 when special and a closing parenthesis
    // when not.
    if (event.type == SDL_KEYDOWN)
        m_input.keyDown(code, special != 0);
    else
        m_input.keyUp(code, special != 0);
    return true;
}

bool SdlTouchSource::handleEditing(const SDL_Event& event)
{
    UITextControl* control = UITextControl::firstResponder();
    if (!control)
        return false;
    switch (event.type) {
    case SDL_TEXTINPUT:
        control->insertText(utf16Of(event.text.text));
        return true;
    case SDL_TEXTEDITING:
        // Composition text is marked rather than inserted; it is replaced as the input method goes
        // on, and the final text comes as SDL_TEXTINPUT.
        control->setMarkedText(utf16Of(event.edit.text));
        return true;
    case SDL_KEYDOWN:
        handleEditingKey(*control, event.key.keysym.sym, (event.key.keysym.mod & KMOD_CTRL) != 0);
        // Every press is consumed while a control edits, even one that handleEditingKey does
        // nothing with, so none leaks to the stage.
        return true;
    case SDL_KEYUP:
        // The control took the press; its release is no key of the stage's.
        return true;
    default:
        return false;
    }
}

void SdlTouchSource::handleEditingKey(UITextControl& target, int32_t key, bool withCtrl)
{
    if (withCtrl) {
        if (key == SDLK_a) {
            target.selectAll();
        } else if (key == SDLK_c) {
            copySelection(target);
        } else if (key == SDLK_x) {
            // The deletion hangs on the copy: with nothing selected, in a secure field or after a
            // failed conversion, the text stays as it was.
            if (copySelection(target))
                target.deleteBackward();
        } else if (key == SDLK_v) {
            if (const auto pasted = Clipboard::current().plainText(Clipboard::kUnicodeVersion))
                target.insertText(utf16Of(pasted->c_str()));
        }
        // Ctrl with any other key ends here, so Ctrl+Left does not move the caret.
        return;
    }
    switch (key) {
    case SDLK_BACKSPACE:
        target.deleteBackward();
        break;
    case SDLK_DELETE:
        target.deleteForward();
        break;
    case SDLK_LEFT:
        target.moveCaret(-1);
        break;
    case SDLK_RIGHT:
        target.moveCaret(1);
        break;
    case SDLK_HOME:
        target.moveCaretToEdge(false);
        break;
    case SDLK_END:
        target.moveCaretToEdge(true);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        target.pressReturn();
        break;
    default:
        break; // characters come as text
    }
}

void SdlTouchSource::handleText(const char* utf8)
{
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    // The decoder returns 0 both at the end and at a malformed sequence, so characters before a
    // bad one are still delivered and the rest is dropped.
    while (const uint32_t character = nextCodePoint(text))
        m_input.keyPress(character);
}

} // namespace host
