// The device's keys on a weapon screen: back leaves while the menu is open,
// menu opens or closes it, search switches the layout while it is closed.
// A key acts once per press: the flag set by its key-down is cleared only
// by the key-up of the menu or search key.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/menus/WeaponMenuState.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The key is the name of a constant on the script's Keyboard class, looked up at each call, so it
// must be spelled as it is there.
bool isKey(CompiledFrame& frame, Atom event, const char* key)
{
    const Atom code = field(frame, event, "keyCode");
    return razuvez::aotEquals(frame.link(), code, field(frame, definition(frame, "zephyl.ui", "Keyboard"), key)) != 0;
}

// The first call cancels the event's default action, the second keeps the remaining listeners from
// receiving it.
void keepKeyFromPlatform(CompiledFrame& frame, Atom event)
{
    frame.callProperty(frame.publicName("preventDefault"), event);
    frame.callProperty(frame.publicName("stopImmediatePropagation"), event);
}

// The menu may act: no key has acted since the last release, and the gun is there.
bool mayAct(WeaponMenuState& menu)
{
    // The flag is compared with false rather than tested for being falsy, so an undefined flag
    // does not count as released.
    return razuvez::aotEquals(menu.frame().link(), menu.get("menuIsActive"), razuvez::falseAtom) != 0
        && !razuvez::isNullOrUndefined(menu.get("stageGun"));
}

bool panelVisible(WeaponMenuState& menu) { return menu.frame().toBoolean(field(menu.frame(), menu.panel(), "visible")); }

void traceAlpha(WeaponMenuState& menu)
{
    trace(menu.frame(), joined(menu.frame(), "settingsMenu.alpha = ", field(menu.frame(), menu.panel(), "alpha")));
}

// The event is consumed before mayAct() is asked, so a press that does nothing here still does not
// reach the platform.
void menuKey(WeaponMenuState& menu, Atom event)
{
    CompiledFrame& frame = menu.frame();
    trace(frame, text(frame, "menu is hit"));
    keepKeyFromPlatform(frame, event);
    traceAlpha(menu);
    if (!mayAct(menu))
        return;
    // The panel's visibility is the open or closed state; no separate flag is kept for it here.
    if (!panelVisible(menu)) {
        trace(frame, text(frame, "should activate menu"));
        menu.run("activateMenu");
    } else {
        trace(frame, text(frame, "should deactivate menu"));
        menu.run("loadSharedObjects");
        menu.run("UpdateCheckboxes");
        menu.run("deactivateMenu");
        menu.run("UpdateSizeAndLocation");
    }
    // Holding the key can send more key-downs. The first one opens the panel and sets this flag;
    // the next fails mayAct() and so does not close it again. onMenuKeyUp() rearms the keys.
    menu.put("menuIsActive", razuvez::trueAtom);
}

void searchKey(WeaponMenuState& menu, Atom event)
{
    CompiledFrame& frame = menu.frame();
    trace(frame, text(frame, "search is hit"));
    keepKeyFromPlatform(frame, event);
    traceAlpha(menu);
    // Search acts only with the panel hidden, the opposite of back.
    if (panelVisible(menu) || !mayAct(menu))
        return;
    // Each accepted press toggles the zoom: zoomed in runs clickToZoomOut, otherwise
    // clickToZoomIn. The single argument is null because no click event stands behind the call.
    const char* zoom = menu.flag("zoomedOnGun") ? "clickToZoomOut" : "clickToZoomIn";
    frame.callProperty(frame.publicName(zoom), menu.self(), razuvez::nullObjectAtom);
    menu.put("menuIsActive", razuvez::trueAtom);
}

// Handles one key per event; keys other than these three pass through untouched, with their
// default action intact.
Atom onKeyDown(VmObject* self, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const Atom key = valueOf(event);
    if (isKey(frame, key, "BACK")) {
        // Back is consumed even when the menu is closed or may not act, so it does not fall
        // through to the platform's own handling.
        keepKeyFromPlatform(frame, key);
        if (panelVisible(menu) && mayAct(menu)) {
            // Set before the screen is torn down, so another back arriving once leaving has begun
            // is ignored.
            menu.put("menuIsActive", razuvez::trueAtom);
            menu.run("removeEverythingAndGoBack");
        }
    } else if (isKey(frame, key, "MENU")) {
        menuKey(menu, key);
    } else if (isKey(frame, key, "SEARCH")) {
        searchKey(menu, key);
    }
    return razuvez::undefinedAtom;
}

Atom onMenuKeyUp(VmObject* self, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    trace(frame, text(frame, "running key UP event"));
    const Atom key = valueOf(event);
    // The flag is cleared whether or not the matching key-down did anything. The release itself is
    // not kept from the platform or from other listeners.
    if (isKey(frame, key, "MENU") || isKey(frame, key, "SEARCH"))
        menu.put("menuIsActive", razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

// Pastes a method's name onto the menu class's prefix to form its index constant in the game
// block.
#define VYR_MENU_METHOD(name) methods::TrelbowCuriovaApple_doc_WeaponOptionMenu_##name

// Registered during static initialisation; the handlers become callable from script once
// bindGameScripts() has stored them in the block.
const GameBindings kWeaponMenuKeys{
    compiled<&onKeyDown>(VYR_MENU_METHOD(onKeyDown)),
    compiled<&onMenuKeyUp>(VYR_MENU_METHOD(onMenuKeyUp)),
};

#undef VYR_MENU_METHOD

} // namespace

} // namespace vyr::game
