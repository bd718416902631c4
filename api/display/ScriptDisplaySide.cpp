#include "api/display/ScriptDisplaySide.h"

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventRaising.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/player/QueuedActions.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/TryFrame.h"

namespace coreplayer::api {

namespace {

EventDispatcherObject* dispatcherOf(const SObject* node)
{
    return EventDispatcherObject::fromObject(static_cast<razuvez::VmObject*>(node->getScriptObject()));
}

} // namespace

void ScriptDisplaySide::dispatchDisplayEvent(SObject* node, int32_t event)
{
    // The added-to-stage hook: render listeners the subtree took while off
    // every display list join the one it joined, before anyone hears of it.
    if (event == kAddedToStage)
        EventDispatcherObject::flushPendingRenderRegistrations(node);
    EventDispatcherObject* dispatcher = dispatcherOf(node);
    PlayerVmCore* core = m_player->vmCore();
    if (!dispatcher || !core)
        return;
    razuvez::String* type = core->constantString(event);
    if (event == kAddedToStage || event == kRemovedFromStage)
        EventRaising::dispatchSimpleEventToSubtree(dispatcher, type, false, false, node);
    else
        EventRaising::dispatchSimpleEvent(dispatcher, type, true, false);
}

void ScriptDisplaySide::raiseError(int32_t id)
{
    PlayerVmCore* core = m_player->vmCore();
    PlayerToplevel* toplevel = core ? core->playerToplevel() : nullptr;
    if (!toplevel)
        return;
    if (id == kAddedIntoOwnDescendant)
        toplevel->throwArgumentError(id);
    toplevel->throwError(id);
}

void ScriptDisplaySide::unbindNameFromParent(SObject* node)
{
    PlayerVmCore* core = m_player->vmCore();
    if (!core)
        return;
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0)
        core->unbindFromParentProperty(node);
    else
        frame.resumeInCatch();
    frame.leave();
}

bool ScriptDisplaySide::displayObjectListsEmpty() const { return m_player->queuedActions().empty(); }

void ScriptDisplaySide::removeSubtreeFromLists(SObject* node) { m_player->queuedActions().forgetSubtree(node); }

SObject* ScriptDisplaySide::focusedNode() const
{
    const DisplayList* list = m_player->mainDisplayList();
    return list ? list->focusNode() : nullptr;
}

void ScriptDisplaySide::clearFocus()
{
    if (DisplayList* list = m_player->mainDisplayList())
        list->applyFocus(nullptr, false);
}

bool ScriptDisplaySide::isShape(const SObject* node) const
{
    auto* object = static_cast<razuvez::VmObject*>(node->getScriptObject());
    if (!object)
        return false;
    auto* shapeClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(object->toplevel())->apiClass(classes::zephyl_display_Shape));
    return object->traits()->isSubtypeOf(shapeClass->instanceTraits());
}

namespace {

std::unique_ptr<DisplayScriptSide> makeSide(CorePlayer* player) { return std::make_unique<ScriptDisplaySide>(player); }

struct SideRegistration {
    SideRegistration() { registerDisplayScriptSideFactory(&makeSide); }
};

const SideRegistration kSideRegistration;

} // namespace

} // namespace coreplayer::api
