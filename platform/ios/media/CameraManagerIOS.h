#pragma once

// The process's cameras: built from the capture devices on first use, found
// by their core's name, rebuilt by a rescan that keeps every camera whose
// device is still there (with its core and its session), and retired under
// the name "-1" while a script still uses a vanished one.

#include "platform/ios/media/PlatformCameraIOS.h"
#include "platform/ios/media/SorensonSparkEncoderKit.h"

#include "player/core/sensors/PermissionService.h"
#include "player/media/camera/PlatformCameraManager.h"
#include "vm/gc/TMutex.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace coreplayer {

class CameraManagerIOS final : public PlatformCameraManager {
public:
    using StageOrientation = std::function<int32_t()>;

    CameraManagerIOS(PermissionService& permissions, StageOrientation stageOrientation);
    ~CameraManagerIOS() override;

    // PlatformCameraManager.
    CoreCamera* findCamera(const std::string& name) override { return find(name); }
    void rescanCameras(const std::function<bool(const CoreCamera&)>& inUse) override;
    // libavcodec's "flv" encoder.
    SorensonEncoderKit* encoderKit() override { return &m_encoderKit; }

    void enumerate();
    CoreCamera* find(const std::string& name);
    // The cameras whose device is gone, handed to the caller.
    std::vector<std::unique_ptr<PlatformCameraIOS>> rescan();
    void retire(std::unique_ptr<PlatformCameraIOS> camera);

    size_t count() const;
    PlatformCameraIOS* camera(size_t index);

    bool cameraGranted();
    int32_t stageOrientation() const { return m_stageOrientation ? m_stageOrientation() : 0; }
    // The one camera that captures: every other running one is suspended.
    void suspendOthers(PlatformCameraIOS& starting);
    // The first suspended camera starts again.
    void resumeSuspended(PlatformCameraIOS& stopped);

private:
    std::vector<std::unique_ptr<PlatformCameraIOS>> build();

    PermissionService& m_permissions;
    SorensonSparkEncoderKit m_encoderKit;
    StageOrientation m_stageOrientation;
    mutable TVgc::TMutex m_lock;
    std::vector<std::unique_ptr<PlatformCameraIOS>> m_cameras;
    // Cameras the last enumeration found; 0 makes the next lookup look again.
    size_t m_count = 0;
};

} // namespace coreplayer
