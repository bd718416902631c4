#pragma once

// The API classes the player makes or tests by id. The API library's
// declarations pin these indices, and the library checks at compile time
// that its block gives them (api/library/ApiLibrary.cpp), so the player
// needs nothing of the floor above it to name them.

#include <cstdint>

namespace coreplayer::pinnedApi {

inline constexpr uint32_t zephyl_errors_StackOverflowError = 0;
inline constexpr uint32_t zephyl_errors_ScriptTimeoutError = 1;
inline constexpr uint32_t zephyl_errors_InvalidSWFError = 2;
inline constexpr uint32_t zephyl_system_WorkerDomain = 24;
inline constexpr uint32_t zephyl_geom_ColorTransform = 33;
inline constexpr uint32_t zephyl_geom_Matrix = 71;
inline constexpr uint32_t zephyl_geom_Point = 80;
inline constexpr uint32_t zephyl_geom_Rectangle = 88;
inline constexpr uint32_t zephyl_xml_XMLDocument = 341;
inline constexpr uint32_t zephyl_display_DisplayObject = 402;
inline constexpr uint32_t zephyl_system_Worker = 406;
inline constexpr uint32_t zephyl_media_Video = 450;
inline constexpr uint32_t zephyl_display_Bitmap = 480;
inline constexpr uint32_t zephyl_display_MorphShape = 481;
inline constexpr uint32_t zephyl_display_Shape = 482;
inline constexpr uint32_t zephyl_text_TextField = 486;
inline constexpr uint32_t zephyl_display_SimpleButton = 504;
inline constexpr uint32_t zephyl_display_Sprite = 509;
inline constexpr uint32_t zephyl_display_Stage = 512;
inline constexpr uint32_t zephyl_display_MovieClip = 515;
inline constexpr uint32_t zephyl_text_StaticText = 516;

} // namespace coreplayer::pinnedApi
