/*
 * Passes the render pass's calls on to a GLRenderer and adds two drawings of its own, an outline
 * and a scaled picture. Each hands its fill to prepareFill first and draws rectangles only if that
 * succeeds. Outline rectangles arrive in device units, while picture rectangles arrive in pixels
 * and are multiplied by m_factor, so the factor must be set before a picture is drawn.
 */
#include "player/gpu/renderer/GLRendererFrames.h"

#include <algorithm>

#include "player/gpu/renderer/GLRenderer.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

void GLRendererFrames::makeCurrent()
{
    m_renderer.makeCurrent();
}

void GLRendererFrames::beginCalculation()
{
    m_renderer.makeCurrent();
}

void GLRendererFrames::beginRender()
{
    m_renderer.makeCurrent();
}

void GLRendererFrames::endRender(PlatformBitmap*)
{
    if (m_renderer.inFrame())
        m_renderer.endFrame();
}

void GLRendererFrames::setAntialiasFactor(int32_t factor)
{
    m_factor = std::max(1, factor);
    m_renderer.setSuperSampling(factor);
}

bool GLRendererFrames::beginFrame(PlatformBitmap*, const SRECT* rects, int32_t count, uint32_t background)
{
    return m_renderer.beginFrameAndClear(rects, count, background);
}

void GLRendererFrames::drawRectOutline(const SRECT& rect, uint32_t argb, int32_t lineWidth)
{
    if (rect.isEmpty())
        return;
    m_outline.setArgb(argb);
    if (!m_renderer.prepareFill(GpuDrawState{}, nullptr, 0, &m_outline, nullptr, kBlendNormal, nullptr))
        return;
    // Device units are the renderer's positions: pixels times its factor.
    const int32_t inside = std::min(rect.xmax - rect.xmin, rect.ymax - rect.ymin) / 2;
    // At least 1 and otherwise at most half the shorter side: for 10 by 6 with a line width of 4,
    // inside is 3 and w is 3.
    const float w = float(std::max(1, std::min(lineWidth, inside)));
    const float xmin = float(rect.xmin);
    const float xmax = float(rect.xmax);
    const float ymin = float(rect.ymin);
    const float ymax = float(rect.ymax);
    m_renderer.drawRect(xmin, ymin, xmax, ymin + w);
    m_renderer.drawRect(xmin, ymax - w, xmax, ymax);
    // The side bars fill only the gap between the other two, so a translucent colour is not
    // blended twice at the corners. At 10 by 6 with w 3 there is no gap.
    if (ymax - ymin > 2 * w) {
        m_renderer.drawRect(xmin, ymin + w, xmin + w, ymax - w);
        m_renderer.drawRect(xmax - w, ymin + w, xmax, ymax - w);
    }
}

// A stage video's picture changes between frames without telling anyone:
// its texture is filled from its pixels at each draw.
bool GLRendererFrames::drawPicture(SBitmapCore& picture, const SRECT& source, const SRECT& destination)
{
    // Also keeps the divisions by the source's sides below from dividing by zero.
    if (source.isEmpty() || destination.isEmpty())
        return false;
    picture.refreshTextureAllLevels();
    // Positions are device units: the picture's pixels onto the destination's.
    const float f = float(m_factor);
    const float scaleX = f * float(destination.xmax - destination.xmin) / float(source.xmax - source.xmin);
    const float scaleY = f * float(destination.ymax - destination.ymin) / float(source.ymax - source.ymin);
    // The offsets put the source's first pixel on the destination's first: source x 40..140 onto
    // 10..60 at factor 2 gives scale 1 and offset -20, so 40 lands on 20 and 140 on 120.
    const float matrix[6] = {scaleX, 0.0f, 0.0f, scaleY, f * float(destination.xmin) - scaleX * float(source.xmin),
                             f * float(destination.ymin) - scaleY * float(source.ymin)};
    m_picture.bitmap = &picture;
    m_picture.smooth = 1;
    m_picture.setFloatMatrix(matrix);
    if (!m_renderer.prepareFill(GpuDrawState{}, nullptr, 0, &m_picture, nullptr, kBlendNormal, nullptr))
        return false;
    return m_renderer.drawRect(f * float(destination.xmin), f * float(destination.ymin), f * float(destination.xmax),
                               f * float(destination.ymax));
}

void GLRendererFrames::refresh()
{
    // Inside a frame the call does nothing and is not remembered, so the draws under way keep
    // their resources.
    if (!m_renderer.inFrame())
        m_renderer.releaseResources();
}

} // namespace coreplayer
