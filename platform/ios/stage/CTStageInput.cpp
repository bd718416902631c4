#include "platform/ios/stage/CTStageInput.h"

namespace vyr {

namespace {

constexpr uint32_t kLeftKey = 1;
constexpr uint32_t kRightKey = 2;
constexpr uint32_t kDeleteKey = 6;
constexpr uint32_t kBackspaceKey = 8;
constexpr uint32_t kEnterKey = 13;
constexpr uint32_t kUpKey = 14;
constexpr uint32_t kDownKey = 15;
constexpr uint32_t kTabKey = 18;

} // namespace

// The window's typed text carries characters only: the keys that delete
// text, and those the view's focus handling moves or presses the highlight
// with (Tab, the arrows, Enter), bring their key press with their key down,
// as a keyboard's own character would, so that a focused field or the
// highlight hears them.
bool CTStageInput::bringsKeyPress(uint32_t code, bool special)
{
    if (!special)
        return false;
    switch (code) {
    case kDeleteKey:
    case kBackspaceKey:
    case kTabKey:
    case kEnterKey:
    case kLeftKey:
    case kRightKey:
    case kUpKey:
    case kDownKey:
        return true;
    default:
        return false;
    }
}

ZephylKey CTStageInput::record(uint32_t code, bool special, bool down)
{
    return ZephylKey(code, special, false, false, false, false, false, false, down, 0);
}

void CTStageInput::keyDown(uint32_t code, bool special)
{
    ZephylKey key = record(code, special, true);
    if (!m_keys)
        return;
    m_keys->postKeyDown(key);
    if (bringsKeyPress(code, special)) {
        ZephylKey press = record(code, special, true);
        m_keys->postKeyPress(press);
    }
}

void CTStageInput::keyUp(uint32_t code, bool special)
{
    ZephylKey key = record(code, special, false);
    if (m_keys)
        m_keys->postKeyUp(key);
}

void CTStageInput::keyPress(uint32_t character)
{
    ZephylKey key = record(character, false, true);
    if (m_keys)
        m_keys->postKeyPress(key);
}

} // namespace vyr
