/*
 * Keeps pairs of a FakePlatformCamera and its attached CoreCamera in one list, in index order. The
 * first findCamera builds the list from the names, and rescanCameras rebuilds it, moving surviving
 * pairs over so that pointers to their cores stay valid. device() and core() index the list
 * without building or checking it, so the entry must exist by then.
 */
#pragma once

// A platform list of cameras for the player's camera tests: one fake device
// per name the test gives, each with a core named by its index; a rescan
// takes the names the test set since.

#include "FakePlatformCamera.h"

#include "player/media/camera/CoreCamera.h"
#include "player/media/camera/PlatformCameraManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace coreplayer::test {

class FakeCameraManager final : public PlatformCameraManager {
public:
    struct Device {
        // Declared before the core, which points to it, so that the core is destroyed first.
        std::unique_ptr<FakePlatformCamera> platform;
        std::unique_ptr<CoreCamera> core;
    };

    explicit FakeCameraManager(std::vector<std::string> names = {}) : m_names(std::move(names)) {}

    // Leaves the existing devices alone; a later rescan compares them with these names.
    void setNames(std::vector<std::string> names) { m_names = std::move(names); }

    CoreCamera* findCamera(const std::string& name) override
    {
        if (!m_enumerated) {
            m_enumerated = true;
            for (const std::string& device : m_names)
                devices.push_back(make(device, std::to_string(devices.size())));
        }
        for (const Device& device : devices) {
            // Looks up the core's index name, such as "0", and not the device's own name.
            if (device.core->name() == name)
                return device.core.get();
        }
        return nullptr;
    }

    void rescanCameras(const std::function<bool(const CoreCamera&)>& inUse) override
    {
        std::vector<Device> old;
        old.swap(devices);
        for (const std::string& name : m_names) {
            const std::string index = std::to_string(devices.size());
            // An entry already moved has a null core, so the check keeps it from being
            // dereferenced and lets two devices of equal name match two different entries.
            auto same = std::find_if(old.begin(), old.end(),
                                     [&](const Device& each) { return each.core && each.platform->name == name; });
            if (same != old.end()) {
                // Indexes follow the new order: if A and B become B and C, B changes from "1" to
                // "0" and C is made as "1".
                same->core->rename(index);
                devices.push_back(std::move(*same));
            } else {
                devices.push_back(make(name, index));
            }
        }
        for (Device& device : old) {
            if (device.core && inUse(*device.core)) {
                // A vanished camera still in use stays alive under a name that is no index; the
                // others are destroyed with the old list.
                device.core->rename("-1");
                devices.push_back(std::move(device));
            }
        }
    }

    SorensonEncoderKit* encoderKit() override { return kit; }

    FakePlatformCamera& device(size_t index) { return *devices[index].platform; }
    CoreCamera& core(size_t index) { return *devices[index].core; }

    std::vector<Device> devices;
    // The encoding kit the player's cameras get; none by default.
    SorensonEncoderKit* kit = nullptr;

private:
    static Device make(const std::string& name, const std::string& index)
    {
        Device device;
        device.platform = std::make_unique<FakePlatformCamera>();
        device.platform->name = name;
        // Set before attaching, because attaching already asks the device for its modes.
        device.platform->modes = {mode(640, 480, 30)};
        device.core = std::make_unique<CoreCamera>(index);
        device.core->attachPlatform(device.platform.get());
        return device;
    }

    std::vector<std::string> m_names;
    bool m_enumerated = false;
};

} // namespace coreplayer::test
