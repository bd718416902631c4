#pragma once

// What a gradient ramp and the renderer's table of ramps ask of the
// renderer: the texture host their GL textures work through, the list of
// sources that must release at teardown, and the GPU vendor, which decides
// how the table keeps its entries.

#include <cstdint>

namespace coreplayer {

class GLTextureHost;
class GPUTextureSource;

class GradientTextureHost {
public:
    // The vendor code whose driver is kept on chained slots.
    static constexpr int32_t kChainingVendor = 3;

    virtual GLTextureHost& textureHost() = 0;
    virtual void registerTexture(GPUTextureSource* source) = 0;
    virtual void unregisterTexture(GPUTextureSource* source) = 0;
    virtual int32_t gpuVendor() const = 0;

protected:
    ~GradientTextureHost() = default;
};

} // namespace coreplayer
