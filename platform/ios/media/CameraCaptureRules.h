#pragma once

// The rules the phone's camera follows between the camera core and the
// capture framework: the session preset of a mode, the modes a device
// offers, the rate its format allows, which way frames are turned for the
// stage's orientation, and the centred copy of a frame into a buffer.

#include "host/avcapture/CaptureDevice.h"
#include "player/media/camera/CameraMode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace coreplayer {

// 194 x 144 is Low, 640 x 480 and 1280 x 720 their own presets, anything
// else Medium.
host::CapturePreset presetForMode(int32_t width, int32_t height);

// An empty list gets a mode at its head for each preset the device
// supports, from 1280 x 720 down to Low (so it ends Low, Medium, 640 x 480,
// 1280 x 720), at the requested rate (at most 1000; a negative one is 15);
// a filled list only takes the requested rate.
void fillCaptureModes(const host::CaptureDevice& device, int32_t fps, std::vector<CameraMode>& modes);

// A rate outside the range becomes its nearer end, truncated.
double fitFrameRate(double fps, const host::CaptureFrameRateRange& range);

// How rows are copied for the stage's orientation. A back camera's rows come
// bottom-up; in the two orientations that turn the picture (2 and 4), both
// the row order and the pixel order of each row are inverted.
struct CameraOrientation {
    bool flipRows = false;
    bool mirrorRows = false;
    bool fixed = false;
    // The stage orientation last applied; 0 none.
    int32_t applied = 0;

    // followStage is the camera's mode 1: the stage's orientation is
    // followed; any other mode fixes the plain copy once.
    void update(bool followStage, int32_t stageOrientation, host::CapturePosition position);
    void reset() { *this = CameraOrientation{}; }
};

struct FrameSource {
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
    size_t bytesPerRow;
};

// Copies the centre of a frame into a width x height buffer of 4-byte
// pixels (or the frame into its centre when it is smaller), leaving the
// rest of the buffer as it was.
void copyCentredFrame(const FrameSource& frame, uint8_t* buffer, int32_t width, int32_t height,
                      const CameraOrientation& orientation);

} // namespace coreplayer
