#pragma once

// The phone's microphones: one device, "iOSMicrophone", whose input is the
// regular audio-queue input over SDL's capture device.

#include "player/media/microphone/MicrophoneManager.h"

namespace coreplayer {

class MicrophonePlatformIOS final : public MicrophonePlatform {
public:
    static constexpr const char* kDeviceName = "iOSMicrophone";

    int32_t count() override { return 1; }
    int32_t defaultIndex() override { return 0; }
    std::string nameOf(int32_t index) override;
    std::unique_ptr<PlatformMicrophone> createInput(int32_t index) override;
};

} // namespace coreplayer
