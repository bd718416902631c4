#pragma once

// A font's identity from its glyph data, so that identical fonts embedded by
// different movies share cache entries.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

// The data's 32-bit hash: the data length as seed, single trailing bytes
// read unsigned, and this renderer's own final mixing.
uint32_t glyphDataHash(const uint8_t* data, size_t length);

struct FontIdentityResult {
    uint32_t identity = 0;
    // The offsets ran past the data: the caller aborts the running script.
    bool unreadable = false;
};

// The identity of a font of the SWF tags other than DefineFont4: the hash of
// its glyph shapes, the bytes after the code-table offset (which follows the
// glyph offsets) up to the code table. `offsetTable` starts the glyph
// offsets, and every offset counts from it.
FontIdentityResult shapeFontIdentity(const uint8_t* offsetTable, size_t available, uint32_t glyphCount,
                                     bool wideOffsets);

} // namespace coreplayer
