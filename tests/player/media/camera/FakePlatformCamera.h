#pragma once

// A device for the camera core's tests: its modes, its load and its frames
// are set by the test, and it records what the core asked of it.

#include "player/media/camera/PlatformCamera.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace coreplayer::test {

class FakePlatformCamera : public PlatformCamera {
public:
    std::vector<CameraMode> modes;
    CameraMode lastRequest;
    int load = 1;
    bool startAnswer = true;
    bool hasFrame = true;
    uint8_t frameByte = 0x40;
    // When set, the frame copied instead of the plain byte: width * height
    // * 4 bytes, rows bottom-up.
    std::vector<uint8_t> frame;
    int starts = 0;
    int stops = 0;
    int idles = 0;
    std::function<void()> onStop;
    std::string name = "Fake Camera";
    const char* facing = "unknown";

    std::string deviceName() const override { return name; }
    const char* position() const override { return facing; }

    void idle() override { ++idles; }
    bool startCapture() override
    {
        ++starts;
        return startAnswer;
    }
    void stopCapture() override
    {
        ++stops;
        if (onStop)
            onStop();
    }
    void fillModes(const CameraMode& request, std::vector<CameraMode>& out) override
    {
        lastRequest = request;
        out = modes;
    }
    int copyNewestFrame(uint8_t* buffer, int32_t width, int32_t height) override
    {
        if (!hasFrame)
            return 0;
        if (frame.size() == size_t(width) * size_t(height) * 4) {
            std::memcpy(buffer, frame.data(), frame.size());
            return 4;
        }
        std::memset(buffer, frameByte, size_t(width) * size_t(height) * 4);
        ++frameByte;
        return 4;
    }
    int processorLoad() override { return load; }
};

inline CameraMode mode(int32_t width, int32_t height, int32_t fps)
{
    CameraMode result;
    result.width = width;
    result.height = height;
    result.fps = fps;
    return result;
}

} // namespace coreplayer::test
