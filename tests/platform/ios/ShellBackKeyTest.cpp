// The desktop's Escape, SDL's "AC Back" and a touch file's "Back" are the
// device's back key, whose script key code is Keyboard.BACK; the device's
// menu and search keys go the same way with theirs; other keys keep their
// way.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "host/window/SdlTouchSource.h"
#include "platform/ios/ShellStageInput.h"
#include "platform/ios/stage/TouchScript.h"
#include "player/core/player/ZephylKey.h"

namespace vyr {
namespace {

// Fixes the remaining constructor arguments, so two keys made here differ in nothing but their
// code and their special flag.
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
        // An unknown name ends the test here; otherwise code would stay 0 and the rows expecting
        // false could pass without testing a key.
        ASSERT_TRUE(TouchScript::keyForName(c.name, code, special)) << c.name;
        EXPECT_EQ(ShellStageInput::isBackKey(keyOf(code, special)), c.back) << c.name;
    }
    const struct {
        SDL_Keycode key;
        bool back;
    } typed[] = {{SDLK_ESCAPE, true}, {SDLK_AC_BACK, true}, {SDLK_BACKSPACE, false}, {SDLK_MENU, false}};
    for (const auto& c : typed) {
        // SDL's key codes are not the player's, so the typed key is translated first. A result of
        // 0 fails at once, for the same reason as an unknown name above.
        const uint32_t code = host::SdlTouchSource::specialKeyCode(c.key);
        ASSERT_NE(code, 0u) << SDL_GetKeyName(c.key);
        EXPECT_EQ(ShellStageInput::isBackKey(keyOf(code, true)), c.back) << SDL_GetKeyName(c.key);
    }
    // The constant takes the same conversion as a pressed key, which ties the code isBackKey looks
    // for to the number a script compares with.
    ZephylKey back = keyOf(ShellStageInput::kBackKey, true);
    EXPECT_EQ(keyEventToKeyCode(back), 16777238) << "Keyboard.BACK";
}

TEST(ShellBackKeyTest, TheDevicesKeysCarryTheirScriptKeyCodes)
{
    const struct {
        const char* name;
        uint32_t keyCode;  // 0: not a device key
    } named[] = {{"Escape", 16777238}, {"Back", 16777238}, {"Menu", 16777234},
                 {"Search", 16777247}, {"Enter", 0},        {"m", 0}};
    // Escape and Back must give one and the same number, while Enter shows that a key can have a
    // name and still answer 0.
    for (const auto& c : named) {
        uint32_t code = 0;
        bool special = false;
        ASSERT_TRUE(TouchScript::keyForName(c.name, code, special)) << c.name;
        ZephylKey key = keyOf(code, special);
        EXPECT_EQ(ShellStageInput::deviceKeyCode(key), c.keyCode) << c.name;
    }
    const struct {
        SDL_Keycode key;
        uint32_t keyCode;
    } typed[] = {{SDLK_MENU, 16777234}, {SDLK_AC_SEARCH, 16777247}, {SDLK_APPLICATION, 0}};
    for (const auto& c : typed) {
        // The translated code is not checked for 0 here, because the SDLK_APPLICATION row expects
        // 0 from deviceKeyCode in the end.
        ZephylKey key = keyOf(host::SdlTouchSource::specialKeyCode(c.key), true);
        EXPECT_EQ(ShellStageInput::deviceKeyCode(key), c.keyCode) << SDL_GetKeyName(c.key);
    }
}

} // namespace
} // namespace vyr
