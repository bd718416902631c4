#pragma once

// The native part of a script NativeMenu: the platform menu it speaks for
// (made the first time it is needed), the script items made for the
// platform's items, kept by index, and the delivery of the menu events the
// platform reports. The platform's menus here hold no items unless a
// platform fills them, and nothing shows them.

#include <cstdint>
#include <memory>

#include "api/events/EventDispatcherObject.h"
#include "api/library/ApiScriptSupport.h"

namespace host {
class Menu;
}

namespace razuvez {
class ArrayObject;
class ClassClosure;
class Toplevel;
} // namespace razuvez

namespace coreplayer::api {

class EventObject;
class MenuItemObject;

// IllegalOperationError 3731 on a worker's player, which has no menus.
void refuseMenusInWorker(razuvez::ClassClosure* classObject);

// A new native part of a menu or item class, refused in a worker.
template <typename Native>
Native* newMenuNative(razuvez::ClassClosure* classObject)
{
    refuseMenusInWorker(classObject);
    return newNative<Native>(classObject);
}

class MenuObject : public EventDispatcherObject {
public:
    MenuObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~MenuObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The instance factory of NativeMenu: IllegalOperationError 3731 on a
    // worker's player.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // The menu's platform menu, made the first time.
    const std::shared_ptr<host::Menu>& platformMenu();
    // The script menu that speaks for the platform menu: its owner, or a new
    // NativeMenu bound to it. Null for none.
    static MenuObject* scriptMenuOf(razuvez::Toplevel* toplevel, const std::shared_ptr<host::Menu>& menu);
    // The script menu of the platform menu's parent; null for a root.
    MenuObject* parentMenu();
    // The script item for the platform's item at the index, kept once
    // made; null past the last.
    MenuItemObject* itemAt(uint32_t index);

    // Each delivery answers whether a listener prevented the event's
    // default; false while the player refuses events or when a listener
    // raised (reported as uncaught).
    // An Event of the type to the menu, then to each item while nobody
    // stopped it.
    bool dispatchType(razuvez::String* type);
    bool dispatchPreparing();
    bool dispatchDisplaying();
    // An item's "select" passed on: the menu's listeners, then its parent's,
    // up to the root, while nobody stops it.
    void dispatchSelectFromItem(EventObject* event);

    void listenerAdded(razuvez::String* type) override;
    void listenerRemoved(razuvez::String* type) override;

protected:
    // Binds a platform menu made elsewhere; the menu comes to speak for it.
    void bindPlatformMenu(std::shared_ptr<host::Menu> menu);

private:
    // The first "select" listener makes the script objects of every
    // submenu below, once.
    void materialiseSubmenus(razuvez::String* type);

    std::shared_ptr<host::Menu> m_platformMenu;
    razuvez::ArrayObject* m_items = nullptr;
    bool m_submenusMaterialised = false;
};

} // namespace coreplayer::api
