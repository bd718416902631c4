/*
 * Puts a frame painted in memory onto the GL drawable by drawing the back buffer's texture as
 * quads. The drawable and the back buffer change size together in resizeDirect, which setUp also
 * runs once GL is initialised. In a present, beforeSwap must come before drawBeforeSwap: it takes
 * the source's dirty rectangles, plans the blits, clears if the whole stage is due and draws the
 * video planes. What it decides is kept in m_frameBlits and m_planesDrawn, from which
 * presentBackBuffer then draws the stage.
 */
#include "platform/ios/GLDirectDisplayContext.h"

#include <algorithm>

#include "platform/ios/GLBackBufferBitmap.h"
#include "player/render/surface/SurfaceLock.h"

namespace vyr {

using coreplayer::SRECT;

namespace {

bool hasArea(const SRECT& r)
{
    return r.xmin < r.xmax && r.ymin < r.ymax;
}

bool sameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// Rectangles that do not meet give crossed edges rather than an empty marker: x 0 to 10 with x 20
// to 30 gives xmin 20 and xmax 10. Callers must ask hasArea before using the result.
SRECT intersection(const SRECT& a, const SRECT& b)
{
    return SRECT{std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin),
                 std::min(a.ymax, b.ymax)};
}

} // namespace

GLDirectDisplayContext::GLDirectDisplayContext(GLDisplayHost& host, std::unique_ptr<GLDisplayPlatform> platform,
                                               int32_t width, int32_t height, FrameSource* source)
    : GLDisplayContext(host, std::move(platform), width, height)
    , m_backBuffer(makeBackBuffer(width, height, kBackBufferFlags))
    , m_source(source)
{
}

GLDirectDisplayContext::~GLDirectDisplayContext() = default;

std::unique_ptr<GLBackBufferBitmap> GLDirectDisplayContext::makeBackBuffer(int32_t width, int32_t height,
                                                                           uint32_t flags)
{
    return std::make_unique<GLBackBufferBitmap>(coreplayer::sharedSurfaceLock(), *this, width, height, flags);
}

coreplayer::PlatformBitmap* GLDirectDisplayContext::screenBitmap()
{
    return m_backBuffer.get();
}

// The chain stops at the first failure. hasBackBuffer is asked last because resizeDirect returns
// true even when the new buffer got no memory.
bool GLDirectDisplayContext::setUp()
{
    // Initialising releases what the context held first, the back buffer's
    // size with its memory: the drawable's size makes it again.
    return platformContext() && initializeGL() && resizeDirect(width(), height()) && m_backBuffer->hasBackBuffer();
}

std::unique_ptr<coreplayer::PlatformBitmap> GLDirectDisplayContext::createPlatformBitmap(int32_t width,
                                                                                         int32_t height,
                                                                                         uint32_t format,
                                                                                         uint32_t flags)
{
    // Refused here before the base is asked, which would otherwise make a heap bitmap for these
    // flags if they also ask for CPU addressable memory.
    if (flags & kVideoPlaneTexture)
        return nullptr;
    return GLDisplayContext::createPlatformBitmap(width, height, format, flags);
}

coreplayer::VideoSurface* GLDirectDisplayContext::createVideoTexture(int32_t width, int32_t height, uint32_t flags)
{
    if (!makeCurrent())
        return nullptr;
    return GLDisplayContext::createVideoTexture(width, height, flags);
}

// The second rectangle, the pixel size, is not used. Only the extent of the first counts: x 10 to
// 650 gives a width of 640.
bool GLDirectDisplayContext::resize(const SRECT& size, const SRECT&)
{
    return resizeDirect(size.xmax - size.xmin, size.ymax - size.ymin);
}

bool GLDirectDisplayContext::resizeDirect(int32_t width, int32_t height)
{
    // The drawable goes first, so that a failure leaves the old back buffer in place.
    if (!resizeDrawable(width, height))
        return false;
    // An unchanged size keeps the buffer with what was painted in it.
    if (m_backBuffer->width() == width && m_backBuffer->height() == height)
        return true;
    // Read before the reset below destroys the buffer that holds them.
    const uint32_t flags = m_backBuffer->flags() | coreplayer::kSurfaceBorrowedPixels;
    // The old buffer goes before the new one is made, so that the memory of both is not held at
    // once.
    m_backBuffer.reset();
    m_backBuffer = makeBackBuffer(width, height, flags);
    // A back buffer without memory paints nothing; the next restore of the
    // context's resources tries again.
    m_backBuffer->createGLTexture();
    return true;
}

