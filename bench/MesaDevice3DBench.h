#pragma once

// A GL 3D device of its own on Mesa, for the comparison programs that drive
// the 3D API's GL back end.

#include <memory>

#include "host/eagl/EaglContext.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "tests/player/gpu/device3dgl/MesaDudud3ASurface.h"

namespace bench {

// A context of its own, made current, and a 64 x 64 surface with a GL 3D
// device over it whose back buffer is configured.
struct MesaDevice3D {
    std::shared_ptr<host::EaglContext> eagl;
    std::unique_ptr<coreplayer::testing3d::MesaDudud3ASurface> surface;
    std::unique_ptr<coreplayer::Context3DDeviceGL> device;
};

// False when EGL can make no OpenGL ES 3 context or the device does not start.
inline bool makeMesaDevice3D(MesaDevice3D& made)
{
    host::GraphicsError error;
    made.eagl = host::EaglContext::create(host::EaglContext::Api::kGles3, &error);
    if (!made.eagl || !host::EaglContext::setCurrent(made.eagl.get(), &error))
        return false;
    made.surface = std::make_unique<coreplayer::testing3d::MesaDudud3ASurface>(*made.eagl, 64, 64);
    made.device = std::make_unique<coreplayer::Context3DDeviceGL>(made.surface.get(), -1);
    if (!made.device->initialize())
        return false;
    const float scale[2] = {1, 1};
    made.device->configureBackBuffer(64, 64, 0, true, scale);
    return true;
}

} // namespace bench
