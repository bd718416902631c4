#include "api/ui/MultitouchClass.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/StringClass.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNotAcceptedValue = 2008;
constexpr int32_t kNoInput = 0;
constexpr int32_t kTouchEventsBit = 1;
constexpr int32_t kGestureEventsBit = 2;
// What an emulated device offers, whatever the platform's own.
constexpr int32_t kEmulatedTouchPoints = 5;

// Index = the player's input mode.
constexpr const char* kInputModeNames[] = {"none", "touchPoint", "gesture"};

CorePlayer* playerOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel())->playerCore()->player(); }

bool inputEmulated(CorePlayer* player) { return player->globals()->virtualGlobals().inputEmulated(); }

bool supportsInput(razuvez::MethodEnv* env, int32_t bit)
{
    CorePlayer* player = playerOf(env);
    return !player->isWorkerPlayer() && ((player->supportedInputModes() & bit) != 0 || inputEmulated(player));
}

} // namespace

razuvez::String* MultitouchClass::getInputMode(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    const int32_t mode = playerOf(env)->inputMode();
    const char* name = mode >= 0 && mode < int32_t(std::size(kInputModeNames)) ? kInputModeNames[mode] : "none";
    return env->core()->internCString(name);
}

void MultitouchClass::setInputMode(razuvez::VmObject*, razuvez::String* value, razuvez::MethodEnv* env)
{
    requireArgument(value, "inputMode", env);
    const razuvez::StringUtf8View name(value);
    int32_t mode = 0;
    while (mode < int32_t(std::size(kInputModeNames)) && std::strcmp(kInputModeNames[mode], name.c_str()) != 0)
        ++mode;
    if (mode == int32_t(std::size(kInputModeNames)))
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "inputMode");
    CorePlayer* player = playerOf(env);
    if (mode == player->inputMode())
        return;
    if (inputEmulated(player)) {
        player->setInputModeGeneric(mode);
        return;
    }
    player->setInputMode(kNoInput);
    player->setInputMode(mode);
}

bool MultitouchClass::getSupportsTouchEvents(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return supportsInput(env, kTouchEventsBit);
}

bool MultitouchClass::getSupportsGestureEvents(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return supportsInput(env, kGestureEventsBit);
}

razuvez::VectorBaseObject* MultitouchClass::getSupportedGestures(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    const std::vector<std::string>* names = nullptr;
    if (inputEmulated(player)) {
        names = player->supportedGestureList();
    } else {
        player->fillSupportedGestures();
        names = player->inputState().supportedGestures ? &*player->inputState().supportedGestures : nullptr;
    }
    if (!names)
        return nullptr;
    razuvez::Toplevel* toplevel = env->toplevel();
    auto* stringClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::StringClass::kClassId));
    razuvez::VectorBaseObject* vector = razuvez::VectorClass::of(toplevel)->newVector(stringClass, uint32_t(names->size()));
    for (uint32_t i = 0; i < names->size(); ++i) {
        const std::string& name = (*names)[i];
        vector->setByIndex(i, env->core()->internUtf8(name.data(), int32_t(name.size()))->toAtom());
    }
    return vector;
}

int32_t MultitouchClass::getMaxTouchPoints(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    return inputEmulated(player) ? kEmulatedTouchPoints : player->maxTouchPoints();
}

bool MultitouchClass::getMapTouchToMouse(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return playerOf(env)->inputState().mouseEmulation;
}

void MultitouchClass::setMapTouchToMouse(razuvez::VmObject*, bool value, razuvez::MethodEnv* env)
{
    playerOf(env)->inputState().mouseEmulation = value;
}

} // namespace coreplayer::api
