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

enum class WeaponMenu : int32_t { CoachGun, Flintlock, M1873, ColtSAA };

inline constexpr WeaponMenuKind kWeaponMenuKinds[] = {
    {"coachGunMenuBuild", "stage_CoachGun", "CoachGun", true, false, true, false, {205, 338, 3959.7, 2112.5},
     {328, 271, 1606, 856.8}},
    {"FlintlockMenuBuild", "stage_Flintlock", "Flintlock", false, false, false, false, {98, 330, 5407.25, 2147.5},
     {161, 237, 1705.7, 677.4}},
    {"M1873MenuBuild", "stage_M1873", "M1873", true, true, false, true, {286, 269, 7562.9, 3300.5},
     {360, 223, 2620.45, 1143.6}},
    {"ColtSAAMenuBuild", "stage_SAA", "ColtSAA", true, false, false, false, {212, 296, 2677.95, 2876.45},
     {284, 276, 1662.35, 1785.6}},
};

inline const WeaponMenuKind& weaponMenuKind(int32_t weapon)
{
    return kWeaponMenuKinds[weapon >= 0 && weapon < int32_t(std::size(kWeaponMenuKinds)) ? weapon : 0];
}

} // namespace vyr::game
