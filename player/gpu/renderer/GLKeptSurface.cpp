/*
 * Ties an off-screen layer to three outside references: the drawing's list, the holder's pointer
 * and the renderer's textures. The constructor enters all three and the destructor undoes them, so
 * holder and renderer must outlive the surface, while the list need not once forgetList ran. In
 * between, keep() swaps in each new layer and advances the generation.
 */
#include "player/gpu/renderer/GLKeptSurface.h"

#include <algorithm>

#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/OffscreenTarget.h"

namespace coreplayer {

GLKeptSurface::GLKeptSurface(GLRenderer& renderer, std::vector<GLKeptSurface*>& list, GpuSurface*& holder)
    : m_renderer(renderer), m_list(&list), m_holder(&holder)
{
    list.push_back(this);
    holder = this;
    renderer.registerTexture(this);
}

GLKeptSurface::~GLKeptSurface()
{
    m_renderer.unregisterTexture(this);
    m_layer.reset();
    if (m_list)
        m_list->erase(std::find(m_list->begin(), m_list->end(), this));
    *m_holder = nullptr;
}

std::unique_ptr<OffscreenTarget> GLKeptSurface::keep(std::unique_ptr<OffscreenTarget> layer, const SRECT& drawn,
                                                     const SRECT& placed, const SRECT& area)
{
    // The swap leaves the earlier layer in the parameter, so the return hands its ownership to the
    // caller.
    std::swap(m_layer, layer);
    m_drawnClip = drawn;
    m_placed = placed;
    m_drawnArea = area;
    ++m_generation;
    return layer;
}

void GLKeptSurface::releaseTexture(IGPURenderInterface*, bool)
{
    m_layer.reset();
}

uint64_t GLKeptSurface::byteSize() const
{
    if (!m_layer)
        return 0;
    return uint64_t(std::max(m_layer->textureWidth(), 0)) * uint64_t(std::max(m_layer->textureHeight(), 0)) * 4;
}

int32_t GLKeptSurface::textureWidth() const
{
    return m_layer ? m_layer->textureWidth() : 0;
}

int32_t GLKeptSurface::textureHeight() const
{
    return m_layer ? m_layer->textureHeight() : 0;
}

} // namespace coreplayer
