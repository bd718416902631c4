#pragma once

// The process-wide settings that decide how the player renders and whether
// two sensors are silenced, read afresh on every call.

#include <cstdint>
#include <string>

namespace vyr {

class CTPlayerConfiguration {
public:
    static constexpr int32_t kEngineSoftware = 1;
    static constexpr int32_t kEngineGpu = 3;
    static constexpr int32_t kEngineDirect = 4;

    // The user-default keys; a key not set reads as false.
    static constexpr const char* kAccelerometerMutedKey = "ZQIsAccelerometerMuted";
    static constexpr const char* kDeviceRotationMutedKey = "ZQIsDeviceRotationMuted";
    static constexpr const char* kCoreSurfaceEnabledKey = "ZQIsCoreSurfaceEnabled";

    static int32_t displayQuality() { return 1; }
    static int32_t pixelFormat() { return 2; }
    // By the render mode set over the descriptor's, else by the active
    // descriptor's render mode.
    static int32_t renderingEngineType();
    // The render mode that stands for the descriptor's from now on (the
    // command line's); empty lets the descriptor's count again.
    static void overrideRenderMode(const std::string& renderMode);
    // "direct" 4, "gpu" 3, any other mode (and none) 1.
    static int32_t renderingEngineTypeFor(const std::string& renderMode);
    static bool textureUploadTracking();

    static bool isAccelerometerMuted();
    static bool isDeviceRotationMuted();
    static bool isCoreSurfaceEnabled();
};

} // namespace vyr
