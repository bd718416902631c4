#pragma once

// The native part of a script ContextMenuItem: after its "select", the
// item hears a "menuItemSelect" ContextMenuEvent whose contextMenuOwner is
// the object whose menu script last asked for ("contextMenu" reaching the
// object's own listener). The pointer never asks for a context menu here,
// so the player records no object under it: the event's mouseTarget is
// null.

#include "api/display/MenuItemObject.h"

namespace coreplayer::api {

class ContextMenuItemObject final : public MenuItemObject {
public:
    using MenuItemObject::MenuItemObject;

    // IllegalOperationError 3731 on a worker's player.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

protected:
    void deliverSelect() override;

private:
    razuvez::Atom contextMenuOwner() const;
};

} // namespace coreplayer::api
