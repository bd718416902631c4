#include "api/display/ContextMenuItemObject.h"

#include "api/ApiIndices.h"
#include "api/display/MenuObject.h"
#include "api/events/EventRaising.h"
#include "api/library/CallerSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

razuvez::VmObject* ContextMenuItemObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newMenuNative<ContextMenuItemObject>(classObject);
}

void ContextMenuItemObject::deliverSelect()
{
    MenuItemObject::deliverSelect();
    EventRaising::raise(this, classes::zephyl_events_ContextMenuEvent, core()->internCString("menuItemSelect"), false,
                        false, {razuvez::nullObjectAtom, razuvez::nullObjectAtom});
}

} // namespace coreplayer::api
