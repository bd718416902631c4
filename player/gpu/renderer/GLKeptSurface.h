#pragma once

// A cached object's picture the GL renderer keeps between frames: the
// off-screen layer the object was last drawn into, taken out of the
// renderer's pool, with where the surface lay on it and what of it was
// drawn. It is listed with the renderer's textures, so that a lost context
// takes the layer and the object is drawn again.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/GpuDrawing.h"
#include "player/render/bitmap/GPUTextureSource.h"

namespace coreplayer {

class GLRenderer;
class OffscreenTarget;

class GLKeptSurface final : public GpuSurface, public GPUTextureSource {
public:
    // Joins the drawing's list and becomes the holder's, which is cleared
    // when the surface goes.
    GLKeptSurface(GLRenderer& renderer, std::vector<GLKeptSurface*>& list, GpuSurface*& holder);
    ~GLKeptSurface() override;
    GLKeptSurface(const GLKeptSurface&) = delete;
    GLKeptSurface& operator=(const GLKeptSurface&) = delete;

    // The drawing goes first and deletes its surfaces itself.
    void forgetList() { m_list = nullptr; }

    // The surface's size at the last drawing.
    int32_t width() const override { return m_placed.isEmpty() ? 0 : m_placed.xmax - m_placed.xmin; }
    int32_t height() const override { return m_placed.isEmpty() ? 0 : m_placed.ymax - m_placed.ymin; }
    SRECT drawnArea() const override { return m_layer ? m_drawnArea : SRECT{}; }
    uint32_t generation() const override { return m_generation; }
    // The layer's texture, four bytes a texel.
    uint64_t byteSize() const override;

    // The object was drawn again into layer, inside its clip drawn (GL's
    // rows), the surface's rectangle at placed (pixels), of which area
    // (pixels from the surface's corner) was drawn. Answers the layer kept
    // before, for the pool.
    std::unique_ptr<OffscreenTarget> keep(std::unique_ptr<OffscreenTarget> layer, const SRECT& drawn,
                                          const SRECT& placed, const SRECT& area);
    OffscreenTarget* layer() const { return m_layer.get(); }
    const SRECT& drawnClip() const { return m_drawnClip; }
    const SRECT& placed() const { return m_placed; }

    // Only the release of the renderer's textures reaches a kept picture.
    void releaseTexture(IGPURenderInterface* renderer, bool keep) override;
    int32_t textureWidth() const override;
    int32_t textureHeight() const override;

private:
    GLRenderer& m_renderer;
    std::vector<GLKeptSurface*>* m_list;
    GpuSurface** m_holder;
    std::unique_ptr<OffscreenTarget> m_layer;
    SRECT m_drawnClip;
    SRECT m_placed;
    SRECT m_drawnArea;
    uint32_t m_generation = 0;
};

} // namespace coreplayer
