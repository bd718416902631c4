#include "platform/ios/stage/CTStageInput.h"

namespace vyr {

ZephylKey CTStageInput::record(uint32_t code, bool special, bool down)
{
    return ZephylKey(code, special, false, false, false, false, false, false, down, 0);
}

void CTStageInput::keyDown(uint32_t code, bool special)
{
    ZephylKey key = record(code, special, true);
    if (m_keys)
        m_keys->postKeyDown(key);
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
