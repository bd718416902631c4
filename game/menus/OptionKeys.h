#pragma once

// The store's option keys, as one table for both sides: the home screen
// writes the lamp and smoke keys of all six weapons at once and the
// rotation every weapon shares, and each weapon's menu reads its own.

#include <string>

namespace vyr::game {

inline constexpr const char* kRotationKey = "rotate180Data";
inline constexpr const char* kLampVariable = "enableCameraZephyl";
inline constexpr const char* kSmokeVariable = "smokeEffects";

// The weapons' key suffixes, in the order the home screen writes them.
inline constexpr const char* kWeaponKeySuffixes[] = {"Blunderbuss", "ColtNavy", "ColtSAA",
                                                     "M1873",       "Flintlock", "CoachGun"};

// A variable's key: the variable, a weapon's suffix (none for a key all
// weapons share) and "Data".
inline std::string optionKey(const char* variable, const char* suffix = "")
{
    return std::string(variable) + suffix + "Data";
}

} // namespace vyr::game
