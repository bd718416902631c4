/*
 * Turns the center's connect and disconnect notices into announced devices in two stages: the
 * notices queue work, and tick carries it out at a fixed point of the frame. Ownership moves with
 * the stage, from m_connected to m_devices, while m_disconnected merely borrows pointers into
 * m_devices. Detaching is the exception to the waiting: the device is detached and the announcer
 * told within the notice itself.
 */
#include "platform/ios/devices/CTGameInputManager.h"

#include <algorithm>

namespace vyr {

CTGameInputManager::CTGameInputManager(host::GameControllerCenter& center, coreplayer::CorePlayer* player)
    : m_center(center), m_player(player)
{
    m_center.setObserver([this](host::GameController* controller, bool connected) {
        if (connected)
            connect(controller);
        else
            disconnect(controller);
    });
}

CTGameInputManager::CTGameInputManager(std::unique_ptr<host::GameControllerCenter> center,
                                       coreplayer::CorePlayer& player)
    : CTGameInputManager(*center, &player)
{
    // Moving the pointer leaves the center where it is, so m_center and the observer set by the
    // delegated constructor stay good.
    m_ownCenter = std::move(center);
}

CTGameInputManager* CTGameInputManager::startWithOwnCenter(coreplayer::CorePlayer& player, std::string* error)
{
    auto center = std::make_unique<host::GameControllerCenter>();
    if (!center->start(error))
        return nullptr;
    // The caller owns the manager; the constructor is private, so make_unique could not call it.
    return new CTGameInputManager(std::move(center), player);
}

CTGameInputManager::~CTGameInputManager() { m_center.setObserver(nullptr); }

CTGameInputDevice* CTGameInputManager::getDeviceAt(int32_t index) const
{
    if (index < 0 || index >= numDevices())
        return nullptr;
    return m_devices[index].get();
}

void CTGameInputManager::connect(host::GameController* controller)
{
    m_connected.push_back(std::make_unique<CTGameInputDevice>(*controller, m_player));
}

void CTGameInputManager::disconnect(host::GameController* controller)
{
    // A device not yet announced goes with no word: its controller goes
    // once this notice ran.
    std::erase_if(m_connected, [controller](const auto& device) { return device->controller() == controller; });
    auto found = std::find_if(m_devices.begin(), m_devices.end(),
                              [controller](const auto& device) { return device->controller() == controller; });
    if (found == m_devices.end())
        return;
    (*found)->detach();
    if (coreplayer::GameInputAnnouncer* told = announcer())
        told->deviceDetached(**found);
    // The device stays in m_devices until the tick, so the indexes of the others do not shift yet.
    m_disconnected.push_back(found->get());
}

void CTGameInputManager::tick()
{
    for (auto& device : m_connected) {
        device->setAnnounced(true);
        // Listed before it is told: with two devices held, numDevices is already 3 when
        // deviceAdded runs.
        m_devices.push_back(std::move(device));
        if (coreplayer::GameInputAnnouncer* told = announcer())
            told->deviceAdded(*m_devices.back());
    }
    m_connected.clear();
    for (CTGameInputDevice* gone : m_disconnected) {
        auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                  [gone](const auto& device) { return device.get() == gone; });
        if (found == m_devices.end())
            continue;
        // Told before the erase, which deletes the device.
        if (coreplayer::GameInputAnnouncer* told = announcer())
            told->deviceRemoved(*gone);
        m_devices.erase(found);
    }
    m_disconnected.clear();
    auto changed = [this](CTGameInputControl& control) {
        if (coreplayer::GameInputAnnouncer* told = announcer())
            told->controlChanged(control);
    };
    // Comes last, so a device added in this tick gets its first update now and a removed one gets
    // none.
    for (const auto& device : m_devices) {
        if (device->isEnabled())
            device->update(changed);
    }
}

} // namespace vyr
