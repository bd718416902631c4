#pragma once

// The GL state a 3D device last set, each entry with an unset value that
// matches no real state, so that a forgotten entry is sent again.

#include <cstdint>

#include "player/gpu/device3d/DeviceRenderState.h"

namespace coreplayer {

struct GLAttributeRecord {
    bool enabled = false;
    int32_t components = -1;
    uint32_t type = 0;
    int32_t stride = -1;
    bool normalized = false;
    uint32_t bufferId = 0;
    const void* pointer = reinterpret_cast<const void*>(~uintptr_t(0));
};

struct GLStateCache {
    static constexpr int32_t kUnsetFactor = 255;
    static constexpr int32_t kUnsetScissor = 16385;

    int32_t blendSource = kUnsetFactor;
    int32_t blendDestination = kUnsetFactor;
    int32_t cullFace = kUnsetFactor;
    int32_t depthCompare = kUnsetFactor;
    int32_t depthEnabled = -1;
    int32_t depthMask = -1;
    uint32_t colorMask = 0xffff;
    int32_t stencilMode = 4;
    int32_t stencilReference = -1;
    int32_t stencilReadMask = -1;
    int32_t stencilWriteMask = -1;
    DeviceStencilFace stencilBack{-1, -1, -1, -1};
    DeviceStencilFace stencilFront{-1, -1, -1, -1};
    DeviceScissor scissor{kUnsetScissor, kUnsetScissor, kUnsetScissor, kUnsetScissor};
    uint32_t textures[device3d::kSamplers] = {};
    GLAttributeRecord attributes[device3d::kStreams];
    // Every attribute's constant value is to be set to (0, 0, 0, 1).
    bool attributesUnset = true;
    uint32_t program = 0;
    uint32_t arrayBuffer = 0;
    uint32_t elementBuffer = 0;

    void forgetAll() { *this = GLStateCache{}; }
    void forgetTextureUnit(int32_t unit) { textures[unit] = 0; }
    void forgetScissor() { scissor = GLStateCache{}.scissor; }
    void forgetStencil()
    {
        const GLStateCache unset;
        stencilMode = unset.stencilMode;
        stencilBack = unset.stencilBack;
        stencilFront = unset.stencilFront;
    }
};

} // namespace coreplayer
