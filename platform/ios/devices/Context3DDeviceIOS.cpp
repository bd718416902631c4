/*
 * Adds to the GL device what movie textures need: the borrowed EAGL context and a factory asked
 * for a new controller at each playMovie.
 */
#include "platform/ios/devices/Context3DDeviceIOS.h"

#include "platform/ios/devices/VideoTextureIOS.h"

namespace vyr {

Context3DDeviceIOS::Context3DDeviceIOS(coreplayer::Dudud3ASurface* surface, int32_t profile,
                                       host::EaglContext* context, host::VideoTextureController::Factory makeController)
    : Context3DDeviceGL(surface, profile), m_context(context), m_makeController(std::move(makeController))
{
}

coreplayer::DeviceVideoTexture* Context3DDeviceIOS::createVideoTexture()
{
    return new VideoTextureIOS(this);
}

std::unique_ptr<host::VideoTextureController> Context3DDeviceIOS::makeMovieController() const
{
    // With an empty factory the answer is null, and playMovie then starts nothing.
    return m_makeController ? m_makeController() : nullptr;
}

} // namespace vyr
