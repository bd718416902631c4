#pragma once

#include <cstdint>

// The compiled code of the effects demo movie
// (tools/swf/demo/effects.swfd), whose DoABC stub names this block: its
// document class Effects, a Sprite that shows a scene of filtered, blended,
// scrolled, cached and moving objects on the stage's left, the scene drawn
// into a bitmap each frame on its right, and that bitmap through
// threshold, paletteMap and copyChannel below them.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// Where the demo shows its pieces, in stage pixels: the scene at (0, 0),
// the drawn bitmap beside it, the three operations' bitmaps below.
inline constexpr int32_t kEffectsSceneWidth = 160;
inline constexpr int32_t kEffectsSceneHeight = 120;
inline constexpr int32_t kEffectsPanelTop = 130;
inline constexpr int32_t kEffectsPanelSide = 100;
inline constexpr int32_t kEffectsPanelStep = 110;
// The threshold test: pixels whose red is below this turn black, the rest
// are copied.
inline constexpr uint32_t kEffectsThresholdRed = 0x00800000;
inline constexpr uint32_t kEffectsThresholdColor = 0xff000000;
inline constexpr uint32_t kEffectsThresholdMask = 0x00ff0000;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindEffectsDemo();

} // namespace vyr
