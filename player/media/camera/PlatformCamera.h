#pragma once

// What the camera core needs of the platform's side of one capture device:
// its native modes, its capture session and the copy of its newest frame.

#include "player/media/camera/CameraMode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

class PlatformCamera {
public:
    virtual ~PlatformCamera() = default;

    // The device's name as the user knows it.
    virtual std::string deviceName() const = 0;
    // "front", "back" or "unknown".
    virtual const char* position() const = 0;

    // Nothing needs frames any more; the device may go to sleep.
    virtual void idle() = 0;
    // False when the device could not be opened (or may not be).
    virtual bool startCapture() = 0;
    virtual void stopCapture() = 0;
    // Fills an empty list with the device's native modes for the request,
    // or brings a filled one's rates to the request's.
    virtual void fillModes(const CameraMode& request, std::vector<CameraMode>& modes) = 0;
    // Copies the newest device frame, cut to width x height, into buffer
    // (width * height * 4 bytes, rows bottom-up); answers the bytes per
    // pixel written, 0 when there was no frame.
    virtual int copyNewestFrame(uint8_t* buffer, int32_t width, int32_t height) = 0;
    // 0 to 100: how busy the processor is; the camera lowers its rate above 80.
    virtual int processorLoad() = 0;
};

} // namespace coreplayer
