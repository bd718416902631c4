#pragma once

// Pixel work that texture uploads share: conversion of 32-bit pixels into
// the device formats (and of the packed 16-bit ones back), row copies with
// padding, and row flipping.

#include <cstdint>
#include <vector>

namespace coreplayer {

class BackgroundWorkerPool;
class DeviceTextureBase;

namespace device3d {

enum PixelSourceKind : int32_t {
    // 32-bit pixels, bytes blue, green, red, alpha in memory order.
    kSourceBgra = 1,
    kSourcePacked565 = 9,
    kSourcePacked4444 = 10,
};

// The pixels in the target format with their row bytes; empty for a pair
// the device does not convert (or a block target the texture's compression
// kind does not take). The block encoder may use the pool.
std::vector<uint8_t> convertPixels(const DeviceTextureBase& texture, const uint8_t* source, int32_t sourceKind,
                                   uint32_t sourceRowBytes, int32_t width, int32_t height, int32_t targetFormat,
                                   uint32_t& rowBytes, BackgroundWorkerPool* pool);

// The 16-bit half of a channel value in 0..1 as the device makes it: the
// float's bits shifted, the exponent rebased, the mantissa truncated.
uint16_t halfFromUnit(float value);

// Copies rows of columns pixels, zeroing padColumns pixels after each and
// padRows rows after the last; swapRedBlue exchanges bytes 0 and 2 of
// every 32-bit pixel.
void copyPixelRows(const uint8_t* source, int32_t bytesPerPixel, uint32_t sourceRowStep, uint32_t destinationRowBytes,
                   int32_t columns, int32_t rows, int32_t padColumns, int32_t padRows, uint8_t* destination,
                   bool swapRedBlue);

// Reverses the order of the rows in place.
void flipRows(uint8_t* pixels, int32_t rows, uint32_t rowBytes);

} // namespace device3d

} // namespace coreplayer
