#pragma once

#include <cstdint>

// The compiled code of the game pads demo movie
// (tools/swf/demo/game-pads.swfd), whose DoABC stub names this block: its
// document class GamePads, a Sprite whose marker shows while a game pad is
// there and moves with the pad's A button and d-pad up.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// The marker's side in stage pixels and its colour, 0xRRGGBB.
inline constexpr double kGamePadsDemoMarker = 20;
inline constexpr int32_t kGamePadsDemoMarkerColor = 0x2060d0;
// The marker stands at (0, kGamePadsDemoRestY); A held moves it
// kGamePadsDemoStep right, d-pad up held (whose value is -1) the same up.
inline constexpr double kGamePadsDemoRestY = 30;
inline constexpr double kGamePadsDemoStep = 30;
// The controls it follows: d-pad up and the A button.
inline constexpr int32_t kGamePadsDemoUp = 1;
inline constexpr int32_t kGamePadsDemoButton = 5;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindGamePadsDemo();

} // namespace vyr
