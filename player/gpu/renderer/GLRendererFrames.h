#pragma once

// The render pass's frame operations served by a GL renderer: a frame over
// every rectangle to paint cleared to the stage's background, the factor
// positions arrive in, outlines of the pass's overlays, and what the
// renderer keeps between frames made again after a memory warning, and
// the pictures of stage videos drawn under the tree.

#include <cstdint>

#include "player/gpu/GpuRenderer.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuSolidFill.h"

namespace coreplayer {

class GLRenderer;

class GLRendererFrames : public GpuRenderer {
public:
    explicit GLRendererFrames(GLRenderer& renderer) : m_renderer(renderer) {}

    void makeCurrent() override;
    // The dirty walk may make GL objects: the context is current first.
    void beginCalculation() override;
    void beginRender() override;
    // Ends a frame begun since beginRender, if one was.
    void endRender(PlatformBitmap* surface) override;
    void setAntialiasFactor(int32_t factor) override;
    bool beginFrame(PlatformBitmap* surface, const SRECT* rects, int32_t count, uint32_t background) override;
    void drawRectOutline(const SRECT& rect, uint32_t argb, int32_t lineWidth) override;
    // A smoothed bitmap fill of the destination, blended over what the
    // frame holds, the bitmap's pixels filled again.
    bool drawPicture(SBitmapCore& picture, const SRECT& source, const SRECT& destination) override;
    // The renderer releases nothing later than it is told to.
    void releaseQueuedResources() override {}
    void refresh() override;

private:
    GLRenderer& m_renderer;
    GpuSolidFill m_outline;
    GpuBitmapFill m_picture;
    // Device units per pixel.
    int32_t m_factor = 1;
};

} // namespace coreplayer
