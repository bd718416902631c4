/*
 * Turns pixel data into PNG files so that a person can compare two paintings of the same scene. A
 * grey picture comes from coverage levels and a difference picture from two paintings. The
 * comparison writer stores both inputs and then their difference, and the failure writer wraps it
 * with a file name and a printed result.
 */
#include "tools/scene/ScenePictures.h"

#include "host/png/PremultipliedPng.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace scene {

Picture greyPicture(const std::vector<int>& levels, int32_t width, int32_t height)
{
    Picture picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    // Pixels without a level keep the initial 0, which is fully transparent. Level 0x80 gives
    // 0xff808080.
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
    return host::writePremultipliedPng(reinterpret_cast<const uint8_t*>(picture.pixels.data()), picture.width,
                                       picture.height, size_t(picture.width) * 4, path, error);
}

bool writeComparison(const std::string& base, const Picture& ours, const Picture& judged, std::string& error)
{
    // The && chain stops at the first failure, so error keeps that reason and earlier files stay
    // on disk.
    return writePng(ours, base + "-ours.png", error) && writePng(judged, base + "-cairo.png", error) &&
           writePng(differencePicture(ours, judged), base + "-difference.png", error);
}

void writeFailureComparison(const std::string& folder, const std::string& name, const Picture& ours,
                            const Picture& judged)
{
    std::string file = name + "-" + std::to_string(getpid());
    // The dash before the process id is replaced too: "a/b" in process 42 becomes "a_b_42". The
    // folder is joined unchanged, so it must bring its own trailing separator.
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
