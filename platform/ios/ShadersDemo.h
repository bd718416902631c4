#pragma once

#include <cstdint>

// The compiled code of the shaders demo movie (tools/swf/demo/shaders.swfd),
// whose DoABC stub names this block: its document class Shaders, a Sprite
// that hands one shader to a blend, a filter, a fill and a job.

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr {

// Stage pixels: the four squares' left edges, their top and side; the
// rectangle inside the third that the shader fills.
inline constexpr double kShadersDemoLefts[4] = {10, 60, 110, 160};
inline constexpr double kShadersDemoTop = 10;
inline constexpr double kShadersDemoSide = 40;
inline constexpr double kShadersDemoFillInset = 5;
// The squares' colours, 0xRRGGBB: blended, filtered, framing the shader
// fill, and the job's target.
inline constexpr int32_t kShadersDemoColours[4] = {0xd02020, 0x2040d0, 0x808080, 0x20a040};

// The block's methods bound to their code; the record goes into the
// program's list of compiled blocks before a movie loads.
const razuvez::CompiledAbcRecord* bindShadersDemo();

} // namespace vyr
