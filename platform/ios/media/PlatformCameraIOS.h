#pragma once

// One capture device of the phone under the camera core: its session over
// the capture framework, the newest frame the session delivered, and the
// copy of that frame into the core's buffers. Only one camera of the
// process captures at a time; starting one suspends the others, and the
// first suspended one resumes when it stops. A session starts only while
// the player's permission service holds the camera permission.

#include "platform/ios/media/CameraCaptureRules.h"

#include "host/avcapture/CaptureSession.h"
#include "player/media/camera/CoreCamera.h"
#include "player/media/camera/PlatformCamera.h"
#include "vm/gc/TMutex.h"

#include <memory>
#include <string>

namespace coreplayer {

class CameraManagerIOS;

class PlatformCameraIOS final : public PlatformCamera {
public:
    PlatformCameraIOS(CameraManagerIOS& manager, std::shared_ptr<host::CaptureDevice> device, std::string name);
    ~PlatformCameraIOS() override;

    // The device's name, "Default Camera" when it has none.
    std::string deviceName() const override;
    const char* position() const override;

    void idle() override;
    bool startCapture() override;
    void stopCapture() override;
    void fillModes(const CameraMode& request, std::vector<CameraMode>& modes) override;
    int copyNewestFrame(uint8_t* buffer, int32_t width, int32_t height) override;
    // The phone never reports a busy processor, so the rate always climbs
    // back to the requested one.
    int processorLoad() override { return 1; }

    CoreCamera& core() { return *m_core; }
    bool running() const;
    bool suspended() const;
    const host::CaptureSession* session() const { return m_session.get(); }
    const CameraOrientation& orientation() const { return m_orientation; }

private:
    friend class CameraManagerIOS;

    // Ends the session (if any) without holding the camera's mutex, which
    // the frame callback takes.
    void tearDown();
    void frameDelivered(const std::shared_ptr<host::PixelBuffer>& frame);
    void updateOrientation();

    CameraManagerIOS& m_manager;
    std::shared_ptr<host::CaptureDevice> m_device;
    mutable TVgc::TMutex m_lock;
    bool m_running = false;
    bool m_suspended = false;
    CameraOrientation m_orientation;
    std::unique_ptr<host::CaptureSession> m_session;
    std::shared_ptr<host::PixelBuffer> m_latestFrame;
    std::unique_ptr<CoreCamera> m_core;
};

} // namespace coreplayer
