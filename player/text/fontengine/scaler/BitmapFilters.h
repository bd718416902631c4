#pragma once

#include <cstdint>

namespace fontengine {

// Spreads each subpixel over its neighbours so that colour fringes soften;
// subpixels beyond the row count as 0. rowBytes subpixels per row.
void applyDefaultLcdFilter(uint8_t* pixels, int32_t rowBytes, int32_t height);
void applyLightLcdFilter(uint8_t* pixels, int32_t rowBytes, int32_t height);

// In place: each row becomes (width + 7) / 8 bytes, most significant bit
// first, a bit set where coverage reaches the threshold (0 to 128, the
// engines' range). Answers the new row byte count.
int32_t convertToMonochrome(uint8_t* pixels, int32_t width, int32_t height, int32_t threshold);

} // namespace fontengine
