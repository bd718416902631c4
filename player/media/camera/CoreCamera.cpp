/*
 * Runs a device's capture from the choice of a mode to a finished frame. setMode picks the mode,
 * size and rates, addUsers starts or stops the device, frameArrived admits frames by time, and
 * takeNewestFrame copies the pixels of an admitted one. A stop only marks the buffers for release;
 * the outermost unlock then calls finishStop to free them. setMode leaves capture stopped until
 * addUsers is called with the user count at 1 or more.
 */
#include "player/media/camera/CoreCamera.h"

#include "player/media/camera/CameraModeMatch.h"
#include "player/media/camera/PlatformCamera.h"

#include "vm/platform/PlatformOutput.h"

#include <algorithm>

namespace coreplayer {

CoreCamera::LockScope::LockScope(const CoreCamera& camera)
    : m_camera(const_cast<CoreCamera&>(camera))
{
    m_camera.lock();
}

CoreCamera::LockScope::~LockScope()
{
    m_camera.unlock();
}

CoreCamera::CoreCamera(std::string name)
    : m_name(std::move(name))
{
}

// The platform has stopped its capture thread before its cameras go.
CoreCamera::~CoreCamera()
{
    {
        // If capture was running, the end of this scope runs finishStop, which still calls
        // m_platform, so the platform object must outlive the camera.
        LockScope scope(*this);
        stopCapture();
    }
}

void CoreCamera::lock() const
{
    m_lock.lock();
    ++m_lockDepth;
}

void CoreCamera::unlock() const
{
    CoreCamera& self = const_cast<CoreCamera&>(*this);
    // Depth and flag are read and changed while m_lock is still held. Clearing the flag here makes
    // one stop lead to one release; a nested unlock finds the depth above 0 and leaves the release
    // to the outermost one.
    const bool release = --m_lockDepth == 0 && self.m_releasePending;
    if (release)
        self.m_releasePending = false;
    m_lock.unlock();
    if (release)
        self.finishStop();
}

void CoreCamera::attachPlatform(PlatformCamera* platform)
{
    {
        LockScope scope(*this);
        m_platform = platform;
        m_settings = CameraSettings{};
        setMode(160, 120, 15.0, true);
    }
    // Called after the scope has ended, so the platform idles without the camera lock held, as it
    // does in finishStop.
    m_platform->idle();
}

void CoreCamera::setMode(int32_t width, int32_t height, double fps, bool favorArea)
{
    LockScope scope(*this);
    stopCapture();
    ++m_modeChangeCount;

    width = std::max(width, 1);
    height = std::max(height, 1);
    fps = std::max(fps, 0.0);
    // Scaling a very flat or very tall request down must not leave a side
    // of 0, which no buffer or aspect ratio can be made of.
    if (width > kMaxSide) {
        // The longer side is cut and the other scaled with it: 3840 x 1080 becomes 1920 x 540.
        // Height is tested after width, so 1000 x 4000 becomes 480 x 1920.
        height = std::max(int32_t(float(height) * float(kMaxSide) / float(width)), 1);
        width = kMaxSide;
    }
    if (height > kMaxSide) {
        width = std::max(int32_t(float(width) * float(kMaxSide) / float(height)), 1);
        height = kMaxSide;
    }
    fps = std::min(fps, kMaxFps);

    CameraMode request;
    request.width = width;
    request.height = height;
    request.fps = int32_t(fps + 0.5);
    request.favorArea = favorArea;
    // The platform fills the list on the first request and afterwards only
    // brings its rates up to date.
    if (m_platform)
        m_platform->fillModes(request, m_modes);
    // Without modes the size and rates stay as they were, but capture has already been stopped and
    // the change counted.
    if (m_modes.empty())
        return;

    const CameraModeChoice choice = matchCameraMode(m_modes, request);
    m_favorArea = favorArea;
    // The device's rate is the ceiling: a request for 60 on a 30 frame mode gives 30, one for 15
    // gives 15. Storing the same rate as the target also drops any earlier load reduction.
    const double rate = std::min(fps, double(m_modes[choice.mode].fps));
    m_fps.store(rate);
    m_fpsTarget.store(rate);
    m_selectedMode = m_modes[choice.mode];
    m_width = choice.capture.width;
    m_height = choice.capture.height;
    clearHistory();
}

void CoreCamera::setQuality(int32_t bandwidth, int32_t quality)
{
    LockScope scope(*this);
    m_settings.setQuality(bandwidth, quality);
}

void CoreCamera::setMotionLevel(int32_t level, int32_t timeout)
{
    LockScope scope(*this);
    m_settings.setMotionLevel(level, timeout);
}

void CoreCamera::setKeyFrameInterval(int32_t interval)
{
    LockScope scope(*this);
    m_settings.setKeyFrameInterval(interval);
}

void CoreCamera::setLoopback(bool loopback)
{
    LockScope scope(*this);
    m_settings.loopback = loopback;
}

bool CoreCamera::addUsers(int32_t delta)
{
    LockScope scope(*this);
    m_users += delta;
    // The user count changes even without modes, so a later call can start capture once setMode
    // has found some.
    if (!m_modes.empty()) {
        if (m_users >= 1)
            startCapture();
        else
            stopCapture();
    }
    return m_capturing;
}

bool CoreCamera::startCapture()
{
    if (m_capturing)
        return true;
    // This also resets the last admitted time to 0, so takeNewestFrame does not take a frame
    // admitted before the restart for a new one.
    clearHistory();
    // Buffers a stop left are reused (or resized) rather than freed.
    if (!m_buffers.allocate(size_t(m_width) * size_t(m_height) * 4))
        return false;
    // A stop and a start may happen under one outer lock. Without this reset the outermost unlock
    // would free the buffers that capture has just begun to use.
    m_releasePending = false;
    if (!m_platform || !m_platform->startCapture()) {
        // The buffers were allocated above but nothing will fill them, so they are handed back
        // when the lock is left.
        m_releasePending = true;
        return false;
    }
    m_capturing = true;
    return true;
}

void CoreCamera::stopCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    m_platform->stopCapture();
    // The buffers are not freed here because the camera lock is held and a holder may still be at
    // work on them.
    m_releasePending = true;
}

