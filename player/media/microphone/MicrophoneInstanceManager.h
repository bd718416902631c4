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
#include <string>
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
        // Whether the caller may share an instance made for its own domain;
        // refused, it gets one of its own.
        std::function<bool(const MicrophoneInstance&)> mayShare;
        MicrophoneInstance::LocalPlayback playback;
        // The privacy settings a new device starts from ("gain",
        // "echosuppression") and the name the default device has to have
        // ("defaultmicrophone", empty for the platform's default); read
        // when they are needed, 50, false and empty without them.
        std::function<int32_t()> gainSetting;
        std::function<bool()> echoSetting;
        std::function<std::string()> defaultName;
        // The content's version at the tick; "Microphone.Unavailable" is
        // told above 11.
        std::function<int32_t()> swfVersion;
        // What a new instance tells its events to; none without it.
        std::function<std::unique_ptr<MicrophoneScriptSide>(MicrophoneInstance&)> makeScriptSide;
    };

    MicrophoneInstanceManager(MicrophoneManager& devices, Hooks hooks);
    ~MicrophoneInstanceManager();

    // The instance of the index (-1: the default device) for a caller of
    // the domain; null outside the device range.
    MicrophoneInstance* get(int32_t index, const void* domain = nullptr);
    // The name of every device index, after a rescan; of one index, -1
    // being the default.
    std::vector<std::string> names();
    std::string nameOf(int32_t index);
    // The index "defaultmicrophone" names, else the platform's default.
    int32_t defaultDeviceIndex();
    // The instance of this manager whose older object's native data the
    // pointer is; null for anything else.
    MicrophoneInstance* find(const void* instance);
    // The platform's devices listed again. A device that went stays for
    // the instances that use it (of any player: devices are the
    // process's), with index -1; one nobody uses goes.
    void refreshDevices();
    // Starts or stops the device's capture by its consumers' demand.
    void updateDemand(CoreMicrophone& device, bool preRemoval);
    // Activity, unavailability and raw samples as events; retired
    // instances go.
    void tick();
    // Every instance ends its talk with an empty message to its sinks, at
    // its device's last timestamp, and is retired.
    void retireAll();
    void clear();
    // Every manager of the process, each player's, in the order made.
    static void forEach(const std::function<void(MicrophoneInstanceManager&)>& visit);

    size_t size();

private:
    void destroy(MicrophoneInstance* instance);

    MicrophoneManager& m_devices;
    Hooks m_hooks;
    std::mutex m_lock;
    std::vector<std::unique_ptr<MicrophoneInstance>> m_instances;
    std::vector<float> m_floats;
    // The platform's default index, asked once.
    int32_t m_platformDefault = -1;
};

} // namespace coreplayer
