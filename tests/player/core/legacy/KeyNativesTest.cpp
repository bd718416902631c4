// The older engine's Key (class 800): the last key's ASCII value and key
// code by kind of key, the platform's key-state queries (false here), and
// a key that arrived for content the running code may not access.

#include "../PlayerFixture.h"

#include <vector>

#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/input/KeyNatives.h"
#include "player/net/UrlResolution.h"
#include "player/core/player/ZephylKey.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {
namespace {

// Puts key presses straight into the player's input state and reads them back through the natives
// of Key. press() replaces the stored key, remote() makes security contexts for web addresses, and
// number() and truth() call a native and convert its answer. What the natives report depends on
// the stored key, on the context attached to it and on the context of the running code, so a test
// sets these before it calls.
class KeyNativesTest : public PlayerFixture {
protected:
    ScriptAtom call(KeyNatives::Method method, std::vector<ScriptAtom> arguments = {})
    {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, KeyNatives::kClassId, uint32_t(method), false, function);
        ScriptAtom kept = ScriptAtom::undefined();
        kept.assign(function);
        const ScriptAtom result =
            function.asObject()->call(ScriptAtom::undefined(), arguments.data(), int32_t(arguments.size()), false);
        kept.clear();
        return result;
    }
    double number(KeyNatives::Method method) { return call(method).toNumber(*player); }
    bool truth(KeyNatives::Method method, std::vector<ScriptAtom> arguments = {})
    {
        // Only the boolean true counts, so undefined reads as false here just as false itself
        // does.
        return call(method, std::move(arguments)) == ScriptAtom::fromBool(true);
    }

    void press(uint32_t code, bool special)
    {
        // The whole key is replaced, including its security context, so a test that needs a
        // context sets it after press().
        player->inputState().keyState = ZephylKey(code, special, false, false, false, false, false, false, true, 0);
    }

    SecurityContext* remote(const char* url)
    {
        return player->securityContexts().createContext(UrlResolution::fromString(url, nullptr), kSandboxRemote, 9,
                                                        false, false);
    }
};

TEST_F(KeyNativesTest, AsciiValuesAndKeyCodesByKindOfKey)
{
    EXPECT_EQ(number(KeyNatives::kAscii), 0) << "no key yet";
    EXPECT_EQ(number(KeyNatives::kCode), 0);
    // With neither a key nor running code there is nothing to protect, so access is granted.
    EXPECT_TRUE(truth(KeyNatives::kIsAccessible));

    // The special flag decides how code is read: as a character, or as the number of a named key.
    // 'a' has ASCII 97 but key code 65, that of 'A', and '%' has key code 53, that of the '5' it
    // shares a key with. Arrows and home have no character, so their ASCII value is 0. The left
    // arrow's key code 37 equals the ASCII value of '%', so the two natives must not be mixed up.
    const struct Case {
        uint32_t code;
        bool special;
        double ascii;
        double keyCode;
    } cases[] = {
        {'a', false, 97, 65},
        {'%', false, 37, 53},
        {18, true, 9, 9},     // tab
        {19, true, 27, 27},   // escape
        {6, true, 127, 46},   // delete
        {8, true, 8, 8},      // backspace
        {13, true, 13, 13},   // enter
        {32, true, 32, 32},   // space
        {1, true, 0, 37},     // left arrow
        {15, true, 0, 40},    // down arrow
        {3, true, 0, 36},     // home
    };
    for (const Case& c : cases) {
        press(c.code, c.special);
        EXPECT_EQ(number(KeyNatives::kAscii), c.ascii) << c.code << (c.special ? " special" : "");
        EXPECT_EQ(number(KeyNatives::kCode), c.keyCode) << c.code << (c.special ? " special" : "");
    }
}

TEST_F(KeyNativesTest, NoKeyIsDownOrToggledHere)
{
    press('a', false);
    // 65 is the key code of the 'a' just pressed, and still it does not count as down: the stored
    // key has no influence on these queries.
    for (const ScriptAtom k : {ScriptAtom::fromInt(65, *player), ScriptAtom::fromInt(20, *player)}) {
        EXPECT_FALSE(truth(KeyNatives::kIsDown, {k}));
        EXPECT_FALSE(truth(KeyNatives::kIsToggled, {k}));
    }
    EXPECT_FALSE(truth(KeyNatives::kIsDown));
    // Method number 5 answers undefined, which truth() could not tell from false.
    EXPECT_TRUE(call(static_cast<KeyNatives::Method>(5)).isUndefined());
}

TEST_F(KeyNativesTest, AKeyOfContentTheCallerMayNotAccessReadsAsNone)
{
    press('a', false);
    SecurityContext* home = remote("http://a.example/home.swf");
    // The two addresses differ in host, so code from the first has no access to a key that belongs
    // to the second.
    player->inputState().keyState.securityContext = remote("http://b.example/other.swf");
    player->security().currentContext = home;
    // An 'a' is stored, but a refused key looks the same as no key at all.
    EXPECT_EQ(number(KeyNatives::kAscii), 0);
    EXPECT_EQ(number(KeyNatives::kCode), 0);
    EXPECT_FALSE(truth(KeyNatives::kIsAccessible));

    // Without running code nothing may read it; the same content may.
    player->security().currentContext = nullptr;
    EXPECT_FALSE(truth(KeyNatives::kIsAccessible));
    player->inputState().keyState.securityContext = home;
    player->security().currentContext = home;
    // The key has not been pressed again: the 97 was there all along, and matching contexts are
    // enough to reveal it.
    EXPECT_EQ(number(KeyNatives::kAscii), 97);
    EXPECT_TRUE(truth(KeyNatives::kIsAccessible));
    // The context is taken off again so that the fixture's teardown does not run under it.
    player->security().currentContext = nullptr;
}

} // namespace
} // namespace coreplayer
