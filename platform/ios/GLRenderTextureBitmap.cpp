/*
 * Makes a texture bitmap something GL can draw into, scroll and read back. Drawing goes through a
 * framebuffer target borrowed from the display context: bindAsTarget borrows and binds it, and
 * releaseTarget resolves it and hands it back. Scratch copies and read-backs bind the bitmap's own
 * target first, so they work on its pixels. The bitmap's rectangles count y from the top and GL's
 * rows from the bottom, so several methods convert with height() - y.
 */
#include "platform/ios/GLRenderTextureBitmap.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/ios/GLDisplayContext.h"
#include "platform/ios/GLTextureRenderer.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "vm/gc/GCHeap.h"

namespace vyr {

namespace {

// A texture of the bitmap handed to the renderer for one scroll.
class ScrolledTexture final : public coreplayer::GPUTextureSource {
public:
    ScrolledTexture(const host::GlApi& gl, uint32_t texture, int32_t width, int32_t height)
        : m_gl(gl)
        , m_texture(texture)
        , m_width(width)
        , m_height(height)
    {
    }

    bool bindTexture(coreplayer::IGPURenderInterface*, int32_t unit, int32_t, int32_t filterMode) override
    {
        // Mode 2 samples linearly and other modes take the nearest texel. The filters are set at
        // each bind because GL stores them in the texture object, where an earlier use may have
        // left others.
        const GLint filter = filterMode == 2 ? GL_LINEAR : GL_NEAREST;
        m_gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_gl.glBindTexture(GL_TEXTURE_2D, m_texture);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        return true;
    }
    int32_t textureWidth() const override { return m_width; }
    int32_t textureHeight() const override { return m_height; }
    uint32_t textureFlags(coreplayer::IGPURenderInterface*) const override
    {
        return GLTextureBitmap::kTextureTransparent;
    }

private:
    // The table is referenced and the texture name borrowed; the object lives on the stack for a
    // single drawTexture call and deletes nothing.
    const host::GlApi& m_gl;
    uint32_t m_texture;
    int32_t m_width;
    int32_t m_height;
};

} // namespace

GLRenderTextureBitmap::GLRenderTextureBitmap(TVgc::SpinLock& lock, GLDisplayContext& context, int32_t width,
                                             int32_t height, uint32_t flags)
    : GLTextureBitmap(lock, context, width, height, flags)
{
}

GLRenderTextureBitmap::~GLRenderTextureBitmap()
{
    // Runs while this class's members still exist, so the target and the sampling texture go
    // before the base class is destroyed.
    GLRenderTextureBitmap::releaseGLTexture();
}

bool GLRenderTextureBitmap::isValid() const
{
    // A bitmap that uploads on unlock counts as valid even before it has a texture.
    return (flags() & coreplayer::kSurfaceUploadOnUnlock) || texture() != 0;
}

bool GLRenderTextureBitmap::createGLTexture()
{
    // An empty bitmap succeeds without asking for a texture, which also keeps a zero size out of
    // the divisions below.
    if (width() == 0 || height() == 0)
        return true;
    // The new texture holds no picture yet, so syncToBitmapCore must not take earlier pixels for
    // current ones.
    setNeedsFullRedraw(true);
    if (!GLTextureBitmap::createGLTexture())
        return false;
    m_inverseWidth = 1.0f / float(textureWidth());
    m_inverseHeight = 1.0f / float(textureHeight());
    // A render target gets a second texture to sample from unless it has no CPU pixels or uploads
    // on unlock. A bitmap that is no render target but is flagged as a source samples its main
    // texture.
    if (flags() & kRenderTarget) {
        const bool ownSampling = !(flags() & kNoCpuPixels) && !(flags() & coreplayer::kSurfaceUploadOnUnlock);
        if (ownSampling && !makeSamplingTexture(*gl())) {
            releaseGLTexture();
            return false;
        }
    } else if (flags() & kTextureIsSource) {
        m_samplingTexture = texture();
    }
    return true;
}

bool GLRenderTextureBitmap::makeSamplingTexture(const host::GlApi& gl)
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    if (name == 0)
        return false;
    // The name is stored before the allocation is checked, so that after a failure the caller's
    // releaseGLTexture can still delete it.
    m_samplingTexture = name;
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth(), textureHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    nullptr);
    if (displayContext().checkGLErrors() != 0)
        return false;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL ES 2 samples a texture whose sides are not powers of two only with edge clamping and
    // a filter without mipmaps.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void GLRenderTextureBitmap::releaseGLTexture()
{
    // This part comes before the base's release because deleteSamplingTexture compares against
    // texture(), which must still hold the main name. Without a display context, or while the
    // player is torn down, the name is only forgotten.
    if (hasDisplayContext() && !displayContext().displayHost().playerTearingDown()) {
        giveBackTarget();
        deleteSamplingTexture();
    }
    m_samplingTexture = 0;
    GLTextureBitmap::releaseGLTexture();
}

