#pragma once

// The cameras of one player: the instances its scripts obtained, found
// again by device and security domain, the default camera, the device
// names, the rescan, and the pump of every instance at each tick.

#include <memory>
#include <string>
#include <vector>

namespace coreplayer {

class CameraInstance;
class CorePlayer;
class PlatformCameraManager;
class ScriptObject;
struct ScriptAtom;

class CameraInstanceManager {
public:
    static constexpr int32_t kMaxCameras = 9999;

    CameraInstanceManager(CorePlayer& player, PlatformCameraManager* platform);
    ~CameraInstanceManager();
    CameraInstanceManager(const CameraInstanceManager&) = delete;
    CameraInstanceManager& operator=(const CameraInstanceManager&) = delete;

    // The older object of the camera named by its index, or of the default
    // camera for null, as the domain sees it: the same instance for the
    // same device, domain and way of asking; null for no such device.
    ScriptObject* getCamera(const char* name, const void* domain);
    // The devices' names by index, up to the first index without a camera.
    std::vector<std::string> names();
    // The index of the default camera as text ("0" when none qualifies):
    // the one the "defaultcamera" setting names, else the first whose name
    // holds neither "vfw" nor "ati", which the setting then keeps.
    std::string defaultCameraIndex();
    // The devices enumerated again; cameras an instance holds stay.
    void rescan();
    // The instance behind an older value that is one of this player's cameras.
    CameraInstance* instanceForObject(ScriptAtom value) const;
    CameraInstance* instanceForObject(const ScriptObject* object) const;
    // Every instance once, in the order they were made; whether any
    // delivered a frame.
    bool pumpAll();
    void clear();

    size_t instanceCount() const { return m_instances.size(); }
    PlatformCameraManager* platform() const { return m_platform; }

private:
    CorePlayer& m_player;
    PlatformCameraManager* m_platform;
    std::vector<std::unique_ptr<CameraInstance>> m_instances;
};

} // namespace coreplayer
