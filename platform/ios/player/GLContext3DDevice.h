#pragma once

// The phone's 3D device over a surface, made where the display context's
// own GL headers are not seen (the device's state cache and the display
// context's share a name).

#include <cstdint>

#include "host/videotexture/VideoTextureController.h"

namespace coreplayer {
class Context3DDevice;
class Dudud3ASurface;
}

namespace host {
class EaglContext;
}

namespace vyr {

// The caller owns the device, which owns the surface; context is the EAGL
// context the surface draws with, into which movie frames are mapped.
coreplayer::Context3DDevice* newGLContext3DDevice(coreplayer::Dudud3ASurface* surface, int32_t profile,
                                                  host::EaglContext* context,
                                                  host::VideoTextureController::Factory makeController);

} // namespace vyr
