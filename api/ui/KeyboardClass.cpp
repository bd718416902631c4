#include "api/ui/KeyboardClass.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kCapsLockKey = 20;
constexpr int32_t kNumLockKey = 144;
constexpr int32_t kLettersBit = 1;
constexpr int32_t kKeypadBit = 2;

CorePlayer* playerOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel())->playerCore()->player(); }

} // namespace

bool KeyboardClass::getCapsLock(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return playerOf(env)->keyToggled(kCapsLockKey);
}

bool KeyboardClass::getNumLock(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return playerOf(env)->keyToggled(kNumLockKey);
}

bool KeyboardClass::getHasVirtualKeyboard(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return playerOf(env)->hasVirtualKeyboard();
}

razuvez::String* KeyboardClass::getPhysicalKeyboardType(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    const int32_t bits = playerOf(env)->physicalKeyboardType();
    const char* name = (bits & kLettersBit) ? "alphanumeric" : (bits & kKeypadBit) ? "keypad" : "none";
    return env->core()->internCString(name);
}

bool KeyboardClass::isAccessible(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    const SecurityContext* keyOwner = player->inputState().keyState.securityContext;
    if (!keyOwner)
        return true;
    const SecurityContext* caller = player->security().currentContext;
    return caller && caller->canAccess(keyOwner, false);
}

} // namespace coreplayer::api
