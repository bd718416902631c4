/*
 * Ties a script menu item to a platform item and carries the user's choice back into script. The
 * platform item is either made on first need from the stored label and separator flag, or handed
 * in through bind; in both cases this object becomes its listener. A choice enters the player
 * through its guard, goes to the item's own listeners and then, unless stopped, to the menus
 * above. The label and flag must be set before the platform item is first asked for, since they
 * are copied only when it is made.
 */
#include "api/display/MenuItemObject.h"

#include <string>

#include "api/ApiIndices.h"
#include "api/display/MenuObject.h"
#include "api/events/EventObject.h"
#include "api/events/EventRaising.h"
#include "api/library/CallerSupport.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"

namespace coreplayer::api {

MenuItemObject::MenuItemObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

MenuItemObject::~MenuItemObject()
{
    // The platform item is shared and may outlive this object, so both of its bare pointers back
    // to it are removed first.
    if (m_platformItem) {
        m_platformItem->unregisterScriptItem(this);
        m_platformItem->setListener(nullptr);
    }
    TVgc::GC::clearRCSlot(&m_label);
    TVgc::GC::clearRCSlot(&m_submenu);
}

bool MenuItemObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_label);
    gc->markReference(m_submenu);
    return false;
}

razuvez::VmObject* MenuItemObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newMenuNative<MenuItemObject>(classObject);
}

void MenuItemObject::initialise(razuvez::String* label, bool isSeparator)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_label, label);
    m_isSeparator = isSeparator;
}

host::MenuItem* MenuItemObject::platformItem()
{
    // A missing label leaves the platform item's own default untouched. The null menu passed to
    // bind means the item gets a listener but is registered with no menu.
    if (!m_platformItem) {
        auto item = std::make_shared<host::MenuItem>(m_isSeparator);
        if (m_label) {
            const razuvez::StringUtf16View label(m_label);
            item->setLabel(std::u16string(label.c_str(), size_t(label.length())));
        }
        bind(std::move(item), nullptr);
    }
    return m_platformItem.get();
}

void MenuItemObject::bind(std::shared_ptr<host::MenuItem> item, const host::Menu* menu)
{
    m_platformItem = std::move(item);
    m_platformItem->setListener(this);
    if (menu)
        m_platformItem->registerScriptItem(menu, this);
}

MenuItemObject* MenuItemObject::scriptItemOf(razuvez::Toplevel* toplevel, const std::shared_ptr<host::MenuItem>& item,
                                             const host::Menu* menu)
{
    // Registration is per menu, so the lookup needs the menu as well as the item.
    if (void* known = item->scriptItemFor(menu))
        return static_cast<MenuItemObject*>(known);
    // Slot 0 holds the class itself and is not counted, hence the 2 passed to construct: a null
    // label and false for the separator flag. The real platform item is attached afterwards by
    // bind.
    razuvez::Atom argv[3] = {
        PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_display_NativeMenuItem)->toAtom(),
        razuvez::nullStringAtom, razuvez::falseAtom};
    auto* made = static_cast<MenuItemObject*>(razuvez::atomObject(razuvez::atomObject(argv[0])->construct(2, argv)));
    made->bind(item, menu);
    return made;
}

MenuObject* MenuItemObject::menu()
{
    host::Menu* menu = platformItem()->menu();
    return menu ? MenuObject::scriptMenuOf(toplevel(), menu->shared_from_this()) : nullptr;
}

MenuObject* MenuItemObject::submenu()
{
    host::Menu* submenu = platformItem()->submenu();
    MenuObject* script = submenu ? MenuObject::scriptMenuOf(toplevel(), submenu->shared_from_this()) : nullptr;
    // The slot is written only when the submenu's script object changed, and a submenu that has
    // gone clears it. Holding the reference keeps the script menu alive between calls.
    if (script != m_submenu)
        TVgc::GC::writeBarrierRC(gc(), this, &m_submenu, script);
    return script;
}

bool MenuItemObject::dispatchType(razuvez::String* type)
{
    EventFlow flow(gc(), kEventFlowRoom);
    if (!EventRaising::shouldRaise(this, type, flow))
        return false;
    // This stays false when a listener raises, because the assignment below is then skipped.
    bool prevented = false;
    EventRaising::reported(this, [&] {
        EventObject* event = EventRaising::construct(this, classes::zephyl_events_Event, type, false, false, {});
        prevented = EventRaising::dispatchAndReadDefault(this, event, flow);
    });
    return prevented;
}

void MenuItemObject::dispatchSelect()
{
    CorePlayer* player = playerOf(toplevel());
    auto body = [this] { deliverSelect(); };
    PlayerEntryGuard::run(*player, body);
}

void MenuItemObject::deliverSelect()
{
    if (!canDispatchEvents(PlayerToplevel::from(toplevel())->playerCore()))
        return;
    // Outside the try frame, whose error leaves without destructors.
    EventFlow flow(gc(), kEventFlowRoom);
    EventRaising::reported(this, [&] {
        razuvez::String* select = core()->internCString("select");
        EventObject* event = EventRaising::construct(this, classes::zephyl_events_Event, select, false, false, {});
        // The flow normally sets the target; without listeners it is skipped, so the target is set
        // by hand and the menus above still see the item as the source.
        if (hasListenersOnFlow(select, false, flow))
            dispatchThroughFlow(event, flow);
        else
            event->setTarget(eventTarget());
        // The same event object moves on to the menus, so a stop made by an item listener holds
        // for them too.
        if (!event->stopped()) {
            if (MenuObject* owner = menu())
                owner->dispatchSelectFromItem(event);
        }
    });
}

} // namespace coreplayer::api
