#pragma once

// The 3D API's GL device over a surface, made where the display context's
// own GL headers are not seen (the device's state cache and the display
// context's share a name).

#include <cstdint>

namespace coreplayer {
class Context3DDevice;
class Dudud3ASurface;
}

namespace vyr {

// The caller owns the device, which owns the surface.
coreplayer::Context3DDevice* newGLContext3DDevice(coreplayer::Dudud3ASurface* surface, int32_t profile);

} // namespace vyr
