#pragma once

namespace coreplayer {

struct BitsBuilder;

// Tags 20 and 36: a format byte, the size, a colour-table size for the
// palette formats, then one zlib stream of palette entries and rows.
void decodeLosslessBits(BitsBuilder& builder);

} // namespace coreplayer
