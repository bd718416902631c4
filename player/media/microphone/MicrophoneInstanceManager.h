#pragma once

// One player's microphone instances: it finds or makes the instance a
// script asks for, starts and stops each device's capture as the demand of
// its consumers changes, and at every player tick turns what the devices
// did into the instances' events. Capture starts only while the user's
// consent to the microphone stands.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "player/media/microphone/MicrophoneInstance.h"
#include "player/media/microphone/MicrophoneManager.h"

namespace coreplayer {

class MicrophoneInstanceManager {
public:
    struct Hooks {
        // Whether the permission manager's microphone status is granted and
        // the host's consent setting allows capture.
        std::function<bool()> consentGranted;
        // Whether the caller may share an instance made for another
        // sandbox; refused, it gets one of its own.
        std::function<bool(const MicrophoneInstance&)> mayShare;
        MicrophoneInstance::LocalPlayback playback;
        int32_t gainSetting = 50;
        bool echoSetting = false;
        int32_t swfVersion = 0;
    };

    MicrophoneInstanceManager(MicrophoneManager& devices, Hooks hooks);
    ~MicrophoneInstanceManager();

    // The instance of the index (-1: the default device); null outside the
    // device range.
    MicrophoneInstance* get(int32_t index);
    // Starts or stops the device's capture by its consumers' demand.
    void updateDemand(CoreMicrophone& device, bool preRemoval);
    // Activity, unavailability and raw samples as events; retired
    // instances go.
    void tick();
    void retireAll();
    void clear();

    size_t size();

private:
    void destroy(MicrophoneInstance* instance);

    MicrophoneManager& m_devices;
    Hooks m_hooks;
    std::mutex m_lock;
    std::vector<std::unique_ptr<MicrophoneInstance>> m_instances;
    std::vector<float> m_floats;
};

} // namespace coreplayer
