/*
 * Holds one camera manager, made on first request and pumped from the player's tick.
 */
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/media/camera/CameraInstanceManager.h"

namespace coreplayer {

CameraInstanceManager& CorePlayer::cameras()
{
    if (!m_cameras) {
        PlatformCameraManager* platform = m_componentFactory ? m_componentFactory->cameraManager() : nullptr;
        m_cameras = std::make_unique<CameraInstanceManager>(*this, platform);
    }
    return *m_cameras;
}

bool CorePlayer::pumpCameras()
{
    return m_cameras && m_cameras->pumpAll();
}

void CorePlayer::clearCameras()
{
    // References handed out by cameras() dangle after this; its next call builds a new manager.
    m_cameras.reset();
}

} // namespace coreplayer
