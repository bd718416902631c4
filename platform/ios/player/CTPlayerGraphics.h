#pragma once

// Where a player gets its rendering engine type and its OpenGL ES contexts:
// the configuration and the platform's contexts, unless another source is
// installed in their place (a device without OpenGL ES 3, say).

#include <cstdint>
#include <memory>

#include "host/eagl/EaglContext.h"

namespace vyr {

class CTPlayer;

class CTPlayerGraphics {
public:
    virtual ~CTPlayerGraphics() = default;

    // The installed source, else the platform's own.
    static CTPlayerGraphics& current();
    // Null brings the platform's own back; the source outlives its use.
    static void install(CTPlayerGraphics* graphics);

    virtual int32_t renderingEngineType();
    // A context for the player, which may still be under construction; null
    // (the reason logged) when the platform makes no context of the API.
    virtual std::shared_ptr<host::EaglContext> makeContext(const CTPlayer& player, host::EaglContext::Api api,
                                                           const host::EaglContext* shareGroupOf);
};

} // namespace vyr
