#pragma once

// What the player's cameras need of the platform's list of capture devices:
// each device's camera by its index name, the rescan that keeps the cameras
// still in use, and the kit the cameras' frames are encoded with.

#include <functional>
#include <string>

namespace coreplayer {

class CoreCamera;
class SorensonEncoderKit;

class PlatformCameraManager {
public:
    virtual ~PlatformCameraManager() = default;

    // The camera named name ("0", "1", ... or "-1" for a retired one), the
    // devices enumerated on first use; null for none.
    virtual CoreCamera* findCamera(const std::string& name) = 0;
    // Enumerates the devices again. A device still there keeps its camera
    // under its new index; a vanished camera that inUse answers true for is
    // kept under the name "-1", every other one goes.
    virtual void rescanCameras(const std::function<bool(const CoreCamera&)>& inUse) = 0;
    // Null when the platform cannot encode the cameras' frames.
    virtual SorensonEncoderKit* encoderKit() = 0;
};

} // namespace coreplayer
