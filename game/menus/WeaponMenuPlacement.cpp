// Where the gun stands: the wide and tight layouts and the zoom buttons
// between them, sizing while a button is held, and dragging the gun and the
// warning symbols while the menu is open.

#include <algorithm>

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

// Places the gun and the warning symbols and lets the player change both by hand.
// UpdateSizeAndLocation is the step that applies a stored layout: it reads zoomedOnGun and the
// hand, tweens the gun there and shows the lock-out overlay until hideLockOutAndUpdateRecoilX
// takes it away. The size buttons only start and stop a timer, whose ticks reach scaleUpAndDown.
// Drags run from a press on a clip to a release on the stage, with placementDragActive joining the
// two halves.
constexpr double kLayoutSeconds = 0.2;
constexpr double kZoomButtonSeconds = 0.3;
// Applied on each tick of the 50 ms timer, about 20 times a second, this grows the gun by roughly
// 22 percent a second, as 1.01 to the 20th is 1.22.
constexpr double kGrowth = 1.01;
constexpr double kShrinking = 0.99;
// A held size button stays within these multiples of the layout's default
// size, so that the gun cannot vanish or swallow the stage.
constexpr double kSmallestScale = 0.25;
constexpr double kLargestScale = 4;
// The part of the gun's width and height that a drag leaves on the stage.
constexpr double kPartKeptOnStage = 0.25;

Atom UpdateSizeAndLocation(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const bool tight = menu.flag("zoomedOnGun");
    const char* x = menu.layoutX();
    // Null means neither hand, and then the gun stays where it is. Only x depends on the hand:
    // tight and left-handed reads tightZoomFlippedX together with the common tightZoomY,
    // tightWidth and tightHeight.
    if (x) {
        menu.tween(menu.get("stageGun"), kLayoutSeconds,
                   frame.newObject({{"x", menu.get(x)},
                                    {"y", menu.get(tight ? "tightZoomY" : "wideZoomY")},
                                    {"width", menu.get(tight ? "tightWidth" : "wideWidth")},
                                    {"height", menu.get(tight ? "tightHeight" : "wideHeight")},
                                    {"onComplete", menu.operation("hideLockOutAndUpdateRecoilX")}}));
    }
    menu.setVisible(menu.get(tight ? "zoomIn_Btn" : "zoomOut_Btn"), false);
    menu.setVisible(menu.get(tight ? "zoomOut_Btn" : "zoomIn_Btn"), true);
    // Only the end of the gun's tween takes the overlay down again.
    menu.setVisible(menu.mainMember("lockOutOverlay"), x != nullptr);
    menu.tween(menu.get("warningSymbols"), kLayoutSeconds,
               frame.newObject({{"x", menu.get("warningSymbolX")}, {"y", menu.get("warningSymbolY")}}));
    return razuvez::undefinedAtom;
}

Atom hideLockOutAndUpdateRecoilX(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const Atom gun = menu.get("stageGun");
    if (razuvez::isNullOrUndefined(gun))
        return razuvez::undefinedAtom;
    menu.setVisible(menu.mainMember("lockOutOverlay"), false);
    menu.run("UpdateCheckboxes");
    menu.callOn(gun, "updateTrelbowStageX");
    return razuvez::undefinedAtom;
}

// The newly shown zoom button slides in from the screen edge.
void zoomTo(WeaponMenuState& menu, bool tight)
{
    menu.putFlag("zoomedOnGun", tight);
    menu.run("UpdateSizeAndLocation");
    const bool right = menu.hand() == WeaponMenuState::Hand::Right;
    const Atom button = menu.get(tight ? "zoomOut_Btn" : "zoomIn_Btn");
    // UpdateSizeAndLocation has just made this button visible, so it must jump to the hidden edge
    // before it slides in. Each hand but the right one uses the left edge.
    menu.setNumber(button, "x", menu.frame().toNumber(menu.mainMember(right ? "hiddenRight" : "hiddenLeft")));
    menu.tween(button, kZoomButtonSeconds,
               menu.frame().newObject({{"x", menu.mainMember(right ? "visibleRight" : "visibleLeft")}}));
}

Atom clickToZoomIn(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    zoomTo(menu, true);
    return razuvez::undefinedAtom;
}

Atom clickToZoomOut(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    zoomTo(menu, false);
    return razuvez::undefinedAtom;
}

Atom startScaling(VmObject* self, MethodEnv* env, const char* direction)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    // Each tick reads the direction from this field, so it is set before the timer starts.
    menu.put("activeScaleButton", text(frame, direction));
    menu.callOn(menu.get("scaleTimer"), "start");
    return razuvez::undefinedAtom;
}

Atom scaleUpGunStart(VmObject* self, VmObject*, MethodEnv* env) { return startScaling(self, env, "up"); }
Atom scaleDownGunStart(VmObject* self, VmObject*, MethodEnv* env) { return startScaling(self, env, "down"); }

// Bound to both scaleUpGunStop and scaleDownGunStop, since the one timer serves both buttons and
// stopping it needs no direction.
Atom stopScaling(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    menu.callOn(menu.get("scaleTimer"), "stop");
    return razuvez::undefinedAtom;
}

