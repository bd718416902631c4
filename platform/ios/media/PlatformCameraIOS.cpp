/*
 * Runs one capture device for the camera core, from starting a session to copying its newest frame
 * into the core's buffer. The session calls frameDelivered, which keeps the frame and tells the
 * core; the core then fetches it through copyNewestFrame. m_lock guards the flags, the frame and
 * the orientation between the session's callback and the callers. The manager is told before a
 * start and after a stop, so that it can suspend and resume the other cameras.
 */
#include "platform/ios/media/PlatformCameraIOS.h"

#include "platform/ios/media/CameraManagerIOS.h"

#include "host/mach/MachClock.h"
#include "player/core/util/ScopedLock.h"

namespace coreplayer {

namespace {

// The stage's orientation is followed (the camera's orientation mode 1).
constexpr bool kFollowStage = true;

} // namespace

PlatformCameraIOS::PlatformCameraIOS(CameraManagerIOS& manager, std::shared_ptr<host::CaptureDevice> device,
                                     std::string name)
    : m_manager(manager)
    , m_device(std::move(device))
    , m_core(std::make_unique<CoreCamera>(std::move(name)))
{
    m_core->attachPlatform(this);
}

// The session ends first: its thread reports to the core.
PlatformCameraIOS::~PlatformCameraIOS()
{
    tearDown();
    m_core.reset();
}

std::string PlatformCameraIOS::deviceName() const
{
    return m_device->localizedName().empty() ? std::string("Default Camera") : m_device->localizedName();
}

// A device that reports no side leaves the switch and gets "unknown".
const char* PlatformCameraIOS::position() const
{
    switch (m_device->position()) {
    case host::CapturePosition::kFront:
        return "front";
    case host::CapturePosition::kBack:
        return "back";
    case host::CapturePosition::kUnspecified:
        break;
    }
    return "unknown";
}

bool PlatformCameraIOS::running() const
{
    ScopedLock hold(m_lock);
    return m_running;
}

bool PlatformCameraIOS::suspended() const
{
    ScopedLock hold(m_lock);
    return m_suspended;
}

void PlatformCameraIOS::idle()
{
    stopCapture();
}

bool PlatformCameraIOS::startCapture()
{
    // No session without the player's camera permission: the capture
    // framework's own consent is asked by the session itself.
    if (!m_manager.cameraGranted())
        return false;
    {
        // A running camera answers true and a suspended one false, without a second session. The
        // lock ends with this check, so it is not held while the manager suspends the others.
        ScopedLock hold(m_lock);
        if (m_running || m_suspended)
            return m_running;
        updateOrientation();
    }
    m_manager.suspendOthers(*this);

    auto session = std::make_unique<host::CaptureSession>();
    const CameraMode mode = m_core->selectedMode();
    if (!session->addInput(m_device)) {
        // The cameras this start suspended need not wait for one that never ran.
        m_manager.resumeSuspended(*this);
        return false;
    }
    session->setSessionPreset(presetForMode(mode.width, mode.height));
    // The callback holds a bare pointer to this camera, which is why the destructor ends the
    // session before anything else goes.
    session->setDelegate([this](const std::shared_ptr<host::PixelBuffer>& frame) { frameDelivered(frame); });
    const std::vector<host::CaptureFrameRateRange>& ranges = m_device->frameRateRanges();
    // Only the first range limits the rate; a device that lists none gets the core's rate as it
    // is.
    session->setFrameRate(ranges.empty() ? m_core->fps() : fitFrameRate(m_core->fps(), ranges.front()));
    ScopedLock hold(m_lock);
    m_session = std::move(session);
    // Set before the session starts, because frameDelivered drops frames while it is false.
    m_running = true;
    if (!m_session->startRunning()) {
        m_running = false;
        return false;
    }
    return true;
}

// Takes the session out under the lock and stops it after the lock is released. With m_running
// already false, a frame that arrives meanwhile is dropped. m_suspended is left to the callers.
void PlatformCameraIOS::tearDown()
{
    std::unique_ptr<host::CaptureSession> session;
    {
        ScopedLock hold(m_lock);
        m_running = false;
        session = std::move(m_session);
        m_orientation.reset();
    }
    if (session)
        session->stopRunning();
}

void PlatformCameraIOS::stopCapture()
{
    bool wasRunning;
    {
        ScopedLock hold(m_lock);
        // Cleared even when nothing runs, since startCapture refuses a suspended camera.
        m_suspended = false;
        wasRunning = m_running;
    }
    if (!wasRunning)
        return;
    tearDown();
    m_manager.resumeSuspended(*this);
}

void PlatformCameraIOS::frameDelivered(const std::shared_ptr<host::PixelBuffer>& frame)
{
    ScopedLock hold(m_lock);
    if (!m_running)
        return;
    m_latestFrame = frame;
    m_core->frameArrived(true, int64_t(host::MachClock::nowMs()));
}

// Both callers here hold m_lock, which guards m_orientation.
void PlatformCameraIOS::updateOrientation()
{
    m_orientation.update(kFollowStage, m_manager.stageOrientation(), m_device->position());
}

void PlatformCameraIOS::fillModes(const CameraMode& request, std::vector<CameraMode>& modes)
{
    ScopedLock hold(m_lock);
    fillCaptureModes(*m_device, request.fps, modes);
}

// Returns 4 after a copy, and 0 when no frame has arrived or its pixels cannot be reached.
int PlatformCameraIOS::copyNewestFrame(uint8_t* buffer, int32_t width, int32_t height)
{
    ScopedLock hold(m_lock);
    if (!m_latestFrame)
        return 0;
    m_latestFrame->lockBaseAddress();
    const uint8_t* pixels = m_latestFrame->baseAddress();
    if (pixels) {
        // Refreshed for each copy, as the stage may have turned since capture started.
        updateOrientation();
        const FrameSource frame{pixels, m_latestFrame->width(), m_latestFrame->height(),
                                size_t(m_latestFrame->width()) * 4};
        copyCentredFrame(frame, buffer, width, height, m_orientation);
    }
    m_latestFrame->unlockBaseAddress();
    return pixels ? 4 : 0;
}

} // namespace coreplayer
