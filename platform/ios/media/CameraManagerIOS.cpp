/*
 * Owns the process's cameras and arbitrates which of them captures. Lookups build the list lazily
 * through enumerate, while rescan builds a fresh list and moves surviving cameras into it. A
 * starting camera calls for suspendOthers and a stopped one for resumeSuspended, which hand the
 * capture over by way of each camera's m_suspended flag. The manager's m_lock guards the list and
 * the count, but is released before a camera is torn down or started.
 */
#include "platform/ios/media/CameraManagerIOS.h"

#include "player/core/sensors/PermissionManager.h"
#include "player/core/util/ScopedLock.h"

#include <algorithm>

namespace coreplayer {

CameraManagerIOS::CameraManagerIOS(PermissionService& permissions, StageOrientation stageOrientation)
    : m_permissions(permissions)
    , m_stageOrientation(std::move(stageOrientation))
{
}

// Each camera stops itself, and may resume another: none is left running.
CameraManagerIOS::~CameraManagerIOS()
{
    // The list is emptied under the lock and destroyed outside it, so a resumeSuspended that comes
    // from a dying camera finds an empty list and starts nothing.
    std::vector<std::unique_ptr<PlatformCameraIOS>> cameras;
    {
        ScopedLock hold(m_lock);
        cameras.swap(m_cameras);
    }
    cameras.clear();
}

bool CameraManagerIOS::cameraGranted()
{
    return m_permissions.authorizationStatus(PermissionManager::kCamera) == PermissionManager::kGrantedString;
}

std::vector<std::unique_ptr<PlatformCameraIOS>> CameraManagerIOS::build()
{
    std::vector<std::unique_ptr<PlatformCameraIOS>> cameras;
    // A camera's name is its position in the device list: "0", "1" and so on.
    for (const std::shared_ptr<host::CaptureDevice>& device : host::CaptureDevice::videoDevices())
        cameras.push_back(std::make_unique<PlatformCameraIOS>(*this, device, std::to_string(cameras.size())));
    return cameras;
}

void CameraManagerIOS::enumerate()
{
    ScopedLock hold(m_lock);
    if (m_count != 0)
        return;
    m_cameras = build();
    m_count = m_cameras.size();
}

CoreCamera* CameraManagerIOS::find(const std::string& name)
{
    enumerate();
    ScopedLock hold(m_lock);
    for (const auto& camera : m_cameras) {
        if (camera->core().name() == name)
            return &camera->core();
    }
    return nullptr;
}

std::vector<std::unique_ptr<PlatformCameraIOS>> CameraManagerIOS::rescan()
{
    ScopedLock hold(m_lock);
    std::vector<std::unique_ptr<PlatformCameraIOS>> old;
    old.swap(m_cameras);
    std::vector<std::unique_ptr<PlatformCameraIOS>> fresh = build();
    m_count = fresh.size();
    std::vector<std::unique_ptr<PlatformCameraIOS>> rebuilt;
    for (auto& camera : fresh) {
        // An old camera already moved out is null and is passed over, so two devices of the same
        // name take two different old cameras. Retired ones never match, even when their device is
        // back.
        auto same = std::find_if(old.begin(), old.end(), [&](const auto& each) {
            return each && each->core().name() != "-1" && each->deviceName() == camera->deviceName();
        });
        if (same != old.end()) {
            // The old camera keeps its core and its session under the new index.
            (*same)->core().rename(camera->core().name());
            // The freshly built camera is dropped here in favour of the old one.
            camera = std::move(*same);
        }
        rebuilt.push_back(std::move(camera));
    }
    // Each camera lands in front of the one placed before it.
    std::reverse(rebuilt.begin(), rebuilt.end());
    m_cameras = std::move(rebuilt);
    std::vector<std::unique_ptr<PlatformCameraIOS>> vanished;
    // Besides cameras whose device has gone, this hands back those retired earlier, so each rescan
    // asks again whether they are still in use.
    for (auto& camera : old) {
        if (camera)
            vanished.push_back(std::move(camera));
    }
    return vanished;
}

void CameraManagerIOS::rescanCameras(const std::function<bool(const CoreCamera&)>& inUse)
{
    // The returned vector lives until the loop ends; cameras not retired are destroyed with it,
    // after rescan has released the lock.
    for (std::unique_ptr<PlatformCameraIOS>& camera : rescan()) {
        if (inUse(camera->core()))
            retire(std::move(camera));
    }
}

void CameraManagerIOS::retire(std::unique_ptr<PlatformCameraIOS> camera)
{
    ScopedLock hold(m_lock);
    // The new name takes the camera out of lookups by index, which a new camera may now answer to.
    // m_count is not raised, so the list can be longer than count() says.
    camera->core().rename("-1");
    m_cameras.push_back(std::move(camera));
}

size_t CameraManagerIOS::count() const
{
    ScopedLock hold(m_lock);
    return m_count;
}

PlatformCameraIOS* CameraManagerIOS::camera(size_t index)
{
    ScopedLock hold(m_lock);
    return index < m_cameras.size() ? m_cameras[index].get() : nullptr;
}

void CameraManagerIOS::suspendOthers(PlatformCameraIOS& starting)
{
    std::vector<PlatformCameraIOS*> others;
    {
        ScopedLock hold(m_lock);
        for (const auto& camera : m_cameras) {
            if (camera.get() != &starting)
                others.push_back(camera.get());
        }
    }
    // The pointers were gathered under the lock, but tearDown runs without it. A camera that was
    // not running gets no flag, so it will not be started later by resumeSuspended.
    for (PlatformCameraIOS* other : others) {
        if (!other->running() || other->suspended())
            continue;
        other->tearDown();
        ScopedLock hold(other->m_lock);
        other->m_suspended = true;
    }
}

void CameraManagerIOS::resumeSuspended(PlatformCameraIOS& stopped)
{
    PlatformCameraIOS* resumed = nullptr;
    {
        ScopedLock hold(m_lock);
        for (const auto& camera : m_cameras) {
            // Only the first suspended camera in list order is taken; further ones stay suspended
            // until the next stop.
            if (camera.get() != &stopped && camera->suspended()) {
                resumed = camera.get();
                break;
            }
        }
    }
    if (!resumed)
        return;
    {
        ScopedLock hold(resumed->m_lock);
        // Cleared before the start, so another stop does not pick the same camera again.
        resumed->m_suspended = false;
    }
    resumed->startCapture();
}

} // namespace coreplayer