Atom scaleUpAndDown(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    const Atom button = menu.get("activeScaleButton");
    const bool up = equalsText(frame, button, "up");
    if (!up && !equalsText(frame, button, "down"))
        return razuvez::undefinedAtom;
    const Atom gun = menu.get("stageGun");
    // The limits come from the kind's default layout, not from the width fields that
    // UpdateSizeAndLocation uses.
    const GunPlacement& layout = menu.flag("zoomedOnGun") ? menu.kind().tight : menu.kind().wide;
    const double width = menu.numberOf(gun, "width");
    // With a layout width of 400 the gun stays between 100 and 1600. At 1590 a step up asks for
    // 1605.9 and gets 1600, so the factor is 1600 / 1590, about 1.006.
    const double wanted = std::clamp(width * (up ? kGrowth : kShrinking), layout.width * kSmallestScale,
                                     layout.width * kLargestScale);
    // A width of 0 would divide by zero and keeps its scale instead. One factor for both scales
    // preserves the gun's proportions.
    const double factor = width > 0 ? wanted / width : 1;
    menu.setNumber(gun, "scaleX", menu.numberOf(gun, "scaleX") * factor);
    menu.setNumber(gun, "scaleY", menu.numberOf(gun, "scaleY") * factor);
    return razuvez::undefinedAtom;
}

Atom startDragging(VmObject* self, MethodEnv* env, const char* clip)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    // The press listeners stay registered while the menu is closed, so this test is what keeps a
    // press from dragging the gun then.
    if (!frame.toBoolean(field(frame, menu.panel(), "visible")))
        return razuvez::undefinedAtom;
    frame.callProperty(frame.publicName("startDrag"), menu.get(clip), razuvez::falseAtom);
    menu.putFlag("placementDragActive", true);
    return razuvez::undefinedAtom;
}

Atom dragStartStageGun(VmObject* self, VmObject*, MethodEnv* env) { return startDragging(self, env, "stageGun"); }

Atom dragStartWarningSymbols(VmObject* self, VmObject*, MethodEnv* env)
{
    return startDragging(self, env, "warningSymbols");
}

// How far a span must move to keep the part of its length on [0, limit].
double shiftIntoView(double start, double length, double limit)
{
    // For length 200 and limit 800 the kept part is 50. A start of -180 ends at 20, so it moves by
    // 30; a start of 790 lies past 750, so it moves by -40.
    const double kept = length * kPartKeptOnStage;
    if (start + length < kept)
        return kept - (start + length);
    if (start > limit - kept)
        return limit - kept - start;
    return 0;
}

// A drag may not leave less than a quarter of the gun on the stage.
void keepGunOnStage(WeaponMenuState& menu)
{
    CompiledFrame& frame = menu.frame();
    const Atom gun = menu.get("stageGun");
    // Bounds in main's coordinates match the gun's x and y, as main is its parent. They need not
    // begin at the gun's origin, which is why the shift is added to x and y rather than written as
    // the new position.
    const Atom bounds = frame.callProperty(frame.publicName("getBounds"), gun, menu.main());
    const Atom stage = menu.stage();
    const double dx = shiftIntoView(menu.numberOf(bounds, "x"), menu.numberOf(bounds, "width"),
                                    menu.numberOf(stage, "stageWidth"));
    const double dy = shiftIntoView(menu.numberOf(bounds, "y"), menu.numberOf(bounds, "height"),
                                    menu.numberOf(stage, "stageHeight"));
    if (dx != 0)
        menu.setNumber(gun, "x", menu.numberOf(gun, "x") + dx);
    if (dy != 0)
        menu.setNumber(gun, "y", menu.numberOf(gun, "y") + dy);
}

Atom dragEndStageGun(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    WeaponMenuState menu(frame, self);
    if (!menu.flag("placementDragActive"))
        return razuvez::undefinedAtom;
    // The flag does not say which clip was dragged, so both are told to stop. That comes before
    // keepGunOnStage, since a clip still following the pointer could leave again.
    menu.callOn(menu.get("stageGun"), "stopDrag");
    menu.callOn(menu.get("warningSymbols"), "stopDrag");
    keepGunOnStage(menu);
    menu.putFlag("placementDragActive", false);
    return razuvez::undefinedAtom;
}

#define VYR_MENU_METHOD(name) methods::TrelbowCuriovaApple_doc_WeaponOptionMenu_##name

const GameBindings kWeaponMenuPlacement{
    compiled<&UpdateSizeAndLocation>(VYR_MENU_METHOD(UpdateSizeAndLocation)),
    compiled<&hideLockOutAndUpdateRecoilX>(VYR_MENU_METHOD(hideLockOutAndUpdateRecoilX)),
    compiled<&clickToZoomIn>(VYR_MENU_METHOD(clickToZoomIn)),
    compiled<&clickToZoomOut>(VYR_MENU_METHOD(clickToZoomOut)),
    compiled<&scaleUpGunStart>(VYR_MENU_METHOD(scaleUpGunStart)),
    compiled<&scaleDownGunStart>(VYR_MENU_METHOD(scaleDownGunStart)),
    compiled<&stopScaling>(VYR_MENU_METHOD(scaleUpGunStop)),
    compiled<&stopScaling>(VYR_MENU_METHOD(scaleDownGunStop)),
    compiled<&scaleUpAndDown>(VYR_MENU_METHOD(scaleUpAndDown)),
    compiled<&dragStartStageGun>(VYR_MENU_METHOD(dragStartStageGun)),
    compiled<&dragStartWarningSymbols>(VYR_MENU_METHOD(dragStartWarningSymbols)),
    compiled<&dragEndStageGun>(VYR_MENU_METHOD(dragEndStageGun)),
};

#undef VYR_MENU_METHOD

} // namespace

} // namespace vyr::game
