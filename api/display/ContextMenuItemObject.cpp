/*
 * Makes the native part of a context menu item and follows the base class's select delivery with a
 * second event. That event carries the script object of the display object the player recorded as
 * the menu's owner, looked up at the moment of delivery and not kept here.
 */
#include "api/display/ContextMenuItemObject.h"

#include "api/ApiIndices.h"
#include "api/display/MenuObject.h"
#include "api/events/EventRaising.h"
#include "api/library/CallerSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

razuvez::VmObject* ContextMenuItemObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newMenuNative<ContextMenuItemObject>(classObject);
}

// The script object of the player's recorded context-menu owner; null when
// none was recorded or it is gone.
razuvez::Atom ContextMenuItemObject::contextMenuOwner() const
{
    CorePlayer* player = PlayerToplevel::from(toplevel())->playerCore()->player();
    auto* owner = static_cast<SObject*>(player->pointerInput().contextMenuOwner());
    // An owner that has no script object is reported as null too, so a listener must be ready for
    // a null owner.
    auto* object = owner ? static_cast<razuvez::VmObject*>(owner->getScriptObject()) : nullptr;
    return object ? object->toAtom() : razuvez::nullObjectAtom;
}

void ContextMenuItemObject::deliverSelect()
{
    // The base delivery goes first, so "select" listeners have run before "menuItemSelect" is
    // raised.
    MenuItemObject::deliverSelect();
    EventRaising::raise(this, classes::zephyl_events_ContextMenuEvent, core()->internCString("menuItemSelect"), false,
                        false, {razuvez::nullObjectAtom, contextMenuOwner()});
}

} // namespace coreplayer::api
