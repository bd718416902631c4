/*
 * Keeps menus as plain records: a menu shares ownership of its items and an item of its submenu,
 * while the links back up to the holding menu and the parent are raw pointers set here.
 */
#include "host/menu/Menu.h"

namespace host {

size_t Menu::itemCount() const
{
    return m_items.size();
}

MenuItem* Menu::itemAt(size_t index) const
{
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

MenuItem& Menu::addItem(const std::u16string& label, bool isSeparator)
{
    auto item = std::make_shared<MenuItem>(isSeparator);
    item->m_label = label;
    item->m_menu = this;
    m_items.push_back(item);
    return *item;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu)
{
    // Cleared before the new link is made, so that setting the same submenu again still ends with
    // its parent being this item's menu.
    if (m_submenu)
        m_submenu->m_parent = nullptr;
    m_submenu = std::move(submenu);
    if (m_submenu)
        m_submenu->m_parent = m_menu;
}

void MenuItem::setLabel(const std::u16string& label)
{
    m_label = label;
}

void* MenuItem::scriptItemFor(const Menu* menu) const
{
    for (const Registration& entry : m_registrations) {
        if (entry.menu == menu)
            return entry.scriptItem;
    }
    return nullptr;
}

void MenuItem::registerScriptItem(const Menu* menu, void* scriptItem)
{
    // Dropping the old entry first keeps a script item registered for one menu at most;
    // registering it for a second menu moves it.
    unregisterScriptItem(scriptItem);
    m_registrations.push_back({menu, scriptItem});
}

void MenuItem::unregisterScriptItem(void* scriptItem)
{
    std::erase_if(m_registrations, [&](const Registration& entry) { return entry.scriptItem == scriptItem; });
}

void MenuItem::choose()
{
    if (m_listener)
        m_listener->itemChosen();
}

} // namespace host
