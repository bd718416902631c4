#pragma once

// The process's microphone devices, one CoreMicrophone per platform index,
// made on first demand and shared by every player, over the platform's list
// of inputs.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/media/microphone/CoreMicrophone.h"

namespace coreplayer {

class MicrophonePlatform {
public:
    virtual ~MicrophonePlatform() = default;
    virtual int32_t count() = 0;
    virtual int32_t defaultIndex() = 0;
    virtual std::string nameOf(int32_t index) = 0;
    // The input of a device; null when it cannot be had.
    virtual std::unique_ptr<PlatformMicrophone> createInput(int32_t index) = 0;
};

class MicrophoneManager {
public:
    explicit MicrophoneManager(MicrophonePlatform& platform) : m_platform(platform) {}
    ~MicrophoneManager();

    CoreMicrophone* find(int32_t index);
    // The device of the index, made with the stored gain and echo settings
    // when it is new.
    CoreMicrophone* getOrCreate(int32_t index, int32_t gainSetting, bool echoSetting);
    // The platform's devices listed again: a device whose name is listed
    // keeps its object under the name's new index, a new name gets a new
    // device; the devices not listed any more leave the list and go to the
    // caller, which releases those still in use and lets the others go.
    std::vector<std::unique_ptr<CoreMicrophone>> rescan(int32_t gainSetting, bool echoSetting);
    // A device that went from the platform but is still in use: kept at the
    // end of the list with index -1, so that its users keep working.
    void release(std::unique_ptr<CoreMicrophone> device);
    int32_t count() { return m_platform.count(); }
    int32_t defaultIndex() { return m_platform.defaultIndex(); }
    std::string nameOf(int32_t index) { return m_platform.nameOf(index); }

private:
    // A device of the index whose input the platform makes for the index
    // the device has at the time.
    std::unique_ptr<CoreMicrophone> make(int32_t index, int32_t gainSetting, bool echoSetting);

    MicrophonePlatform& m_platform;
    std::mutex m_lock;
    std::vector<std::unique_ptr<CoreMicrophone>> m_devices;
};

} // namespace coreplayer
