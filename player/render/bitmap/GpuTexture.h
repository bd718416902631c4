#pragma once

// A texture the GPU renderer makes for a source of pixels (a bitmap core, a
// glyph run, a ramp), seen from code that cannot know the renderer's GL
// side. The source owns it; every operation names the renderer that asks,
// and a null renderer is the renderer's own teardown, when GL is no longer
// touched.

#include <cstdint>

namespace coreplayer {

class IGPURenderInterface;

class GpuTexture {
public:
    // Filter modes of bind: linear sampling; any other value is nearest.
    static constexpr int32_t kLinearFilter = 2;

    virtual ~GpuTexture() = default;

    // Whether GL storage exists.
    virtual bool hasTexture() const = 0;
    // keepName: the GL name stays for a later allocation.
    virtual void release(IGPURenderInterface* renderer, bool keepName) = 0;
    virtual bool bind(IGPURenderInterface* renderer, int32_t unit, int32_t filterMode) = 0;
    virtual void unbind(IGPURenderInterface* renderer, int32_t unit) = 0;
    // The owner's pixels changed or the context went: storage is made and
    // the pixels uploaded again at the next bind.
    virtual void contextLost(IGPURenderInterface* renderer) = 0;
    // Storage of width x height in the format of the renderer's row; false,
    // with the texture released, when it cannot be had.
    virtual bool allocate(IGPURenderInterface* renderer, int32_t width, int32_t height, int32_t row) = 0;
    // Pixels of the source row (palette entries for the indexed rows) into
    // the rectangle of the requested size; false when none arrived.
    virtual bool upload(IGPURenderInterface* renderer, int32_t x, int32_t y, int32_t width, int32_t height,
                        const uint8_t* pixels, int32_t rowBytes, int32_t sourceRow, const uint32_t* palette) = 0;

    virtual uint32_t name() const = 0;
    // The allocated size, after the driver's clamp.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
};

} // namespace coreplayer
