// Opening and closing a weapon's option panel, its two pages and its
// centring: the controls slide off the screen edge of the layout while the
// panel fades in, and back while it fades out.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/menus/WeaponMenuState.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Moves a weapon's option panel between closed and open, working on clips and flags that live in
// the script object and are reached through WeaponMenuState in each call. clickToLoadMenu chooses
// the direction from the panel's alpha and runs activateMenu or deactivateMenu by name. Both start
// half-second tweens and return at once; the final hiding is left to the callbacks
// makeControlsInvisible and setMenuVisibleFalse. The tab operations share the activeTab field: it
// is written first, and switchTabs then shows the matching page.
constexpr double kPanelSeconds = 0.5;
constexpr double kOpenSymbolAlpha = 0.5;
// The order matters: slideOut hangs its callback on the last entry, index 2, so a control added
// here needs that index moved too.
constexpr const char* kControls[] = {"gearSettings", "zoomIn_Btn", "zoomOut_Btn"};

void setMouse(WeaponMenuState& menu, Atom clip, bool enabled, bool children)
{
    setField(menu.frame(), clip, "mouseEnabled", razuvez::booleanAtom(enabled));
    setField(menu.frame(), clip, "mouseChildren", razuvez::booleanAtom(children));
}

// The controls slide along the edge of the hand's side; for neither hand
// they stay where they are.
bool slides(WeaponMenuState& menu) { return menu.hand() != WeaponMenuState::Hand::Neither; }

Atom edge(WeaponMenuState& menu, bool shown)
{
    const bool left = menu.leftHanded();
    return menu.mainMember(shown ? (left ? "visibleLeft" : "visibleRight") : (left ? "hiddenLeft" : "hiddenRight"));
}

void slideOut(WeaponMenuState& menu)
{
    if (!slides(menu))
        return;
    CompiledFrame& frame = menu.frame();
    const Atom hidden = edge(menu, false);
    for (const char* control : kControls) {
        // The three tweens last equally long, so one callback on the last of them is enough to
        // hide the whole set. The pointers compare equal because the loop copies them from the
        // same array.
        const bool last = control == kControls[2];
        menu.tween(menu.get(control), kPanelSeconds,
                   last ? frame.newObject({{"x", hidden}, {"onComplete", menu.operation("makeControlsInvisible")}})
                        : frame.newObject({{"x", hidden}}));
    }
}

void slideIn(WeaponMenuState& menu)
{
    if (!slides(menu))
        return;
    const double hidden = menu.frame().toNumber(edge(menu, false));
    const Atom shown = edge(menu, true);
    // The controls are first put at the hidden edge, since they may have stood elsewhere, for
    // example at the other side's edge after a change of hand.
    for (const char* control : kControls)
        menu.setNumber(menu.get(control), "x", hidden);
    for (const char* control : kControls)
        menu.tween(menu.get(control), kPanelSeconds, menu.frame().newObject({{"x", shown}}));
}

void raiseSymbols(WeaponMenuState& menu)
{
    CompiledFrame& frame = menu.frame();
    const Atom main = menu.main();
    const int32_t top = frame.toInt32(field(frame, main, "numChildren")) - 1;
    frame.callProperty(frame.publicName("setChildIndex"), main, menu.get("warningSymbols"), razuvez::intAtom(top));
}

Atom activateMenu(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const Atom panel = menu.panel();
    menu.setVisible(panel, true);
    setField(frame, panel, "mouseEnabled", razuvez::trueAtom);
    for (const char* child : {"selectionArrow", "settings_art_BlackBox"}) {
        setField(frame, menu.panelChild(child), "mouseChildren", razuvez::falseAtom);
        setField(frame, menu.panelChild(child), "mouseEnabled", razuvez::falseAtom);
    }
    // With its children shut out, a press anywhere on the gun goes to the gun itself, which is
    // what the drag listener needs; deactivateMenu gives the parts their mouse input back.
    setField(frame, menu.get("stageGun"), "mouseChildren", razuvez::falseAtom);
    menu.callOn(menu.main(), "bannerVisibilityOff");
    slideOut(menu);
    menu.setVisible(panel, true);
    // Alpha starts from 0 even when the panel was caught half faded, so reopening runs the whole
    // fade.
    menu.setNumber(panel, "alpha", 0);
    menu.tween(panel, kPanelSeconds, frame.newObject({{"alpha", razuvez::intAtom(1)}}));
    raiseSymbols(menu);
    const Atom symbols = menu.get("warningSymbols");
    menu.setNumber(symbols, "alpha", kOpenSymbolAlpha);
    setField(frame, symbols, "mouseChildren", razuvez::falseAtom);
    setField(frame, symbols, "mouseEnabled", razuvez::trueAtom);
    menu.callOn(menu.panelChild("selectionArrow"), "beginArrowAnimation");
    return razuvez::undefinedAtom;
}

