#include "tools/swf/PngFile.h"

#include <stdexcept>
#include <vector>

#include <png.h>

namespace swfbuild {

Pixels PngFile::read(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error(path + ": " + image.message);
    image.format = PNG_FORMAT_ARGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error(path + ": " + image.message);
    }
    if (image.width > 0xffff || image.height > 0xffff)
        throw std::runtime_error(path + ": larger than a bitmap tag holds");
    Pixels pixels;
    pixels.argb.reserve(bytes.size() / 4);
    pixels.width = static_cast<uint16_t>(image.width);
    pixels.height = static_cast<uint16_t>(image.height);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        pixels.argb.push_back(uint32_t{bytes[i]} << 24 | uint32_t{bytes[i + 1]} << 16 | uint32_t{bytes[i + 2]} << 8 | bytes[i + 3]);
    return pixels;
}

}
