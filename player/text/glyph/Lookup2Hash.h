#pragma once

// The published lookup2 hash over 32-bit words, the glyph caches' bucket hash.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

uint32_t lookup2Words(const uint32_t* words, size_t count, uint32_t initial);

} // namespace coreplayer
