#pragma once

// A menu of the window system. No window here shows menus, so a menu is a
// record: the items a platform (or a test) put in it and the labels the
// player gave them. The application's
// menu bar is one such menu, empty unless somebody fills it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace host {

class MenuItem;

class Menu : public std::enable_shared_from_this<Menu> {
public:
    // The script object that speaks for the menu; at most one.
    void* owner() const { return m_owner; }
    void setOwner(void* owner) { m_owner = owner; }

    // The menu whose item shows this one as its submenu; null for a root.
    Menu* parent() const { return m_parent; }
    size_t itemCount() const;
    // Null past the last item.
    MenuItem* itemAt(size_t index) const;

    // What a platform with menus would have put there.
    MenuItem& addItem(const std::u16string& label, bool isSeparator = false);

private:
    friend class MenuItem;

    void* m_owner = nullptr;
    Menu* m_parent = nullptr;
    std::vector<std::shared_ptr<MenuItem>> m_items;
};

// Told when the user chooses the item.
class MenuItemListener {
public:
    virtual ~MenuItemListener() = default;
    virtual void itemChosen() = 0;
};

class MenuItem {
public:
    explicit MenuItem(bool isSeparator) : m_isSeparator(isSeparator) {}

    // The menu that holds the item; null for an item in none.
    Menu* menu() const { return m_menu; }
    Menu* submenu() const { return m_submenu.get(); }
    void setSubmenu(std::shared_ptr<Menu> submenu);

    bool isSeparator() const { return m_isSeparator; }
    const std::u16string& label() const { return m_label; }
    void setLabel(const std::u16string& label);

    // The script item that speaks for this item in a menu; null when none.
    void* scriptItemFor(const Menu* menu) const;
    void registerScriptItem(const Menu* menu, void* scriptItem);
    void unregisterScriptItem(void* scriptItem);

    // The listener the user's choice goes to; null for none.
    void setListener(MenuItemListener* listener) { m_listener = listener; }
    // The user chose the item.
    void choose();

private:
    friend class Menu;

    struct Registration {
        const Menu* menu;
        void* scriptItem;
    };

    bool m_isSeparator;
    std::u16string m_label;
    Menu* m_menu = nullptr;
    std::shared_ptr<Menu> m_submenu;
    std::vector<Registration> m_registrations;
    MenuItemListener* m_listener = nullptr;
};

} // namespace host
