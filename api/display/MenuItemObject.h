#pragma once

// The native part of a script NativeMenuItem: the platform item it speaks
// for (made the first time it is needed, with the label and separator flag
// the item was made with), the script menu of its submenu, and the
// delivery of the "select" the platform reports when the user chooses it.

#include <cstdint>
#include <memory>

#include "api/events/EventDispatcherObject.h"
#include "host/menu/Menu.h"

namespace razuvez {
class ClassClosure;
class Toplevel;
} // namespace razuvez

namespace coreplayer::api {

class EventObject;
class MenuObject;

class MenuItemObject : public EventDispatcherObject, private host::MenuItemListener {
public:
    MenuItemObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~MenuItemObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The instance factory of NativeMenuItem: IllegalOperationError 3731 on
    // a worker's player.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // What the constructor was given, for the platform item.
    void initialise(razuvez::String* label, bool isSeparator);

    // The platform item, made the first time with the label.
    host::MenuItem* platformItem();
    // The script item registered with the platform item for the menu, or
    // a new NativeMenuItem bound to it.
    static MenuItemObject* scriptItemOf(razuvez::Toplevel* toplevel, const std::shared_ptr<host::MenuItem>& item,
                                        const host::Menu* menu);
    // The script menus of the platform item's menu and of its submenu (the
    // latter kept while it stays the same).
    MenuObject* menu();
    MenuObject* submenu();

    // The user chose the item: "select" to its listeners and on to its
    // menus, inside the player's entry guards.
    void dispatchSelect();
    // An Event of the type to the item's listeners.
    bool dispatchType(razuvez::String* type);

protected:
    // The "select" itself, inside the guards; nothing while the player
    // refuses events, and a listener's error is reported as uncaught.
    virtual void deliverSelect();

private:
    void itemChosen() override { dispatchSelect(); }
    void bind(std::shared_ptr<host::MenuItem> item, const host::Menu* menu);

    std::shared_ptr<host::MenuItem> m_platformItem;
    const host::Menu* m_registeredIn = nullptr;
    razuvez::String* m_label = nullptr;
    bool m_isSeparator = false;
    MenuObject* m_submenu = nullptr;
};

} // namespace coreplayer::api
