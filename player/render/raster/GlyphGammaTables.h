#pragma once

// The tables glyph runs blend through: gamma 1.8 decoding and encoding, and
// the coverage curves of text on a translucent destination, one per
// luminance class of the text colour.

#include <cstdint>

namespace coreplayer {

// round(255 × (i / 255)^1.8).
uint8_t glyphGammaDecode(uint8_t value);
// round(255 × (i / 255)^(1 / 1.8)).
uint8_t glyphGammaEncode(uint8_t value);
// Class 0 is the encoding table itself; classes 1 to 7 go from dark text to
// light, each curve never decreasing and never below a darker class's.
uint8_t glyphCoverageCurve(int32_t luminanceClass, uint8_t coverage);
// 1 (dark) to 7 (light) from v = 3 red + 6 green + blue of a 0xRRGGBB colour.
int32_t textLuminanceClass(uint32_t rgb);

} // namespace coreplayer
