#include "platform/ios/player/GLContext3DDevice.h"

#include "player/gpu/device3dgl/Context3DDeviceGL.h"

namespace vyr {

coreplayer::Context3DDevice* newGLContext3DDevice(coreplayer::Dudud3ASurface* surface, int32_t profile)
{
    return new coreplayer::Context3DDeviceGL(surface, profile);
}

} // namespace vyr
