#include "platform/ios/stage/CTStageInput.h"

namespace vyr {

namespace {

constexpr uint32_t kDeleteKey = 6;
constexpr uint32_t kBackspaceKey = 8;

} // namespace

// The window's typed text carries characters only: the keys that delete
// text bring their key press with their key down, as a keyboard's own
// character would, so that a focused field hears them.
bool CTStageInput::deletesText(uint32_t code, bool special)
{
    return special && (code == kDeleteKey || code == kBackspaceKey);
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
    if (deletesText(code, special)) {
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
