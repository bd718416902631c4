#pragma once

// Pixel moves of camera frames.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

// Copies length / 4 32-bit pixels so that the destination holds them in
// reverse order: a mirrored row. Either address may be unaligned.
void copyPixelsReversed(uint8_t* destination, const uint8_t* source, size_t length);

} // namespace coreplayer
