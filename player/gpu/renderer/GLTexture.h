#pragma once

// One GL texture object: storage in one of the renderer's pixel formats,
// uploads that go to GL as they are whenever the driver can take them and
// through a conversion buffer otherwise (another format, a size the driver
// cannot hold, rows it cannot describe), and binding with a filter. The
// renderer works it through itself as the host; a source of pixels works it
// as a GpuTexture, through the renderer that made it.

#include <cstdint>

#include "player/geom/SRect.h"
#include "player/render/bitmap/GpuTexture.h"

namespace coreplayer {

class GLTextureHost;
class GPUTextureSource;

class GLTexture final : public GpuTexture {
public:
    // The host is the renderer that makes the texture and outlives it; the
    // owner is the source the texture serves.
    explicit GLTexture(GLTextureHost& host, GPUTextureSource* owner = nullptr) : m_host(host), m_owner(owner) {}
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    // As a source's texture: the GL name belongs to the context of the
    // renderer that made it, so that renderer does the work whichever asks.
    void release(IGPURenderInterface* renderer, bool keepName) override;
    bool bind(IGPURenderInterface*, int32_t unit, int32_t filterMode) override
    {
        return bind(m_host, unit, filterMode);
    }
    void unbind(IGPURenderInterface*, int32_t unit) override { unbind(m_host, unit); }
    void contextLost(IGPURenderInterface* renderer) override { release(renderer, false); }
    bool allocate(IGPURenderInterface*, int32_t width, int32_t height, int32_t row) override
    {
        return allocate(m_host, width, height, row);
    }
    bool upload(IGPURenderInterface*, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pixels,
                int32_t rowBytes, int32_t sourceRow, const uint32_t* palette) override
    {
        return upload(m_host, x, y, width, height, pixels, rowBytes, sourceRow, palette);
    }

    bool hasTexture() const override { return m_name != 0; }
    // keepName: the name stays for a later allocation.
    void release(GLTextureHost& host, bool keepName);
    // The owner's pixels changed or the context went: everything is made
    // and uploaded again.
    void contextLost(GLTextureHost& host) { release(host, false); }
    bool bind(GLTextureHost& host, int32_t unit, int32_t filterMode);
    void unbind(GLTextureHost& host, int32_t unit);

    // Storage of width x height in the format of the row, clamped to the
    // driver's largest size; the same request again changes nothing. False,
    // with the texture released, for a row past the table, an empty size or
    // no name from GL.
    bool allocate(GLTextureHost& host, int32_t width, int32_t height, int32_t row);
    // Pixels of the source row for the rectangle (x, y, width, height) of
    // the requested size, pixels at its first. False when GL reports an
    // error, no converter fits or memory runs out.
    bool upload(GLTextureHost& host, int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pixels,
                int32_t rowBytes, int32_t sourceRow, const uint32_t* palette = nullptr);
    // Drawn into by the renderer that made it: the colour over the
    // rectangle, or the source's rectangle over the destination. False
    // without storage or when the renderer cannot draw.
    bool fillRect(const SRECT& rect, uint32_t argb);
    bool copyFrom(GPUTextureSource& source, const SRECT& sourceRect, const SRECT& destRect, int32_t blendMode);

    uint32_t name() const override { return m_name; }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t requestedWidth() const { return m_requestedWidth; }
    int32_t requestedHeight() const { return m_requestedHeight; }
    int32_t row() const { return m_row; }
    bool isBound() const { return m_bound; }
    GPUTextureSource* owner() const { return m_owner; }

private:
    struct Region {
        int32_t x, y, width, height;
    };
    struct Pixels {
        const uint8_t* data;
        int64_t rowBytes;
    };

    void forget();
    Region scaledToAllocation(int32_t x, int32_t y, int32_t width, int32_t height) const;
    bool sendPixels(GLTextureHost& host, const Region& region, const Pixels& pixels);

    GLTextureHost& m_host;
    GPUTextureSource* m_owner;
    uint32_t m_name = 0;
    bool m_bound = false;
    int32_t m_row = 16;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_requestedWidth = 0;
    int32_t m_requestedHeight = 0;
    int32_t m_filter = 0x2600; // GL_NEAREST
};

} // namespace coreplayer
