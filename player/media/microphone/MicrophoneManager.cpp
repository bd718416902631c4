#include "player/media/microphone/MicrophoneManager.h"

namespace coreplayer {

MicrophoneManager::~MicrophoneManager()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_devices.clear();
}

CoreMicrophone* MicrophoneManager::find(int32_t index)
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& device : m_devices) {
        if (device->index() == index)
            return device.get();
    }
    return nullptr;
}

CoreMicrophone* MicrophoneManager::getOrCreate(int32_t index, int32_t gainSetting, bool echoSetting)
{
    if (CoreMicrophone* existing = find(index))
        return existing;
    MicrophonePlatform* platform = &m_platform;
    auto device = std::make_unique<CoreMicrophone>(index, m_platform.nameOf(index), gainSetting, echoSetting,
                                                   [platform, index] { return platform->createInput(index); });
    std::lock_guard<std::mutex> hold(m_lock);
    m_devices.insert(m_devices.begin(), std::move(device));
    return m_devices.front().get();
}

} // namespace coreplayer
