#pragma once

// Pictures for a person to look at: what the rasterizer painted, what cairo
// painted of the same thing, and their difference, as PNG files.

#include <cstdint>
#include <string>
#include <vector>

namespace scene {

// One picture: premultiplied 0xAARRGGBB words, rows from the top.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Coverage levels (0 to 255, clamped) as an opaque grey picture.
Picture greyPicture(const std::vector<int>& levels, int32_t width, int32_t height);
// Opaque, each channel 128 + (ours - judged) / 2: mid-grey where equal,
// lighter where ours is higher. Both pictures have the same size.
Picture differencePicture(const Picture& ours, const Picture& judged);

// An RGBA PNG, straight alpha; false with libpng's reason.
bool writePng(const Picture& picture, const std::string& path, std::string& error);
// Writes base + "-ours.png", "-cairo.png" and "-difference.png"; false
// with the reason at the first that cannot be written.
bool writeComparison(const std::string& base, const Picture& ours, const Picture& judged, std::string& error);

// For a failing test: the comparison written into folder under the case's
// name (letters and digits kept) and the process id, and a line saying
// where, or why not.
void writeFailureComparison(const std::string& folder, const std::string& name, const Picture& ours,
                            const Picture& judged);

} // namespace scene
