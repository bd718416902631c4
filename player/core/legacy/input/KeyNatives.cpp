/*
 * Answers script queries about the one key record the player's input state holds. The dispatcher
 * first turns the first argument into a key code, then decides once whether the running code may
 * read the record. Each query combines that verdict with its own answer, so a refused caller gets
 * 0 or false rather than an error.
 */
#include "player/core/legacy/input/KeyNatives.h"

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/core/player/ZephylKey.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

namespace {

constexpr uint32_t kSpecialTab = 18;
constexpr uint32_t kSpecialEscape = 19;
constexpr uint32_t kSpecialDelete = 6;
constexpr uint32_t kSpecialBackspace = 8;
constexpr uint32_t kSpecialEnter = 13;
constexpr uint32_t kSpecialSpace = 32;

// A key without a context passes; one with a context needs running code
// that may access it.
bool mayReadKey(CorePlayer& player, const ZephylKey& key)
{
    if (!key.securityContext)
        return true;
    const SecurityContext* current = player.security().currentContext;
    // With no current context there is nothing to check access for, so a key that has a context is
    // refused.
    return current && current->canAccess(key.securityContext, false);
}

// The platform's key-state queries; this platform keeps no key state to
// ask, so no key is ever down or toggled.
bool platformKeyIsDown(int32_t) { return false; }
bool platformKeyIsToggled(int32_t) { return false; }

} // namespace

// A special key's code is an id, not a character, so the flag decides how the number is read: code
// 18 gives 9 for a special key but 18 for an ordinary one.
int32_t KeyNatives::asciiOf(const ZephylKey& key)
{
    if (!key.flag(ZephylKey::kSpecial))
        return int32_t(key.code);
    switch (key.code) {
    case kSpecialTab: return 9;
    case kSpecialEscape: return 27;
    case kSpecialDelete: return 127;
    case kSpecialBackspace:
    case kSpecialEnter:
    case kSpecialSpace: return int32_t(key.code);
    default: return 0;
    }
}

void KeyNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    int32_t keyCode = 0;
    if (call->argc > 0) {
        // This conversion runs for every method index, also for those that ignore keyCode, and the
        // number replaces the argument in place.
        call->args[0].assign(ScriptAtom::fromDouble(player, LegacyConversions::valueToNumber(player, call->args[0])));
        keyCode = LegacyConversions::valueToInteger(player, call->args[0]);
    }
    ZephylKey& key = player.inputState().keyState;
    const bool allowed = mayReadKey(player, key);
    switch (call->methodIndex) {
    case kAscii:
        call->result = ScriptAtom::fromInt(allowed ? asciiOf(key) : 0, player);
        return;
    case kCode:
        call->result = ScriptAtom::fromInt(allowed ? keyEventToKeyCode(key) : 0, player);
        return;
    case kIsDown:
        call->result = ScriptAtom::fromBool(allowed && platformKeyIsDown(keyCode));
        return;
    case kIsToggled:
        call->result = ScriptAtom::fromBool(allowed && platformKeyIsToggled(keyCode));
        return;
    case kIsAccessible:
        call->result = ScriptAtom::fromBool(allowed);
        return;
    // An unknown index leaves the result as the caller set it.
    default:
        return;
    }
}

} // namespace coreplayer