void GLRenderTextureBitmap::giveBackTarget()
{
    if (!m_target)
        return;
    // Detached before it is recycled, so the next borrower does not draw into this bitmap's
    // texture.
    m_target->detachTexture();
    displayContext().recycleFramebufferTarget(std::move(m_target));
}

void GLRenderTextureBitmap::deleteSamplingTexture()
{
    // The main texture sampled as itself is deleted with the bitmap's.
    if (m_samplingTexture == 0 || m_samplingTexture == texture())
        return;
    // If the context cannot be made current, the name is dropped without a GL call.
    if (displayContext().makeCurrent()) {
        const GLuint name = m_samplingTexture;
        gl()->glDeleteTextures(1, &name);
    }
    m_samplingTexture = 0;
}

bool GLRenderTextureBitmap::bindAsTarget(const coreplayer::SRECT* viewport, int32_t kind)
{
    if (bindsScreenFramebuffer())
        return displayContext().bindScreenFramebuffer(true, viewport, true, 0);
    if (!(flags() & kRenderTarget))
        return false;
    // A target is kept over repeated binds of the same kind; another kind means handing it back
    // and borrowing a fitting one.
    if (m_target && m_targetKind != kind)
        giveBackTarget();
    if (!m_target) {
        m_target = displayContext().acquireFramebufferTarget(kind, textureWidth(), textureHeight());
        if (!m_target)
            return false;
        m_targetKind = kind;
    }
    m_target->setTexture(texture(), textureWidth(), textureHeight(), 0);
    // The order is xmin, xmax, ymin, ymax. A null viewport means the bitmap's size, while the
    // target itself is acquired at the texture's size.
    const coreplayer::SRECT whole{0, width(), 0, height()};
    return m_target->bind(viewport ? viewport : &whole, true);
}

void GLRenderTextureBitmap::releaseTarget(const coreplayer::SRECT* rect)
{
    if (!m_target)
        return;
    // Resolving needs the texture still attached, and giveBackTarget detaches it.
    m_target->resolve(rect);
    giveBackTarget();
}

bool GLRenderTextureBitmap::bindAsLayer(const coreplayer::SRECT& topClip)
{
    if (!bindAsTarget(nullptr, m_sampleKind))
        return false;
    // The scissor follows the bind, because the bind may be what borrows the target that scissorTo
    // chooses by.
    scissorTo(topClip);
    return true;
}

void GLRenderTextureBitmap::finishAsLayer(const coreplayer::SRECT& topClip)
{
    // Set while the target is still held; after releaseTarget the clip would go to the display
    // context instead.
    scissorTo(topClip);
    releaseTarget(nullptr);
}

// A pooled target scales the clip to the pixels it draws at; the screen's
// framebuffer draws at the display context's.
void GLRenderTextureBitmap::scissorTo(const coreplayer::SRECT& clip)
{
    if (m_target)
        m_target->setScissor(clip);
    else
        displayContext().setScissor(&clip);
}

