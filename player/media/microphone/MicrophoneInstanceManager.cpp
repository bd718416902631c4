#include "player/media/microphone/MicrophoneInstanceManager.h"

#include <algorithm>

namespace coreplayer {

MicrophoneInstanceManager::MicrophoneInstanceManager(MicrophoneManager& devices, Hooks hooks)
    : m_devices(devices), m_hooks(std::move(hooks))
{
}

MicrophoneInstanceManager::~MicrophoneInstanceManager()
{
    clear();
}

size_t MicrophoneInstanceManager::size()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_instances.size();
}

MicrophoneInstance* MicrophoneInstanceManager::get(int32_t index)
{
    const bool fromDefault = index == -1;
    const int32_t i = fromDefault ? m_devices.defaultIndex() : index;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& instance : m_instances) {
            if (instance->device().index() == i && instance->fromDefault() == fromDefault && !instance->retired()
                && (!m_hooks.mayShare || m_hooks.mayShare(*instance)))
                return instance.get();
        }
    }
    if (i < 0 || i >= m_devices.count())
        return nullptr;
    CoreMicrophone* device = m_devices.getOrCreate(i, m_hooks.gainSetting, m_hooks.echoSetting);
    auto instance = std::make_unique<MicrophoneInstance>(*device, fromDefault, m_hooks.playback);
    instance->setDemandChanged([this, device](bool preRemoval) { updateDemand(*device, preRemoval); });
    MicrophoneInstance* made = instance.get();
    device->addConsumer(made);
    std::lock_guard<std::mutex> hold(m_lock);
    m_instances.insert(m_instances.begin(), std::move(instance));
    return made;
}

void MicrophoneInstanceManager::updateDemand(CoreMicrophone& device, bool preRemoval)
{
    bool wantsSamples = false;
    const int32_t total = device.totalDemand(wantsSamples);
    device.setSampleDataWanted(wantsSamples);
    const bool consent = m_hooks.consentGranted && m_hooks.consentGranted();
    const bool run = consent && total > (preRemoval ? 1 : 0);
    if (run && !device.capturing())
        device.startCapture();
    else if (!run && device.capturing())
        device.stopCapture();
}

void MicrophoneInstanceManager::tick()
{
    std::vector<MicrophoneInstance*> instances;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& instance : m_instances)
            instances.push_back(instance.get());
    }
    for (MicrophoneInstance* instance : instances) {
        MicrophoneScriptSide* side = instance->scriptSide();
        CoreMicrophone& device = instance->device();
        if (instance->takeActivityChanged() && side)
            side->activity(!device.silent());
        if (instance->retired() && side && m_hooks.swfVersion > 11)
            side->unavailable();
        if (side && device.sampleDataWanted() && instance->sampleDataDemand() == 1) {
            std::vector<int16_t> samples;
            const int32_t counter = device.takeSampleData(samples);
            if (!samples.empty()) {
                m_floats.resize(samples.size());
                for (size_t i = 0; i < samples.size(); ++i)
                    m_floats[i] = float(samples[i]) * (1.0f / 32768.0f);
                side->sampleData(m_floats.data(), int32_t(m_floats.size()), counter - int32_t(samples.size()));
            }
        }
    }
    std::vector<std::unique_ptr<MicrophoneInstance>> gone;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_instances.begin(); it != m_instances.end();) {
            if ((*it)->retired()) {
                gone.push_back(std::move(*it));
                it = m_instances.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& instance : gone)
        destroy(instance.get());
}

void MicrophoneInstanceManager::destroy(MicrophoneInstance* instance)
{
    CoreMicrophone& device = instance->device();
    device.removeConsumer(instance);
    instance->setDemandChanged(nullptr);
    instance->clearSinks();
    updateDemand(device, false);
}

void MicrophoneInstanceManager::retireAll()
{
    std::vector<MicrophoneInstance*> instances;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& instance : m_instances)
            instances.push_back(instance.get());
    }
    for (MicrophoneInstance* instance : instances) {
        updateDemand(instance->device(), true);
        instance->clearPublishSinks();
        instance->retire();
    }
}

void MicrophoneInstanceManager::clear()
{
    std::vector<std::unique_ptr<MicrophoneInstance>> gone;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        gone.swap(m_instances);
    }
    for (auto& instance : gone)
        destroy(instance.get());
}

} // namespace coreplayer
