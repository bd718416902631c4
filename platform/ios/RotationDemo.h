#pragma once

#include <cstdint>

// The compiled code of the rotation demo movie
// (tools/swf/demo/rotation.swfd), whose DoABC stub names this block: its
// document class Rotation, a Sprite that keeps a marker in the stage's
// bottom right corner, turns the stage on its second frame and paints the
// marker in its second colour once the stage tells it turned.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// The marker's side in stage pixels and its colour, 0xRRGGBB.
inline constexpr double kRotationDemoMarker = 20;
inline constexpr int32_t kRotationDemoMarkerColor = 0xd02020;
// The marker's colour after "orientationChange".
inline constexpr int32_t kRotationDemoTurnedColor = 0x2040d0;
// The frame on which the stage turns to "rotatedRight".
inline constexpr int32_t kRotationDemoTurnFrame = 2;

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindRotationDemo();

} // namespace vyr
