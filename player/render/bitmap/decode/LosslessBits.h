#pragma once

#include <cstdint>

namespace coreplayer {

class SBitmapCore;
struct BitsBuilder;

// Tags 20 and 36: a format byte, the size, a colour-table size for the
// palette formats, then one zlib stream of palette entries and rows.
void decodeLosslessBits(BitsBuilder& builder);
// The same tag's pixels straight into a 32-bit level reduction (2, 4 or 8)
// times smaller, each pixel the mean of reduction x reduction source pixels
// taken two by two as halving would; palette and 16-bit formats widened
// first. False for another format or reduction, a size that does not
// match the level, or a damaged stream.
bool decodeLosslessReduced(BitsBuilder& builder, SBitmapCore& level, int32_t reduction);

} // namespace coreplayer
