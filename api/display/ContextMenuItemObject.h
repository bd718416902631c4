#pragma once

// The native part of a script ContextMenuItem: after its "select", the
// item hears a "menuItemSelect" ContextMenuEvent. No context menu shows
// here, so the player records no object under the pointer and no owner:
// both of the event's objects are null.

#include "api/display/MenuItemObject.h"

namespace coreplayer::api {

class ContextMenuItemObject final : public MenuItemObject {
public:
    using MenuItemObject::MenuItemObject;

    // IllegalOperationError 3731 on a worker's player.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

protected:
    void deliverSelect() override;
};

} // namespace coreplayer::api