Atom deactivateMenu(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    // A slide still running from activateMenu would otherwise end in makeControlsInvisible and
    // hide the controls that are being brought back.
    for (const char* control : kControls)
        menu.killTweensOf(menu.get(control));
    setField(frame, menu.panel(), "mouseEnabled", razuvez::falseAtom);
    setField(frame, menu.get("stageGun"), "mouseChildren", razuvez::trueAtom);
    slideIn(menu);
    // slideIn only moves x; visibility was taken away by makeControlsInvisible. Just one zoom
    // button returns, the one leading out of the current layout.
    menu.setVisible(menu.get("gearSettings"), true);
    menu.setVisible(menu.get(menu.flag("zoomedOnGun") ? "zoomOut_Btn" : "zoomIn_Btn"), true);
    menu.tween(menu.panel(), kPanelSeconds,
               frame.newObject({{"alpha", razuvez::intAtom(0)}, {"onComplete", menu.operation("setMenuVisibleFalse")}}));
    if (!frame.toBoolean(menu.mainMember("userHadManuallyClosedAd")))
        menu.callOn(menu.main(), "bannerVisibilityOn");
    menu.callOn(menu.panelChild("selectionArrow"), "killAllTweens");
    // Going to the top first makes the gun's index final. Say the symbols stand at 3 and the gun
    // at 6 of 10: raising them gives 9 and 5, and the move to 5 + 1 = 6 lands directly above the
    // gun. Without this step, the gun's 6 would send them to 7 while the gun dropped to 5, leaving
    // another child in between.
    raiseSymbols(menu);
    const Atom main = menu.main();
    const int32_t gunIndex =
        frame.toInt32(frame.callProperty(frame.publicName("getChildIndex"), main, menu.get("stageGun")));
    const Atom symbols = menu.get("warningSymbols");
    frame.callProperty(frame.publicName("setChildIndex"), main, symbols, razuvez::intAtom(gunIndex + 1));
    menu.setNumber(symbols, "alpha", 1);
    setMouse(menu, symbols, false, false);
    return razuvez::undefinedAtom;
}

// Called when the fade-out ends. Until then the panel stays visible, and startDragging, which
// tests that property, follows it.
Atom setMenuVisibleFalse(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    menu.setVisible(menu.panel(), false);
    menu.setNumber(menu.panel(), "alpha", 0);
    return razuvez::undefinedAtom;
}

Atom makeControlsInvisible(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    for (const char* control : kControls)
        menu.setVisible(menu.get(control), false);
    return razuvez::undefinedAtom;
}

// The gear toggles: a panel not fully shown opens (again); a shown one
// closes, its unsaved changes undone.
Atom clickToLoadMenu(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    // Only a finished fade-in has alpha 1. At 0.4, in either direction, the click opens the panel
    // again from the start.
    if (menu.numberOf(menu.panel(), "alpha") != 1) {
        menu.run("activateMenu");
        return razuvez::undefinedAtom;
    }
    menu.run("loadSharedObjects");
    menu.run("UpdateCheckboxes");
    menu.run("deactivateMenu");
    // Runs after deactivateMenu, so it has the last word on which zoom button shows, and it sends
    // the gun to the layout held in the menu's fields.
    menu.run("UpdateSizeAndLocation");
    return razuvez::undefinedAtom;
}

void showPage(WeaponMenuState& menu, bool first)
{
    menu.setVisible(menu.firstPage(), first);
    menu.setVisible(menu.secondPage(), !first);
    menu.showFrame(menu.panelChild("settings_tab_01"), text(menu.frame(), first ? "Active" : "Deactive"));
    menu.showFrame(menu.panelChild("settings_tab_02"), text(menu.frame(), first ? "Deactive" : "Active"));
    // The arrow points at the page shown: mirrored on the first.
    const Atom arrow = menu.panelChild("selectionArrow");
    // Only the sign changes, never the size, and only when it is wrong: on the first page 0.8
    // becomes -0.8, and a second call finds -0.8 and leaves it.
    const double scaleX = menu.numberOf(arrow, "scaleX");
    if (first ? scaleX > 0 : scaleX < 0)
        menu.setNumber(arrow, "scaleX", -scaleX);
}

Atom switchTabs(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const int32_t tab = menu.integer("activeTab");
    if (tab == 1 || tab == 2)
        showPage(menu, tab == 1);
    return razuvez::undefinedAtom;
}

Atom switchToTab(VmObject* self, MethodEnv* env, int32_t tab)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    menu.putInteger("activeTab", tab);
    menu.run("switchTabs");
    return razuvez::undefinedAtom;
}

Atom switchToTab01(VmObject* self, VmObject*, MethodEnv* env) { return switchToTab(self, env, 1); }
Atom switchToTab02(VmObject* self, VmObject*, MethodEnv* env) { return switchToTab(self, env, 2); }

Atom reOrientSettingsMenu(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const Atom stage = menu.stage();
    menu.setNumber(menu.panel(), "x", menu.numberOf(stage, "stageWidth") * 0.5);
    menu.setNumber(menu.panel(), "y", menu.numberOf(stage, "stageHeight") * 0.5);
    return razuvez::undefinedAtom;
}

#define VYR_MENU_METHOD(name) methods::TrelbowCuriovaApple_doc_WeaponOptionMenu_##name

const GameBindings kWeaponMenuPanel{
    compiled<&activateMenu>(VYR_MENU_METHOD(activateMenu)),
    compiled<&deactivateMenu>(VYR_MENU_METHOD(deactivateMenu)),
    compiled<&setMenuVisibleFalse>(VYR_MENU_METHOD(setMenuVisibleFalse)),
    compiled<&makeControlsInvisible>(VYR_MENU_METHOD(makeControlsInvisible)),
    compiled<&clickToLoadMenu>(VYR_MENU_METHOD(clickToLoadMenu)),
    compiled<&switchTabs>(VYR_MENU_METHOD(switchTabs)),
    compiled<&switchToTab01>(VYR_MENU_METHOD(switchToTab01)),
    compiled<&switchToTab02>(VYR_MENU_METHOD(switchToTab02)),
    compiled<&reOrientSettingsMenu>(VYR_MENU_METHOD(reOrientSettingsMenu)),
};

#undef VYR_MENU_METHOD

} // namespace

} // namespace vyr::game
