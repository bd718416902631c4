#include "platform/ios/FramePng.h"

#include <cstring>
#include <vector>

#include "host/png/PremultipliedPng.h"

namespace vyr {

bool writeFramePng(host::HeadlessView& window, const std::string& path, std::string& error)
{
    int32_t rowBytes = 0;
    const uint8_t* bits = window.lockSurface(rowBytes);
    if (!bits) {
        error = "the window has no pixels or is locked";
        return false;
    }
    const int32_t width = window.width();
    const int32_t height = window.height();
    // The pixels are copied out so that the window is not locked while the
    // file is written.
    const size_t packedRow = size_t(width) * 4;
    std::vector<uint8_t> pixels(packedRow * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * packedRow], bits + size_t(y) * size_t(rowBytes), packedRow);
    window.unlockSurface();
    return host::writePremultipliedPng(pixels.data(), width, height, packedRow, path, error);
}

} // namespace vyr
