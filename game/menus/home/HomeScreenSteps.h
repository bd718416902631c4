#pragma once

// What the home screen's build hands to the families of its operations:
// the groups of its listener table, which each family registers at its
// place in the build, and the build's steps that the families carry out.

#include <cstdint>

#include "game/menus/home/HomeMenu.h"

namespace vyr::game::home {

// Groups of the listener table: the link and select buttons' are the
// build's own step numbers; the pop-ups' follow in the order of the pop-ups.
inline constexpr int32_t kPopUpListeners = 10;
inline constexpr int32_t kUpgradeListeners = 14;
inline constexpr int32_t kSoundListener = 20;
inline constexpr int32_t kPanelButtonListeners = 21;
inline constexpr int32_t kPanelListeners = 22;
inline constexpr int32_t kKeyListeners = 23;
inline constexpr int32_t kBannerListeners = 30;

// The group's listeners registered: weak, without capture, at priority 0.
void registerListeners(HomeMenu& menu, int32_t group);

// The rating and the three cross-promotions, whose flags the build reads.
inline constexpr int32_t kDecidedPopUps = 4;
// The pop-up's flag copied, its buttons wired and, on one of its visits
// with its request still open, the pop-up shown.
void decidePopUp(HomeMenu& menu, int32_t popUp);

// The settings panel's, the quit dialog's and the sound button's set-up,
// and the menu key's.
void setUpSettings(HomeMenu& menu);

} // namespace vyr::game::home