void CoreCamera::clearHistory()
{
    m_historyLock.lock();
    m_frameHistory.clear();
    m_historyLock.unlock();
}

void CoreCamera::finishStop()
{
    if (!m_buffers.releaseAll(kBufferReleaseBoundMs))
        TVgc::logMessage("camera %s: a frame buffer is still held; it is kept\n", m_name.c_str());
    clearHistory();
    if (m_platform)
        m_platform->idle();
}

bool CoreCamera::frameArrived(bool fresh, int64_t nowMs)
{
    FrameBufferLock hold(m_buffers, m_buffers.writeIndex(), true);
    // The target is 0 until setMode has matched a mode, so frames that come earlier are refused,
    // as are those that find no buffer.
    if (!hold.held() || !m_buffers.data(hold.index()) || !(m_fpsTarget.load() > 0))
        return false;
    m_historyLock.lock();
    const bool admitted = m_frameHistory.admitFrame(m_fpsTarget.load(), nowMs);
    m_historyLock.unlock();
    if (admitted)
        adaptRate(fresh);
    return admitted;
}

// Steps of half a frame per second: down while the processor is busy, back
// up to the full rate once it is not.
void CoreCamera::adaptRate(bool fresh)
{
    // If setMode stores a new target during the calculation, the exchange fails, reloads target
    // and computes the step again, so a stale step does not overwrite the new rate.
    double target = m_fpsTarget.load();
    double next;
    do {
        const double full = m_fps.load();
        next = target;
        if (!fresh) {
            next = full;
        } else {
            // With a full rate of 15, loads above 80 give 14.5, then 14, and so on down to 5.
            // Loads from 70 to 80 change nothing, which keeps the rate from swinging between two
            // steps.
            const int load = m_platform->processorLoad();
            if (load > 80 && target - 0.5 >= kMinAdaptiveFps)
                next = target - 0.5;
            else if (load <= 69 && target < full)
                next = std::min(target + 0.5, full);
        }
    } while (!m_fpsTarget.compare_exchange_weak(target, next));
}

bool CoreCamera::takeNewestFrame(int64_t& lastFrameTime)
{
    LockScope scope(*this);
    FrameBufferLock hold(m_buffers, m_buffers.writeIndex(), true);
    // Four bytes per pixel also leave room for 3-byte frames. An unset size of -1 counts as 0
    // instead of wrapping to a huge size_t.
    const size_t needed = size_t(std::max(m_width, 0)) * size_t(std::max(m_height, 0)) * 4;
    if (!hold.held() || !m_buffers.data(hold.index()) || m_buffers.size(hold.index()) < needed)
        return false;
    m_historyLock.lock();
    const int64_t admittedAt = m_frameHistory.lastAdmittedTime();
    m_historyLock.unlock();
    // Several frames admitted between two calls lead to one copy, that of the newest pixels.
    if (admittedAt <= lastFrameTime)
        return false;
    const int bytesPerPixel = m_platform->copyNewestFrame(m_buffers.data(hold.index()), m_width, m_height);
    if (bytesPerPixel == 0)
        return false;
    // This is the time read before the copy, so a frame admitted during the copy still counts as
    // newer at the next call. A failed copy returns earlier and leaves the time alone, so the
    // frame is tried again.
    lastFrameTime = admittedAt;
    m_bytesPerPixel = bytesPerPixel;
    m_buffers.flip();
    return true;
}

std::string CoreCamera::name() const
{
    LockScope scope(*this);
    return m_name;
}

void CoreCamera::rename(std::string name)
{
    LockScope scope(*this);
    m_name = std::move(name);
}

CameraSettings CoreCamera::settings() const
{
    LockScope scope(*this);
    return m_settings;
}

int32_t CoreCamera::width() const
{
    LockScope scope(*this);
    return m_width;
}

int32_t CoreCamera::height() const
{
    LockScope scope(*this);
    return m_height;
}

bool CoreCamera::favorArea() const
{
    LockScope scope(*this);
    return m_favorArea;
}

bool CoreCamera::capturing() const
{
    LockScope scope(*this);
    return m_capturing;
}

int32_t CoreCamera::users() const
{
    LockScope scope(*this);
    return m_users;
}

uint64_t CoreCamera::modeChangeCount() const
{
    LockScope scope(*this);
    return m_modeChangeCount;
}

CameraMode CoreCamera::selectedMode() const
{
    LockScope scope(*this);
    return m_selectedMode;
}

int32_t CoreCamera::bytesPerPixel() const
{
    LockScope scope(*this);
    return m_bytesPerPixel;
}

bool CoreCamera::buffersAllocated() const
{
    LockScope scope(*this);
    return m_buffers.allocated();
}

} // namespace coreplayer
