/*
 * Ties a script menu to a platform menu and spreads menu events in both directions. Script objects
 * for menus and items are made only when something asks for them, and are found again through the
 * owner or registration kept on the platform side. Events such as "preparing" go down from the
 * menu to its items, while an item's "select" climbs through the parent menus to the root. The
 * first listener change for "select" builds the script objects of the whole tree below, so that
 * choices made there have script items to start from.
 */
#include "api/display/MenuObject.h"

#include <cstring>

#include "api/ApiIndices.h"
#include "api/display/MenuItemObject.h"
#include "api/events/EventObject.h"
#include "api/events/EventRaising.h"
#include "api/library/CallerSupport.h"
#include "host/menu/Menu.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer::api {

namespace {

// A null type is simply not "select". The text is compared, not the string's address.
bool isSelect(razuvez::String* type)
{
    return type && std::strcmp(razuvez::StringUtf8View(type).c_str(), "select") == 0;
}

} // namespace

MenuObject::MenuObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

MenuObject::~MenuObject()
{
    // The platform menu may live on, held by its items' script objects, so its bare owner pointer
    // must not keep pointing here. If another script menu has become the owner, that one stays.
    if (m_platformMenu && m_platformMenu->owner() == this)
        m_platformMenu->setOwner(nullptr);
    TVgc::GC::clearRCSlot(&m_items);
}

bool MenuObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_items);
    return false;
}

void refuseMenusInWorker(razuvez::ClassClosure* classObject)
{
    // newMenuNative calls this before allocating, so a refused class leaves no half-made object
    // behind.
    CorePlayer* player = playerOf(classObject->toplevel());
    if (player->isWorkerPlayer())
        player->throwWorkerRestriction();
}

razuvez::VmObject* MenuObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newMenuNative<MenuObject>(classObject);
}

const std::shared_ptr<host::Menu>& MenuObject::platformMenu()
{
    if (!m_platformMenu)
        bindPlatformMenu(std::make_shared<host::Menu>());
    return m_platformMenu;
}

void MenuObject::bindPlatformMenu(std::shared_ptr<host::Menu> menu)
{
    m_platformMenu = std::move(menu);
    m_platformMenu->setOwner(this);
}

MenuObject* MenuObject::scriptMenuOf(razuvez::Toplevel* toplevel, const std::shared_ptr<host::Menu>& menu)
{
    if (!menu)
        return nullptr;
    // The owner is checked first so that one platform menu keeps one script menu, and script sees
    // the same object each time.
    if (menu->owner())
        return static_cast<MenuObject*>(menu->owner());
    razuvez::Atom argv[1] = {PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_display_NativeMenu)->toAtom()};
    auto* made = static_cast<MenuObject*>(razuvez::atomObject(razuvez::atomObject(argv[0])->construct(0, argv)));
    made->bindPlatformMenu(menu);
    return made;
}

MenuObject* MenuObject::parentMenu()
{
    host::Menu* parent = platformMenu()->parent();
    return parent ? scriptMenuOf(toplevel(), parent->shared_from_this()) : nullptr;
}

MenuItemObject* MenuObject::itemAt(uint32_t index)
{
    // Calling platformMenu() here also makes sure m_platformMenu is set for the direct uses below.
    host::MenuItem* item = platformMenu()->itemAt(index);
    if (!item)
        return nullptr;
    if (void* known = item->scriptItemFor(m_platformMenu.get()))
        return static_cast<MenuItemObject*>(known);
    // The platform's items live as long as their menu, which the script menu keeps.
    std::shared_ptr<host::MenuItem> held(m_platformMenu, item);
    MenuItemObject* made = MenuItemObject::scriptItemOf(toplevel(), held, m_platformMenu.get());
    // The platform item knows its script item only by a bare pointer, so this array is what keeps
    // the script item from being collected. It is made with the first item.
    if (!m_items)
        TVgc::GC::writeBarrierRC(gc(), this, &m_items, razuvez::ArrayClass::of(toplevel())->newArray(0));
    // Indices may arrive in any order: asking for item 2 first stores it at 2 and leaves 0 and 1
    // empty.
    m_items->setIndexed(index, made->toAtom());
    return made;
}

bool MenuObject::dispatchType(razuvez::String* type)
{
    if (!type || !canDispatchEvents(PlayerToplevel::from(toplevel())->playerCore()))
        return false;
    bool prevented = false;
    // Outside the try frame, whose error leaves without destructors.
    EventFlow flow(gc(), kEventFlowRoom);
    EventRaising::reported(this, [&] {
        EventObject* event = EventRaising::construct(this, classes::zephyl_events_Event, type, false, false, {});
        if (hasListenersOnFlow(type, false, flow))
            dispatchThroughFlow(event, flow);
        const size_t count = platformMenu()->itemCount();
        // Only a stop on the menu's own event ends the loop. Each item builds a separate event, so
        // stopping that one does not hold back the next item.
        for (uint32_t index = 0; index < count && !event->stopped(); ++index) {
            if (MenuItemObject* item = itemAt(index))
                item->dispatchType(type);
        }
        // The answer comes from the menu's event alone; what the items return is not used.
        prevented = event->defaultPrevented();
    });
    return prevented;
}

bool MenuObject::dispatchPreparing() { return dispatchType(core()->internCString("preparing")); }

bool MenuObject::dispatchDisplaying() { return dispatchType(core()->internCString("displaying")); }

void MenuObject::dispatchSelectFromItem(EventObject* event)
{
    // With a submenu inside a root menu, the submenu's listeners run first, then the root's, and a
    // stop in the submenu ends the climb.
    for (MenuObject* menu = this; menu && !event->stopped(); menu = menu->parentMenu()) {
        // Only the current target changes from menu to menu; the target remains the item that was
        // chosen.
        if (menu->hasListenersFor(event->type(), false)) {
            event->setCurrentTarget(menu);
            menu->invokeListeners(event, false);
        }
    }
}

void MenuObject::listenerAdded(razuvez::String* type) { materialiseSubmenus(type); }

void MenuObject::listenerRemoved(razuvez::String* type) { materialiseSubmenus(type); }

void MenuObject::materialiseSubmenus(razuvez::String* type)
{
    // Other event types do not need the tree, and a finished walk is not repeated, so items added
    // afterwards are not visited from here.
    if (m_submenusMaterialised || !isSelect(type))
        return;
    const size_t count = platformMenu()->itemCount();
    for (uint32_t index = 0; index < count; ++index) {
        MenuItemObject* item = itemAt(index);
        // Both itemAt and submenu() make and keep script objects as they go, which is the purpose
        // of this walk. An item without a submenu ends its branch.
        if (MenuObject* submenu = item ? item->submenu() : nullptr)
            submenu->materialiseSubmenus(type);
    }
    m_submenusMaterialised = true;
}

} // namespace coreplayer::api
