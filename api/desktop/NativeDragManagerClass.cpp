#include "api/desktop/NativeDragManagerClass.h"

#include <cstring>

#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/DragManager.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

DragManager* managerOf(razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->playerCore()->player()->dragManager();
}

} // namespace

razuvez::String* NativeDragManagerClass::actionName(razuvez::VmCore* core, uint32_t actions)
{
    const char* name = actions & kDragActionCopy   ? kCopy
                       : actions & kDragActionMove ? kMove
                       : actions & kDragActionLink ? kLink
                                                   : kNone;
    return core->internCString(name);
}

uint32_t NativeDragManagerClass::actionOf(razuvez::String* name)
{
    if (!name)
        return kDragActionNone;
    const razuvez::StringUtf8View text(name);
    const struct {
        const char* name;
        uint32_t action;
    } actions[] = {{kCopy, kDragActionCopy}, {kMove, kDragActionMove}, {kLink, kDragActionLink}};
    for (const auto& entry : actions) {
        if (std::strcmp(text.c_str(), entry.name) == 0)
            return entry.action;
    }
    return kDragActionNone;
}

bool NativeDragManagerClass::isSupported(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    DragManager* manager = managerOf(env);
    return manager && manager->draggingSupported();
}

razuvez::String* NativeDragManagerClass::dropAction(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    DragManager* manager = managerOf(env);
    return actionName(env->core(), manager ? manager->dropAction() : kDragActionNone);
}

void NativeDragManagerClass::setDropAction(razuvez::ClassClosure*, razuvez::String* name, razuvez::MethodEnv* env)
{
    if (DragManager* manager = managerOf(env))
        manager->setDropAction(actionOf(name));
}

void NativeDragManagerClass::acceptDragDrop(razuvez::ClassClosure*, razuvez::VmObject* target, razuvez::MethodEnv* env)
{
    requireArgument(target, "target", env);
    if (DragManager* manager = managerOf(env))
        manager->acceptDragDrop(target);
}

bool NativeDragManagerClass::isDragging(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    DragManager* manager = managerOf(env);
    return manager && manager->isDragging();
}

razuvez::VmObject* NativeDragManagerClass::dragInitiator(razuvez::ClassClosure*, razuvez::MethodEnv*) { return nullptr; }

void NativeDragManagerClass::doDrag(razuvez::ClassClosure*, razuvez::VmObject*, ClipboardObject* clipboard,
                                    razuvez::VmObject*, razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    requireArgument(clipboard, "clipboard", env);
}

} // namespace coreplayer::api
