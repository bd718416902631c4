/*
 * Maps a requested mode, rate and orientation onto what the capture device offers, and copies
 * captured frames into camera buffers. The functions keep no state of their own; what must last
 * between frames sits in CameraOrientation. Its update sets the two flip flags, and
 * copyCentredFrame only reads them, so an update has to come before the copy that is to show it.
 */
#include "platform/ios/media/CameraCaptureRules.h"

#include "player/media/camera/CameraPixels.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

host::CapturePreset presetForMode(int32_t width, int32_t height)
{
    if (width == 194 && height == 144)
        return host::CapturePreset::kLow;
    if (width == 640 && height == 480)
        return host::CapturePreset::k640x480;
    if (width == 1280 && height == 720)
        return host::CapturePreset::k1280x720;
    return host::CapturePreset::kMedium;
}

void fillCaptureModes(const host::CaptureDevice& device, int32_t fps, std::vector<CameraMode>& modes)
{
    // Only a negative rate gets the default: 0 stays 0, and 5000 becomes 1000.
    const int32_t rate = fps < 0 ? 15 : std::min(fps, 1000);
    if (!modes.empty()) {
        for (CameraMode& mode : modes)
            mode.fps = rate;
        return;
    }
    struct Offered {
        host::CapturePreset preset;
        int32_t width;
        int32_t height;
    };
    // Low is announced as 194 wide, as the matching has always known it.
    const Offered offered[] = {
        {host::CapturePreset::k1280x720, 1280, 720},
        {host::CapturePreset::k640x480, 640, 480},
        {host::CapturePreset::kMedium, 480, 360},
        {host::CapturePreset::kLow, 194, 144},
    };
    for (const Offered& each : offered) {
        if (!device.supportsPreset(each.preset))
            continue;
        CameraMode mode;
        mode.width = each.width;
        mode.height = each.height;
        mode.fps = rate;
        modes.insert(modes.begin(), mode);
    }
}

double fitFrameRate(double fps, const host::CaptureFrameRateRange& range)
{
    // With a range of 2 to 29.97, a request for 60 gives 29, which is still inside the range.
    if (fps > range.maxFrameRate)
        return double(int32_t(range.maxFrameRate));
    if (fps < range.minFrameRate)
        return double(int32_t(range.minFrameRate));
    return fps;
}

void CameraOrientation::update(bool followStage, int32_t stageOrientation, host::CapturePosition position)
{
    if (fixed)
        return;
    int32_t orientation = 0;
    if (followStage) {
        // An orientation outside 1 to 4 keeps the flags of the last accepted one, so a passing
        // unknown value does not turn the picture.
        if (stageOrientation < 1 || stageOrientation > 4 || stageOrientation == applied)
            return;
        orientation = stageOrientation;
    } else {
        fixed = true;
    }
    // Both flags are rebuilt from the camera's position before the inversion below, so going from
    // 2 to 4 does not invert twice. A back camera ends with flipRows false and mirrorRows true in
    // either.
    flipRows = position == host::CapturePosition::kBack;
    mirrorRows = false;
    if (fixed)
        return;
    applied = orientation;
    if (orientation == 2 || orientation == 4) {
        flipRows = !flipRows;
        mirrorRows = !mirrorRows;
    }
}

void copyCentredFrame(const FrameSource& frame, uint8_t* buffer, int32_t width, int32_t height,
                      const CameraOrientation& orientation)
{
    const size_t rowBytes = size_t(width) * 4;
    const size_t copyBytes = size_t(std::min(width, frame.width)) * 4;
    const int32_t rows = std::min(height, frame.height);
    // Half the excess in whole pixels, on whichever side is wider.
    const size_t sourceX = frame.width > width ? size_t(frame.width - width) * 2 & ~size_t(3) : 0;
    // Pixels times 2 is half their bytes, and the mask drops a half pixel: an excess of 5 gives
    // 10, then 8 bytes, so 2 pixels.
    const size_t bufferX = frame.width < width ? size_t(width - frame.width) * 2 & ~size_t(3) : 0;
    const int32_t sourceY = frame.height > height ? (frame.height - height) / 2 : 0;
    const int32_t bufferY = frame.height < height ? (height - frame.height) / 2 : 0;
    for (int32_t row = 0; row < rows; ++row) {
        // The flip stays inside the copied window: for a 480-row frame and a 144-row buffer,
        // sourceY is 168 and row 0 reads row 311.
        const int32_t from = sourceY + (orientation.flipRows ? rows - 1 - row : row);
        const uint8_t* source = frame.pixels + size_t(from) * frame.bytesPerRow + sourceX;
        uint8_t* destination = buffer + size_t(bufferY + row) * rowBytes + bufferX;
        if (orientation.mirrorRows)
            copyPixelsReversed(destination, source, copyBytes);
        else
            std::memcpy(destination, source, copyBytes);
    }
}

} // namespace coreplayer