bool GLRenderTextureBitmap::beginDrawing(int32_t sampleKind, const coreplayer::SRECT* rect)
{
    // Stored even when the GPU renderer takes over, since bindAsLayer later picks its target by
    // it.
    m_sampleKind = sampleKind;
    GLDisplayContext& context = displayContext();
    if (context.hasGpuRenderer())
        return true;
    coreplayer::SRECT target{0, width(), 0, height()};
    if (rect) {
        // The rows are turned over for GL: in a bitmap 100 high, y 10 to 30 becomes 70 to 90.
        target = {rect->xmin, rect->xmax, height() - rect->ymax, height() - rect->ymin};
        // Two scales and two offsets map the rectangle onto -1 to 1, its top edge at 1. For x from
        // 10 to 30, sx is 0.1 and the offset -2, so 10 gives -1 and 30 gives 1. For y from 20 to
        // 60, sy is 0.05 and the offset 2, so 20 gives 1 and 60 gives -1. The rectangle needs a
        // width and a height, as both are divisors.
        const float sx = 2.0f / float(rect->xmax - rect->xmin);
        const float sy = 2.0f / float(rect->ymax - rect->ymin);
        m_drawProjection[0] = sx;
        m_drawProjection[1] = -sy;
        m_drawProjection[2] = -1.0f - float(rect->xmin) * sx;
        m_drawProjection[3] = -1.0f + float(rect->ymax) * sy;
    } else {
        std::copy_n(context.projection(), 4, m_drawProjection);
    }
    context.setTargetRect(target, rect != nullptr);
    return bindAsTarget(&target, kPlainTarget);
}

bool GLRenderTextureBitmap::copyToScratch(const coreplayer::SRECT& rect)
{
    // Copying from whatever else is bound would copy another picture.
    if (!bindAsTarget(nullptr, kPlainTarget))
        return false;
    const uint32_t scratch = displayContext().ensureScratchTexture(width(), height());
    // The rectangle, in GL rows here, is cut to the bitmap: x from -5 to 20 at a width of 15
    // copies 15 pixels from 0. A rectangle with nothing left returns false, as a failure does.
    const int32_t x = std::max(rect.xmin, 0);
    const int32_t y = std::max(rect.ymin, 0);
    const int32_t copyWidth = std::min(width(), rect.xmax) - x;
    const int32_t copyHeight = std::min(height(), rect.ymax) - y;
    if (scratch == 0 || copyWidth <= 0 || copyHeight <= 0)
        return false;
    const host::GlApi& gl = *this->gl();
    gl.glBindTexture(GL_TEXTURE_2D, scratch);
    gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, copyWidth, copyHeight);
    return true;
}

bool GLRenderTextureBitmap::fillRect(const coreplayer::SRECT* rect, uint32_t colour)
{
    GLTextureRenderer* renderer = displayContext().textureRenderer();
    if (!renderer)
        return false;
    // A null rectangle clears the whole bitmap.
    if (rect)
        renderer->fillRect(*this, *rect, colour);
    else
        renderer->clear(*this, colour);
    return true;
}

bool GLRenderTextureBitmap::scrollContents(int32_t dx, int32_t dy, int32_t spanY, int32_t spanX)
{
    GLTextureRenderer* renderer = displayContext().textureRenderer();
    if (!renderer)
        return false;
    const ScrollPlan plan = planScroll(dx, dy, spanY, spanX, width(), height());
    // Nothing of the moved area lands inside the bitmap, which counts as success.
    if (plan.destination.xmin >= plan.destination.xmax || plan.destination.ymin >= plan.destination.ymax)
        return true;
    // Clipping shifts both low edges alike, so this equals height() + dy: with a height of 100 and
    // dy -10, source 0 to 100 is cut to 10 to 100, its destination starts at 0, and the result is
    // 90.
    const int32_t translateY = height() - plan.source.ymin + plan.destination.ymin;
    // A separate sampling texture is not the one being drawn into, so it can be the source without
    // a copy.
    if (m_samplingTexture != 0 && m_samplingTexture != texture()) {
        ScrolledTexture source(*gl(), m_samplingTexture, width(), height());
        return renderer->drawTexture(*this, plan.destination, source, dx, translateY);
    }
    // Reading the texture the scroll draws into is undefined in GL: the
    // moved pixels come from a copy at the same place.
    const coreplayer::SRECT glRows{plan.source.xmin, plan.source.xmax, height() - plan.source.ymax,
                                   height() - plan.source.ymin};
    if (!copyToScratch(glRows))
        return false;
    const GLDisplayContext& context = displayContext();
    ScrolledTexture source(*gl(), context.scratchTexture(), context.scratchWidth(), context.scratchHeight());
    return renderer->drawTexture(*this, plan.destination, source, dx, translateY);
}

