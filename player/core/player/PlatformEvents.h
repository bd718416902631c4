#pragma once

// The events the platform hands the player through
// CorePlayer::onPlatformEvent, by type. The player answers the background
// refresh, the screen resolution and a resume request without data itself;
// every other lifecycle event goes to its event listeners.

#include <cstdint>

namespace coreplayer::platformEvent {

inline constexpr int32_t kBackgroundRefreshOn = 3;
inline constexpr int32_t kBackgroundRefreshOff = 4;
inline constexpr int32_t kToBackground = 5;
inline constexpr int32_t kToForeground = 6;
inline constexpr int32_t kStageCovered = 7;
inline constexpr int32_t kStageVisibleAgain = 8;
inline constexpr int32_t kScreenResolution = 9;
inline constexpr int32_t kForcedPause = 10;
inline constexpr int32_t kForcedPauseEnds = 11;
inline constexpr int32_t kPauseRequest = 12;
inline constexpr int32_t kResumeRequest = 13;

} // namespace coreplayer::platformEvent
