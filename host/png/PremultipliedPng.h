#pragma once

// Premultiplied 0xAARRGGBB words written as an 8-bit RGBA PNG file, each
// colour brought back to straight alpha.

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Rows from the top, rowBytes apart. False with libpng's reason when the
// file cannot be written.
bool writePremultipliedPng(const uint8_t* bits, int32_t width, int32_t height, size_t rowBytes,
                           const std::string& path, std::string& error);

} // namespace host
