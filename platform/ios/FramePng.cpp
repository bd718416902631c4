#include "platform/ios/FramePng.h"

#include <cstring>
#include <memory>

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
    // file is written; every byte of the copy is written, so it starts
    // uncleared (a headless run copies a frame a tick).
    const size_t packedRow = size_t(width) * 4;
    const auto pixels = std::make_unique_for_overwrite<uint8_t[]>(packedRow * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * packedRow], bits + size_t(y) * size_t(rowBytes), packedRow);
    window.unlockSurface();
    return host::writePremultipliedPng(pixels.get(), width, height, packedRow, path, error);
}

} // namespace vyr
