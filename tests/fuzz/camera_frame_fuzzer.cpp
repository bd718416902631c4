// The camera's copy of a delivered frame into the core's buffer over
// arbitrary sizes, row strides and turns: the first ten bytes give the
// frame's and the buffer's sizes, the row padding, the device's position
// and the stage orientation; the rest are the frame's pixels, repeated.
// The frame and the buffer get allocations of their own, so any write or
// read outside them is caught, and the buffer outside the copied region
// must keep its bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ios/media/CameraCaptureRules.h"

namespace {

int32_t side(const uint8_t* at)
{
    return 1 + (int32_t(at[0]) | int32_t(at[1] & 1) << 8); // 1 to 512
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10)
        return 0;
    const int32_t frameWidth = side(data);
    const int32_t frameHeight = side(data + 2);
    const int32_t width = side(data + 4);
    const int32_t height = side(data + 6);
    const size_t padding = size_t(data[8] & 0x3F);
    const auto position = host::CapturePosition(data[9] % 3);
    const int32_t stage = data[9] >> 2;
    const uint8_t* pixels = data + 10;
    const size_t pixelBytes = size - 10;

    const size_t bytesPerRow = size_t(frameWidth) * 4 + padding;
    std::vector<uint8_t> frame(bytesPerRow * size_t(frameHeight));
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = pixelBytes ? pixels[i % pixelBytes] : uint8_t(i);
    std::vector<uint8_t> buffer(size_t(width) * size_t(height) * 4, 0xA5);

    coreplayer::CameraOrientation orientation;
    orientation.update(stage != 0, stage, position);
    coreplayer::copyCentredFrame({frame.data(), frameWidth, frameHeight, bytesPerRow}, buffer.data(), width, height,
                                 orientation);

    // Only the centred region may change.
    const int32_t rows = frameHeight < height ? frameHeight : height;
    const int32_t columns = frameWidth < width ? frameWidth : width;
    const int32_t top = frameHeight < height ? (height - frameHeight) / 2 : 0;
    const int32_t left = frameWidth < width ? (width - frameWidth) / 2 : 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (y >= top && y < top + rows && x >= left && x < left + columns)
                continue;
            const uint8_t* pixel = &buffer[(size_t(y) * size_t(width) + size_t(x)) * 4];
            if (pixel[0] != 0xA5 || pixel[1] != 0xA5 || pixel[2] != 0xA5 || pixel[3] != 0xA5)
                std::abort();
        }
    }
    return 0;
}
