#pragma once

// What sets one weapon's option menu apart from another's: the main
// timeline's field holding its clip, the suffix of its store keys, the
// options it offers and its default placement. The menus of the other
// weapons add rows here.

#include <cstdint>
#include <iterator>

namespace vyr::game {

// A layout of the gun on the stage: its x when right-handed, y and size.
struct GunPlacement {
    double x;
    double y;
    double width;
    double height;
};

// What the warning panel's lamps read of the gun: the coach gun's shells,
// barrels and hammers; the flintlock's five lock and barrel flags; the
// rifle's safety, magazine, chamber and hammer; the single-action
// revolver's cartridges; the cap-and-ball's current chamber; or the
// blunderbuss's four flags.
enum class Indicators { Shells, Lock, Magazine, Cartridges, Chambers, Flags };

struct WeaponMenuKind {
    const char* builder;
    const char* clipField;
    const char* keySuffix;
    // Unlimited ammunition, as the clip's flag or (tube) as the capacity of
    // its magazine tube.
    bool unlimitedAmmo;
    bool unlimitedAmmoByTube;
    // Automatic reloading and loading by a jerk of the device.
    bool reloadOptions;
    // The clip is emptied 0.2 s after the menu is built.
    bool emptiedAtStart;
    GunPlacement tight;
    GunPlacement wide;
    Indicators indicators;
    // A stored value that converts to false counts as absent, and a layout
    // whose x is absent is taken whole from the defaults.
    bool falseIsAbsent;
    // A leftyFlip outside 1 and 2 mirrors, moves, slides and captures
    // nothing, and the zoom buttons come in from the left; where false,
    // every value but 1 is the right hand.
    bool otherHandsLayNothing;
    // Leaving goes home in the advertising edition instead of back to the
    // weapon selection.
    bool advertLeavesHome;
};

// Which menus offer an option, a listener or a step.
enum class Offered { Always, UnlimitedAmmo, ReloadOptions };

inline bool offers(const WeaponMenuKind& kind, Offered offered)
{
    switch (offered) {
    case Offered::UnlimitedAmmo: return kind.unlimitedAmmo;
    case Offered::ReloadOptions: return kind.reloadOptions;
    case Offered::Always: break;
    }
    return true;
}

enum class WeaponMenu : int32_t { CoachGun, Flintlock, M1873, ColtSAA, ColtNavy, Blunderbuss };

inline constexpr WeaponMenuKind kWeaponMenuKinds[] = {
    {"coachGunMenuBuild", "stage_CoachGun", "CoachGun", true, false, true, false, {205, 338, 3959.7, 2112.5},
     {328, 271, 1606, 856.8}, Indicators::Shells, false, false, true},
    {"FlintlockMenuBuild", "stage_Flintlock", "Flintlock", false, false, false, false, {98, 330, 5407.25, 2147.5},
     {161, 237, 1705.7, 677.4}, Indicators::Lock, false, false, true},
    {"M1873MenuBuild", "stage_M1873", "M1873", true, true, false, true, {286, 269, 7562.9, 3300.5},
     {360, 223, 2620.45, 1143.6}, Indicators::Magazine, false, false, true},
    {"ColtSAAMenuBuild", "stage_SAA", "ColtSAA", true, false, false, false, {212, 296, 2677.95, 2876.45},
     {284, 276, 1662.35, 1785.6}, Indicators::Cartridges, false, false, true},
    {"ColtNavyMenuBuild", "stage_ColtNavy", "ColtNavy", false, false, false, false, {150, 260, 2367.55, 2230.2},
     {182, 284, 1358.6, 1264.25}, Indicators::Chambers, true, true, false},
    {"BlunderbussMenuBuild", "stage_blunderbuss", "Blunderbuss", false, false, false, false,
     {-13, 275, 2483.25, 1580.6}, {238, 235, 1897.95, 1208.05}, Indicators::Flags, true, true, false},
};

inline const WeaponMenuKind& weaponMenuKind(int32_t weapon)
{
    return kWeaponMenuKinds[weapon >= 0 && weapon < int32_t(std::size(kWeaponMenuKinds)) ? weapon : 0];
}

} // namespace vyr::game