GLRenderTextureBitmap::ScrollPlan GLRenderTextureBitmap::planScroll(int32_t dx, int32_t dy, int32_t spanY,
                                                                    int32_t spanX, int32_t width, int32_t height)
{
    ScrollPlan plan;
    // Spans start at 0 and may be negative: spanX -40 covers -40 to 0, and 40 covers 0 to 40.
    plan.source = {std::min(spanX, 0), std::max(spanX, 0), std::min(spanY, 0), std::max(spanY, 0)};
    plan.destination = {dx + plan.source.xmin, dx + plan.source.xmax, dy + plan.source.ymin, dy + plan.source.ymax};
    clipSpan(plan.destination.xmin, plan.destination.xmax, plan.source.xmin, plan.source.xmax, width);
    clipSpan(plan.destination.ymin, plan.destination.ymax, plan.source.ymin, plan.source.ymax, height);
    return plan;
}

// Cuts a destination span to 0..limit and trims the source by the same amount, so the pixels keep
// their offset. With a limit of 100, a destination of 30 to 130 from source 0 to 100 becomes 30 to
// 100 from 0 to 70. A span wholly outside ends with low at or above high, which scrollContents
// treats as nothing to do.
void GLRenderTextureBitmap::clipSpan(int32_t& low, int32_t& high, int32_t& sourceLow, int32_t& sourceHigh,
                                     int32_t limit)
{
    if (low < 0) {
        sourceLow -= low;
        low = 0;
    }
    if (high > limit) {
        sourceHigh -= high - limit;
        high = limit;
    }
}

bool GLRenderTextureBitmap::readPixels(uint8_t* dst, int32_t dstRowBytes, int32_t x, int32_t y, int32_t width,
                                       int32_t height)
{
    // Reading whatever else is bound would hand out another picture.
    if (!bindAsTarget(nullptr, kPlainTarget))
        return false;
    const host::GlApi& gl = *this->gl();
    // A row of four-byte pixels is always a multiple of 4, so GL adds no padding and the buffer's
    // rows lie width * 4 bytes apart.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // In 64 bits, so that the limit sees the true size.
    const int64_t bytes = int64_t(width) * height * 4;
    // For example, 30000 by 30000 pixels need 3.6 billion bytes, more than INT32_MAX; in 32 bits
    // that product would overflow.
    if (width < 0 || height < 0 || bytes > INT32_MAX)
        TVgc::GCHeap::failTooLarge();
    // The extra byte keeps an empty read from asking malloc for 0 bytes, which may return null and
    // look like a failure.
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(bytes) + 1));
    if (!buffer)
        return false;
    gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    for (int32_t i = 0; i < height; ++i) {
        const uint8_t* from = buffer + int64_t(i) * width * 4;
        // GL's row 0 is the bottom one: of 3 rows, 0, 1 and 2 go to 2, 1 and 0. dstRowBytes may
        // exceed width * 4; the rest of each row is left untouched.
        uint8_t* to = dst + int64_t(height - 1 - i) * dstRowBytes;
        for (int32_t column = 0; column < width; ++column, from += 4, to += 4) {
            // Red and blue change places, from GL's RGBA byte order to BGRA.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    std::free(buffer);
    return true;
}

bool GLRenderTextureBitmap::syncToBitmapCore(coreplayer::SBitmapCore& core)
{
    // A core without bits is always filled; one that has them is read again only when a full
    // redraw is pending.
    if (!core.hasBits()) {
        if (!core.createBits(coreplayer::bmArgb32, width(), height(), nullptr, false, true))
            return false;
        core.lockBits();
    } else if (!needsFullRedraw()) {
        return true;
    }
    uint8_t* pixels = core.pixels();
    if (!pixels || !readPixels(pixels, core.rowBytes(), 0, 0, width(), height()))
        return false;
    // Cleared only after a successful read, so a failed one is tried again at the next call.
    setNeedsFullRedraw(false);
    return true;
}

} // namespace vyr
