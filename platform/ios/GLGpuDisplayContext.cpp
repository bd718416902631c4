/*
 * Draws the display list through a GPU renderer into a screen bitmap kept at the drawable's size.
 * setUp and resize both end in resizeGpu, which resizes the drawable and replaces the bitmap when
 * its size differs. The frame and texture helpers and the drawing lent to the player are built
 * from the renderer on demand, so releaseRenderer takes them down before it, under the GPU lock.
 * An anti-aliasing change is the exception: it drops only the renderer's GL objects and keeps the
 * renderer.
 */
#include "platform/ios/GLGpuDisplayContext.h"

#include "platform/ios/GLLayerBitmap.h"
#include "platform/ios/GLRendererTextureRenderer.h"
#include "player/core/player/CorePlayer.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GLRendererDrawing.h"
#include "player/gpu/renderer/GLRendererFrames.h"
#include "player/render/surface/SurfaceLock.h"

namespace vyr {

GLGpuDisplayContext::GLGpuDisplayContext(GLDisplayHost& host, std::unique_ptr<GLDisplayPlatform> platform,
                                         int32_t width, int32_t height)
    : GLDisplayContext(host, std::move(platform), width, height)
    , m_screen(makeScreenBitmap(width, height, kScreenFlags))
{}

GLGpuDisplayContext::~GLGpuDisplayContext()
{
    // The renderer's objects and the screen's texture belong to this
    // context's GL objects, which the base lets go after this part is gone.
    releaseRenderer();
    m_screen.reset();
}

std::unique_ptr<GLLayerBitmap> GLGpuDisplayContext::makeScreenBitmap(int32_t width, int32_t height, uint32_t flags)
{
    return std::make_unique<GLLayerBitmap>(coreplayer::sharedSurfaceLock(), *this, width, height, flags);
}

coreplayer::PlatformBitmap* GLGpuDisplayContext::screenBitmap()
{
    return m_screen.get();
}

bool GLGpuDisplayContext::setUp()
{
    // Initialising releases what the context held first, the screen
    // bitmap's size with its texture: the drawable's size makes it again.
    return platformContext() && initializeGL() && resizeGpu(width(), height());
}

coreplayer::GLRenderer* GLGpuDisplayContext::getOrCreateRenderer()
{
    if (m_renderer)
        return m_renderer.get();
    // Kept in a local until initialize succeeds: a failed renderer is destroyed on return,
    // hasGpuRenderer() stays false, and the next request tries again from the start.
    std::unique_ptr<coreplayer::GLRenderer> made = makeRenderer();
    if (!made->initialize())
        return nullptr;
    m_renderer = std::move(made);
    lendDrawingToPlayer();
    return m_renderer.get();
}

void GLGpuDisplayContext::lendDrawingToPlayer()
{
    // Needs m_renderer to be stored already. The player gets a plain pointer while m_drawing keeps
    // the ownership, so the pointer has to be withdrawn before the drawing is destroyed.
    m_drawing = std::make_unique<coreplayer::GLRendererDrawing>(*m_renderer);
    if (coreplayer::CorePlayer* player = displayHost().player())
        player->gpu().drawing = m_drawing.get();
}

void GLGpuDisplayContext::takeDrawingFromPlayer()
{
    coreplayer::CorePlayer* player = displayHost().player();
    // The player's pointer is cleared only if it still names this context's drawing, so one lent
    // by another context stays.
    if (player && player->gpu().drawing == m_drawing.get())
        player->gpu().drawing = nullptr;
    m_drawing.reset();
}

std::unique_ptr<coreplayer::GLRenderer> GLGpuDisplayContext::makeRenderer()
{
    return std::make_unique<coreplayer::GLRenderer>(*this);
}

coreplayer::GpuRenderer* GLGpuDisplayContext::gpuRenderer()
{
    coreplayer::GLRenderer* renderer = getOrCreateRenderer();
    if (!renderer)
        return nullptr;
    // Made once and kept until releaseRenderer, so callers get the same object for as long as the
    // renderer lives.
    if (!m_frames)
        m_frames = std::make_unique<coreplayer::GLRendererFrames>(*renderer);
    return m_frames.get();
}

GLTextureRenderer* GLGpuDisplayContext::textureRenderer()
{
    coreplayer::GLRenderer* renderer = getOrCreateRenderer();
    if (!renderer)
        return nullptr;
    if (!m_textureRenderer)
        m_textureRenderer = std::make_unique<GLRendererTextureRenderer>(*renderer);
    return m_textureRenderer.get();
}

coreplayer::RenderLayer* GLGpuDisplayContext::screenLayer()
{
    return m_screen ? m_screen->renderLayer() : nullptr;
}

std::unique_ptr<coreplayer::PlatformBitmap> GLGpuDisplayContext::createPlatformBitmap(int32_t width, int32_t height,
                                                                                      uint32_t format, uint32_t flags)
{
    return createGpuBitmap(width, height, format, flags);
}

std::unique_ptr<coreplayer::PlatformBitmap> GLGpuDisplayContext::createGpuBitmap(int32_t width, int32_t height,
                                                                                 uint32_t format, uint32_t flags)
{
    if (flags & kVideoPlaneTexture)
        return nullptr;
    if (!(flags & kMemoryBitmap)) {
        GLint limit = 0;
        gl().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
        // A bitmap beyond the texture limit in either direction is refused with null. The fallback
        // to memory below serves only a texture that could not be created.
        if (width > limit || height > limit)
            return nullptr;
        std::unique_ptr<GLLayerBitmap> bitmap = makeScreenBitmap(width, height, flags);
        if (bitmap->createGLTexture())
            return bitmap;
        // Without a texture the bitmap still draws, from memory.
        flags |= kMemoryBitmap;
    }
    // kMemoryBitmap is set whenever this is reached, either by the caller or by the fallback.
    return GLDisplayContext::createPlatformBitmap(width, height, format, flags);
}

bool GLGpuDisplayContext::resize(const coreplayer::SRECT& size, const coreplayer::SRECT&)
{
    // Edges become a size: xmin 10 and xmax 330 give a width of 320. The second rectangle is not
    // used.
    return resizeGpu(size.xmax - size.xmin, size.ymax - size.ymin);
}

bool GLGpuDisplayContext::resizeGpu(int32_t width, int32_t height)
{
    // The drawable goes first, so a failure here leaves the screen bitmap as it was.
    if (!resizeDrawable(width, height))
        return false;
    if (m_screen && m_screen->width() == width && m_screen->height() == height)
        return true;
    // The flags are read before the old bitmap goes, since it holds them. It is released before
    // its successor is made, so the two textures need not exist side by side.
    const uint32_t flags = m_screen ? m_screen->flags() : kScreenFlags;
    m_screen.reset();
    m_screen = makeScreenBitmap(width, height, flags);
    m_screen->createGLTexture();
    return true;
}

void GLGpuDisplayContext::releaseGL()
{
    // The renderer deletes its GL objects through the context, so it goes before the base releases
    // that.
    releaseRenderer();
    GLDisplayContext::releaseGL();
}

void GLGpuDisplayContext::setAntiAliasLevel(int32_t factor)
{
    // Only the outermost call clears the flag. A nested call finds it set and leaves it, so
    // releaseRenderer keeps to its short path until the outer change is finished.
    const bool outer = !m_rendererReconfiguring;
    m_rendererReconfiguring = true;
    GLDisplayContext::setAntiAliasLevel(factor);
    if (outer)
        m_rendererReconfiguring = false;
}

void GLGpuDisplayContext::releaseRenderer()
{
    if (!m_renderer)
        return;
    lockGpu(kLockReconfigure);
    // Without a current context no GL objects can be deleted; the renderer and its helpers are
    // still destroyed below.
    const bool current = makeCurrent();
    // A new anti-aliasing level reconfigures the context from inside the
    // renderer's call, which returns into the renderer and the frame that
    // holds it: only its GL objects go then, and it makes them again.
    if (m_rendererReconfiguring) {
        if (current)
            m_renderer->releaseResources();
        unlockGpu();
        return;
    }
    // The player loses its pointer first, so it cannot draw through parts that are being taken
    // down; the helpers then go before the renderer they were built from.
    takeDrawingFromPlayer();
    if (current)
        m_renderer->releaseResources();
    m_textureRenderer.reset();
    m_frames.reset();
    m_renderer.reset();
    unlockGpu();
}

int32_t GLGpuDisplayContext::bitmapWidth()
{
    return m_screen ? m_screen->width() : 0;
}

int32_t GLGpuDisplayContext::bitmapHeight()
{
    return m_screen ? m_screen->height() : 0;
}

void GLGpuDisplayContext::viewPixelSize(int32_t* width, int32_t* height)
{
    *width = this->width();
    *height = this->height();
}

bool GLGpuDisplayContext::drawPlanesInFrame()
{
    if (!m_renderer || !videoPlane())
        return false;
    // The renderer clears at its first draw: done first, or it would clear
    // the planes away. The blit programs draw from client arrays with
    // programs of their own.
    m_renderer->performPendingClears();
    // The reset before keeps the plane's blits from inheriting the renderer's state, and the one
    // after keeps the renderer from relying on bindings the blits changed. invalidateGLState does
    // the same for the display context's record.
    m_renderer->resetState();
    const bool drawn = drawPlanes();
    m_renderer->resetState();
    invalidateGLState();
    return drawn;
}

} // namespace vyr