// What the frame shows is decided before anything is drawn: a drawable
// that keeps its contents is cleared only when the whole stage is blitted,
// since clearing it around the dirty rectangles would wipe the parts of
// earlier frames that this one does not blit again.
void GLDirectDisplayContext::beforeSwap()
{
    setViewport(SRECT{0, width(), 0, height()}, 1);
    m_planesDrawn = false;
    m_frameBlits = planFrameBlits();
    if (m_frameBlits.wholeStage)
        clearBackground();
    // Drawn after the clear, which would wipe them, and before the stage, which is blended over
    // them when this returns true.
    m_planesDrawn = drawPlanes();
}

void GLDirectDisplayContext::drawBeforeSwap()
{
    presentBackBuffer();
}

// Runs once per present, since asking the source for its dirty rectangles also starts its next
// collection: a second call in the same frame would miss them.
GLDirectDisplayContext::FrameBlits GLDirectDisplayContext::planFrameBlits()
{
    FrameBlits plan;
    layoutRects(&plan.stage, &plan.drawable, nullptr, nullptr);
    const std::vector<SRECT> dirty = m_source ? m_source->dirtyRects() : std::vector<SRECT>();
    // The stage blends over a video plane everywhere, the plane drawn anew.
    plan.wholeStage =
        dirty.empty() || !sameRect(plan.stage, plan.drawable) || !retainedBacking() || videoPlane() != nullptr;
    if (plan.wholeStage)
        return plan;
    // Stage and drawable are the same rectangle here, so a part needs no scaling. With a stage of
    // x 0 to 320, a dirty x 300 to 400 is cut to 300 to 320. Rectangles wholly outside are
    // dropped, and if none remain the present blits nothing.
    for (const SRECT& r : dirty) {
        const SRECT part = intersection(r, plan.stage);
        if (hasArea(part))
            plan.parts.push_back(part);
    }
    return plan;
}

void GLDirectDisplayContext::presentBackBuffer()
{
    setViewport(SRECT{0, width(), 0, height()}, 1);
    // Two scales, then two offsets, from pixels with y downwards to clip space: at a width of 640,
    // x 0 becomes -1 and x 640 becomes 1, while y 0 becomes 1, the top.
    const float projection[4] = {2.0f / float(width()), -2.0f / float(height()), -1, 1};
    if (m_frameBlits.wholeStage) {
        blitBackBuffer(m_planesDrawn, projection, m_frameBlits.stage, m_frameBlits.drawable);
        return;
    }
    for (const SRECT& part : m_frameBlits.parts)
        blitBackBuffer(m_planesDrawn, projection, part, part);
}

void GLDirectDisplayContext::blitBackBuffer(bool blend, const float projection[4], const SRECT& source,
                                            const SRECT& destination)
{
    const host::GlApi& gl = this->gl();
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, m_backBuffer->texture());
    // Divided by the texture's size, not the bitmap's, as the two are kept apart: 320 painted
    // pixels in a texture 512 wide would end at 0.625.
    const float du = 1.0f / float(m_backBuffer->textureWidth());
    const float dv = 1.0f / float(m_backBuffer->textureHeight());
    const float left = float(source.xmin) * du;
    const float right = float(source.xmax) * du;
    const float top = float(source.ymin) * dv;
    const float bottom = float(source.ymax) * dv;
    const float quad[16] = {float(destination.xmin), float(destination.ymin), left,  top,
                            float(destination.xmax), float(destination.ymin), right, top,
                            float(destination.xmin), float(destination.ymax), left,  bottom,
                            float(destination.xmax), float(destination.ymax), right, bottom};
    blitPrograms().drawQuad(gl, projection, quad, nullptr, blend ? 1 : 0, blitProgramType(), 0);
}

// The texture's format decides first: with GL_BGRA_EXT the answer is 0 whatever the bitmap's
// format, and otherwise formats 1 and 2 give 1.
int32_t GLDirectDisplayContext::blitProgramType() const
{
    if (m_backBuffer->textureFormat() == GL_BGRA_EXT)
        return 0;
    const uint32_t format = m_backBuffer->format();
    return format == 1 || format == 2 ? 1 : 0;
}

int32_t GLDirectDisplayContext::bitmapWidth()
{
    return m_backBuffer->width();
}

int32_t GLDirectDisplayContext::bitmapHeight()
{
    return m_backBuffer->height();
}

bool GLDirectDisplayContext::viewIsFullScreen()
{
    return m_source && m_source->fullScreenContent().xmin != kEmptyRectMarker;
}

// The drawable's size, which can differ from the back buffer's: updateDrawableSize takes what the
// platform reports, not what the resize asked for.
void GLDirectDisplayContext::viewPixelSize(int32_t* width, int32_t* height)
{
    *width = this->width();
    *height = this->height();
}

SRECT GLDirectDisplayContext::fullScreenContentRect()
{
    if (!m_source)
        return SRECT{kEmptyRectMarker, 0, 0, 0};
    return m_source->fullScreenContent();
}

} // namespace vyr
