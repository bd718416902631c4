/*
 * Hands out one player's microphone instances, runs capture on their devices and turns device
 * state into script events. get() ties a new instance to its device as a consumer and gives it a
 * callback into updateDemand(), where capture is started or stopped. tick() delivers events from a
 * snapshot of the list, then removes retired instances. retireAll() only marks instances, so they
 * stay in the list until the next tick() or clear(). m_lock guards the instance list and is not
 * recursive, so tick() and clear() release it before they call into instances or destroy them.
 */
#include "player/media/microphone/MicrophoneInstanceManager.h"

#include <algorithm>

#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

namespace {

// The players' managers, all on the main thread.
std::vector<MicrophoneInstanceManager*>& managers()
{
    static std::vector<MicrophoneInstanceManager*> list;
    return list;
}

} // namespace

MicrophoneInstanceManager::MicrophoneInstanceManager(MicrophoneManager& devices, Hooks hooks)
    : m_devices(devices), m_hooks(std::move(hooks))
{
    managers().push_back(this);
}

MicrophoneInstanceManager::~MicrophoneInstanceManager()
{
    // Leaves the shared list first, so a forEach() during clear() no longer reaches this manager.
    std::erase(managers(), this);
    clear();
}

void MicrophoneInstanceManager::forEach(const std::function<void(MicrophoneInstanceManager&)>& visit)
{
    // A visit may make or end a player.
    const std::vector<MicrophoneInstanceManager*> list = managers();
    for (MicrophoneInstanceManager* manager : list) {
        // Looked up again in the live list, because an earlier visit may have destroyed this
        // manager. One made during the walk is not in the copy and is not visited.
        if (std::find(managers().begin(), managers().end(), manager) != managers().end())
            visit(*manager);
    }
}

size_t MicrophoneInstanceManager::size()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_instances.size();
}

MicrophoneInstance* MicrophoneInstanceManager::get(int32_t index, const void* domain)
{
    // Being asked for as the default is part of an instance's identity. With the default at index
    // 2, get(-1) and get(2) return two instances on the same device.
    const bool fromDefault = index == -1;
    const int32_t i = fromDefault ? defaultDeviceIndex() : index;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& instance : m_instances) {
            if (instance->device().index() == i && instance->fromDefault() == fromDefault && !instance->retired()
                && instance->domain() == domain && (!m_hooks.mayShare || m_hooks.mayShare(*instance)))
                return instance.get();
        }
    }
    if (i < 0 || i >= m_devices.count())
        return nullptr;
    const int32_t gain = m_hooks.gainSetting ? m_hooks.gainSetting() : 50;
    const bool echo = m_hooks.echoSetting && m_hooks.echoSetting();
    CoreMicrophone* device = m_devices.getOrCreate(i, gain, echo);
    auto instance = std::make_unique<MicrophoneInstance>(*device, fromDefault, domain, m_hooks.playback);
    // The callback holds raw pointers to this manager and the device, so destroy() takes it away
    // before the instance is freed.
    instance->setDemandChanged([this, device](bool preRemoval) { updateDemand(*device, preRemoval); });
    if (m_hooks.makeScriptSide)
        instance->setScriptSide(m_hooks.makeScriptSide(*instance));
    MicrophoneInstance* made = instance.get();
    device->addConsumer(made);
    std::lock_guard<std::mutex> hold(m_lock);
    // Moving the unique_ptr leaves the object where it is, so the pointer given to the device
    // stays valid.
    m_instances.insert(m_instances.begin(), std::move(instance));
    return made;
}

void MicrophoneInstanceManager::refreshDevices()
{
    const int32_t gain = m_hooks.gainSetting ? m_hooks.gainSetting() : 50;
    const bool echo = m_hooks.echoSetting && m_hooks.echoSetting();
    // rescan() also returns devices released earlier with index -1, so each refresh asks again
    // whether they are in use. One that no instance of any manager refers to is freed with the
    // returned vector. The visit locks every manager, this one included, so m_lock must not be
    // held here.
    for (std::unique_ptr<CoreMicrophone>& device : m_devices.rescan(gain, echo)) {
        bool used = false;
        forEach([&](MicrophoneInstanceManager& manager) {
            std::lock_guard<std::mutex> hold(manager.m_lock);
            for (const auto& instance : manager.m_instances)
                used = used || &instance->device() == device.get();
        });
        if (used)
            m_devices.release(std::move(device));
    }
    // Indexes may have shifted in the rescan, so the remembered default is dropped and asked for
    // again.
    m_platformDefault = -1;
}

