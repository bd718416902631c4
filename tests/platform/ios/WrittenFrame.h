/*
 * Decodes a PNG file with libpng's simplified API into 32-bit pixels with alpha forced to full, or
 * gives nothing when the file cannot be opened or decoded.
 */
#pragma once

// A frame the main program wrote with --png, read back as opaque ARGB words.

#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/scene/ScenePictures.h"

namespace vyr::stagetest {

inline std::optional<scene::Picture> readFramePng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    // On a little-endian machine the bytes B, G, R, A read as one word give 0xAARRGGBB.
    image.format = PNG_FORMAT_BGRA;
    scene::Picture picture{int32_t(image.width), int32_t(image.height),
                           std::vector<uint32_t>(size_t(image.width) * size_t(image.height))};
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        return std::nullopt;
    for (uint32_t& pixel : picture.pixels)
        pixel |= 0xff000000u;
    return picture;
}

} // namespace vyr::stagetest
