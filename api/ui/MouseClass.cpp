#include "api/ui/MouseClass.h"

#include <iterator>
#include <string>

#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/MouseCursorManager.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

// Index = the player's cursor kind.
constexpr const char* kCursorNames[] = {"auto", "arrow", "button", "hand", "ibeam"};

CorePlayer* playerOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel())->playerCore()->player(); }

MouseCursorManager* managerOf(razuvez::MethodEnv* env) { return playerOf(env)->mouseCursorManager(); }

// A null name reaches the manager as none.
std::string utf8Name(razuvez::String* name) { return name ? razuvez::StringUtf8View(name).c_str() : std::string(); }

} // namespace

void MouseClass::hide(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    playerOf(env)->setCursorHidden(true);
}

void MouseClass::show(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    playerOf(env)->setCursorHidden(false);
}

bool MouseClass::getSupportsCursor(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    MouseCursorManager* manager = managerOf(env);
    return manager && manager->supportsCursor();
}

bool MouseClass::getSupportsNativeCursor(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    MouseCursorManager* manager = managerOf(env);
    return manager && manager->supportsNativeCursor();
}

razuvez::String* MouseClass::getCursor(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CorePlayer* player = playerOf(env);
    if (!player->supportsCursor())
        return nullptr;
    int32_t kind = player->mouseCursorKind();
    if (kind < 0 || kind >= int32_t(std::size(kCursorNames))) {
        kind = 0;
        player->inputState().mouseCursorKind = kind;
    }
    return env->core()->internCString(kCursorNames[kind]);
}

void MouseClass::setCursor(razuvez::VmObject*, razuvez::String* name, razuvez::MethodEnv* env)
{
    MouseCursorManager* manager = managerOf(env);
    if (!manager)
        return;
    const std::string text = utf8Name(name);
    switch (manager->setCursor(name ? text.c_str() : nullptr)) {
    case MouseCursorManager::kNullName:
        requireArgument(nullptr, "cursor", env);
        return;
    case MouseCursorManager::kUnknownName:
        env->toplevel()->throwArgumentErrorCString(MouseCursorManager::kUnknownName, "cursor");
    default:
        return;
    }
}

void MouseClass::registerCursor(razuvez::VmObject*, razuvez::String* name, razuvez::VmObject*,
                                razuvez::MethodEnv* env)
{
    if (MouseCursorManager* manager = managerOf(env))
        manager->registerCursor(utf8Name(name).c_str());
}

void MouseClass::unregisterCursor(razuvez::VmObject*, razuvez::String* name, razuvez::MethodEnv* env)
{
    if (MouseCursorManager* manager = managerOf(env))
        manager->unregisterCursor(utf8Name(name).c_str());
}

} // namespace coreplayer::api
