#pragma once

// The phone's 3D device: the GL device, except that its video textures can
// also play a movie, each frame mapped into a texture of the EAGL context
// the device's surface draws with.

#include <cstdint>

#include "host/videotexture/VideoTextureController.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"

namespace host {
class EaglContext;
}

namespace vyr {

class Context3DDeviceIOS final : public coreplayer::Context3DDeviceGL {
public:
    // context: the surface's EAGL context, which outlives the device; null
    // maps no movie frames. makeController makes the player of each movie.
    Context3DDeviceIOS(coreplayer::Dudud3ASurface* surface, int32_t profile, host::EaglContext* context,
                       host::VideoTextureController::Factory makeController);

    // A VideoTextureIOS, on the device's resource list.
    coreplayer::DeviceVideoTexture* createVideoTexture() override;

    host::EaglContext* eaglContext() const { return m_context; }
    std::unique_ptr<host::VideoTextureController> makeMovieController() const;

private:
    host::EaglContext* m_context;
    host::VideoTextureController::Factory m_makeController;
};

} // namespace vyr
