#include "tools/scene/ScenePictures.h"

#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace scene {

namespace {

// B, G, R, A bytes of a premultiplied word, each colour divided by alpha.
void unpremultiply(uint32_t argb, uint8_t* out)
{
    const uint32_t alpha = argb >> 24;
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t channel = argb >> (8 * i) & 0xff;
        out[i] = uint8_t(alpha == 0 ? 0 : std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
    }
    out[3] = uint8_t(alpha);
}

} // namespace

Picture greyPicture(const std::vector<int>& levels, int32_t width, int32_t height)
{
    Picture picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (size_t i = 0; i < picture.pixels.size() && i < levels.size(); ++i)
        picture.pixels[i] = 0xff000000u | uint32_t(std::clamp(levels[i], 0, 255)) * 0x010101u;
    return picture;
}

Picture differencePicture(const Picture& ours, const Picture& judged)
{
    Picture difference{ours.width, ours.height, std::vector<uint32_t>(ours.pixels.size())};
    for (size_t i = 0; i < ours.pixels.size() && i < judged.pixels.size(); ++i) {
        uint32_t word = 0xff000000u;
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int(ours.pixels[i] >> shift & 0xff);
            const int b = int(judged.pixels[i] >> shift & 0xff);
            // Alpha differences show in the colours' average.
            if (shift < 24)
                word |= uint32_t(std::clamp(128 + (a - b) / 2, 0, 255)) << shift;
        }
        difference.pixels[i] = word;
    }
    return difference;
}

bool writePng(const Picture& picture, const std::string& path, std::string& error)
{
    std::vector<uint8_t> straight(picture.pixels.size() * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        unpremultiply(picture.pixels[i], &straight[i * 4]);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, straight.data(), picture.width * 4, nullptr)) {
        error = path + ": " + image.message;
        return false;
    }
    return true;
}

bool writeComparison(const std::string& base, const Picture& ours, const Picture& judged, std::string& error)
{
    return writePng(ours, base + "-ours.png", error) && writePng(judged, base + "-cairo.png", error) &&
           writePng(differencePicture(ours, judged), base + "-difference.png", error);
}

void writeFailureComparison(const std::string& folder, const std::string& name, const Picture& ours,
                            const Picture& judged)
{
    std::string file = name + "-" + std::to_string(getpid());
    for (char& c : file) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    const std::string base = folder + file;
    std::string error;
    if (writeComparison(base, ours, judged, error))
        std::printf("pictures of the failing case: %s-{ours,cairo,difference}.png\n", base.c_str());
    else
        std::printf("pictures of the failing case not written: %s\n", error.c_str());
}

} // namespace scene