std::vector<std::string> MicrophoneInstanceManager::names()
{
    refreshDevices();
    std::vector<std::string> result;
    const int32_t count = m_devices.count();
    for (int32_t i = 0; i < count; ++i)
        result.push_back(m_devices.nameOf(i));
    return result;
}

std::string MicrophoneInstanceManager::nameOf(int32_t index)
{
    if (index == -1) {
        if (m_platformDefault < 0)
            m_platformDefault = m_devices.defaultIndex();
        index = m_platformDefault;
    }
    return index >= 0 && index < m_devices.count() ? m_devices.nameOf(index) : std::string();
}

// The first device with the wanted name wins; a name that matches none falls through to the
// platform's default. A negative answer from the platform is not remembered, so the next call asks
// again.
int32_t MicrophoneInstanceManager::defaultDeviceIndex()
{
    const std::string wanted = m_hooks.defaultName ? m_hooks.defaultName() : std::string();
    if (!wanted.empty()) {
        const int32_t count = m_devices.count();
        for (int32_t i = 0; i < count; ++i) {
            if (m_devices.nameOf(i) == wanted)
                return i;
        }
    }
    if (m_platformDefault < 0)
        m_platformDefault = m_devices.defaultIndex();
    return m_platformDefault;
}

// Compares addresses and never reads through the pointer, so one that is no instance of this
// manager simply gives null.
MicrophoneInstance* MicrophoneInstanceManager::find(const void* instance)
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& each : m_instances) {
        if (each.get() == instance)
            return each.get();
    }
    return nullptr;
}

void MicrophoneInstanceManager::updateDemand(CoreMicrophone& device, bool preRemoval)
{
    bool wantsSamples = false;
    const int32_t total = device.totalDemand(wantsSamples);
    device.setSampleDataWanted(wantsSamples);
    const bool consent = m_hooks.consentGranted && m_hooks.consentGranted();
    // Before a removal the leaving consumer is still in the total, so one unit is discounted. A
    // total of 1 stops capture if preRemoval is set and keeps it running otherwise; a total of 2
    // keeps it running either way. Without a consent hook, capture never starts.
    const bool run = consent && total > (preRemoval ? 1 : 0);
    if (run && !device.capturing())
        device.startCapture();
    else if (!run && device.capturing())
        device.stopCapture();
}

void MicrophoneInstanceManager::tick()
{
    // Raw pointers are copied so that the lock is free while events run: a handler that calls
    // get() or find() takes the same lock.
    std::vector<MicrophoneInstance*> instances;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& instance : m_instances)
            instances.push_back(instance.get());
    }
    for (MicrophoneInstance* instance : instances) {
        MicrophoneScriptSide* side = instance->scriptSide();
        CoreMicrophone& device = instance->device();
        instance->refreshPlaybackTargets();
        // The flag is taken before the side is tested, so it is cleared even when nobody listens.
        // Several changes between two ticks give one event, with the state at this tick.
        if (instance->takeActivityChanged() && side)
            side->activity(!device.silent());
        // A retired instance is taken out of the list further down in this same tick, so it is
        // told once at most.
        if (instance->retired() && side && m_hooks.swfVersion && m_hooks.swfVersion() > 11)
            side->unavailable();
        if (side && device.sampleDataWanted() && instance->sampleDataDemand() == 1) {
            std::vector<int16_t> samples;
            const int32_t counter = device.takeSampleData(samples);
            if (!samples.empty()) {
                m_floats.resize(samples.size());
                for (size_t i = 0; i < samples.size(); ++i)
                    m_floats[i] = float(samples[i]) * (1.0f / 32768.0f);
                // The position is that of the batch's first sample: a counter of 4096 with 1024
                // samples gives 3072. The scaling above maps -32768 to -1.0 and 16384 to 0.5.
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

// Detaches the instance but doesn't free it; the caller's unique_ptr does that afterwards. The
// consumer is removed first, so the closing updateDemand() counts only those that remain and
// passes false for preRemoval.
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
        // Its streams and movies hear the talk end before it goes.
        if (MediaMessage* last = MediaMessage::create(0))
            instance->deliverMessage(last, instance->device().timestamp());
        // The instance is still a consumer of the device here, hence preRemoval. The publish sinks
        // are cleared only after the last message has gone out to them.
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
        // The swap empties the list at once, so find() and size() no longer see these instances
        // while they are destroyed.
        gone.swap(m_instances);
    }
    for (auto& instance : gone)
        destroy(instance.get());
}

} // namespace coreplayer
