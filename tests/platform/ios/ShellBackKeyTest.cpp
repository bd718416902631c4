// The desktop's Escape, SDL's "AC Back" and a touch file's "Back" are the
// device's back key, whose script key code is Keyboard.BACK; other keys
// keep their way.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "platform/host/window/SdlTouchSource.h"
#include "platform/ios/ShellStageInput.h"
#include "platform/ios/stage/TouchScript.h"
#include "player/core/player/ZephylKey.h"

namespace vyr {
namespace {

ZephylKey keyOf(uint32_t code, bool special)
{
    return ZephylKey(code, special, false, false, false, false, false, false, true, 0);
}

TEST(ShellBackKeyTest, EscapeAndTheDevicesBackKeyAreTheBackKey)
{
    const struct {
        const char* name;
        bool back;
    } named[] = {{"Escape", true}, {"Back", true}, {"Enter", false}, {"Menu", false}, {"b", false}};
    for (const auto& c : named) {
        uint32_t code = 0;
        bool special = false;
        ASSERT_TRUE(TouchScript::keyForName(c.name, code, special)) << c.name;
        EXPECT_EQ(ShellStageInput::isBackKey(keyOf(code, special)), c.back) << c.name;
    }
    const struct {
        SDL_Keycode key;
        bool back;
    } typed[] = {{SDLK_ESCAPE, true}, {SDLK_AC_BACK, true}, {SDLK_BACKSPACE, false}, {SDLK_MENU, false}};
    for (const auto& c : typed) {
        const uint32_t code = host::SdlTouchSource::specialKeyCode(c.key);
        ASSERT_NE(code, 0u) << SDL_GetKeyName(c.key);
        EXPECT_EQ(ShellStageInput::isBackKey(keyOf(code, true)), c.back) << SDL_GetKeyName(c.key);
    }
    ZephylKey back = keyOf(ShellStageInput::kBackKey, true);
    EXPECT_EQ(keyEventToKeyCode(back), 16777238) << "Keyboard.BACK";
}

} // namespace
} // namespace vyr
