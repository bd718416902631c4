/*
 * Owns the device objects and keeps them matched to the platform's list of inputs. getOrCreate()
 * makes a device when no object has the index; rescan() matches old objects to the new list by
 * name and hands the rest to its caller, which may give them back through release(). A device's
 * index can thus change during its life, and -1 marks one the platform no longer lists.
 */
#include "player/media/microphone/MicrophoneManager.h"

#include <algorithm>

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

std::unique_ptr<CoreMicrophone> MicrophoneManager::make(int32_t index, int32_t gainSetting, bool echoSetting)
{
    MicrophonePlatform* platform = &m_platform;
    // The input factory needs the device, which does not exist yet, so it gets a shared cell that
    // is filled right after construction. It reads the index when it runs, so a device moved from
    // 1 to 0 by a rescan opens input 0.
    auto self = std::make_shared<CoreMicrophone*>(nullptr);
    auto device = std::make_unique<CoreMicrophone>(index, m_platform.nameOf(index), gainSetting, echoSetting,
                                                   [platform, self] { return platform->createInput((*self)->index()); });
    *self = device.get();
    return device;
}

CoreMicrophone* MicrophoneManager::getOrCreate(int32_t index, int32_t gainSetting, bool echoSetting)
{
    if (CoreMicrophone* existing = find(index))
        return existing;
    auto device = make(index, gainSetting, echoSetting);
    std::lock_guard<std::mutex> hold(m_lock);
    m_devices.insert(m_devices.begin(), std::move(device));
    return m_devices.front().get();
}

std::vector<std::unique_ptr<CoreMicrophone>> MicrophoneManager::rescan(int32_t gainSetting, bool echoSetting)
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::unique_ptr<CoreMicrophone>> kept;
    const int32_t count = m_platform.count();
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = m_platform.nameOf(i);
        auto same = std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& device) {
            // Entries already matched are null after the move, so two inputs with the same name
            // never share an object. Released devices are skipped: if the name comes back, it gets
            // a new device.
            return device && device->index() != -1 && device->name() == name;
        });
        if (same != m_devices.end()) {
            (*same)->setIndex(i);
            kept.push_back(std::move(*same));
        } else {
            kept.push_back(make(i, gainSetting, echoSetting));
        }
    }
    std::vector<std::unique_ptr<CoreMicrophone>> gone;
    for (auto& device : m_devices) {
        if (device)
            gone.push_back(std::move(device));
    }
    m_devices = std::move(kept);
    return gone;
}

void MicrophoneManager::release(std::unique_ptr<CoreMicrophone> device)
{
    device->setIndex(-1);
    std::lock_guard<std::mutex> hold(m_lock);
    m_devices.push_back(std::move(device));
}

} // namespace coreplayer
