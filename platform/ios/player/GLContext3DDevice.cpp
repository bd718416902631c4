/*
 * Builds the iOS 3D device from the caller's surface, profile and context, moves the controller
 * factory into it and returns it as the base type.
 */
#include "platform/ios/player/GLContext3DDevice.h"

#include "platform/ios/devices/Context3DDeviceIOS.h"

namespace vyr {

coreplayer::Context3DDevice* newGLContext3DDevice(coreplayer::Dudud3ASurface* surface, int32_t profile,
                                                  host::EaglContext* context,
                                                  host::VideoTextureController::Factory makeController)
{
    return new Context3DDeviceIOS(surface, profile, context, std::move(makeController));
}

} // namespace vyr
