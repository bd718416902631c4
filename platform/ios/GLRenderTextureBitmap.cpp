#include "platform/ios/GLRenderTextureBitmap.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/ios/GLDisplayContext.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "vm/gc/GCHeap.h"

namespace vyr {

GLRenderTextureBitmap::GLRenderTextureBitmap(TVgc::SpinLock& lock, GLDisplayContext& context, int32_t width,
                                             int32_t height, uint32_t flags)
    : GLTextureBitmap(lock, context, width, height, flags)
{
}

GLRenderTextureBitmap::~GLRenderTextureBitmap()
{
    GLRenderTextureBitmap::releaseGLTexture();
}

bool GLRenderTextureBitmap::isValid() const
{
    return (flags() & coreplayer::kSurfaceUploadOnUnlock) || texture() != 0;
}

bool GLRenderTextureBitmap::createGLTexture()
{
    if (width() == 0 || height() == 0)
        return true;
    setNeedsFullRedraw(true);
    if (!GLTextureBitmap::createGLTexture())
        return false;
    m_inverseWidth = 1.0f / float(textureWidth());
    m_inverseHeight = 1.0f / float(textureHeight());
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
    m_samplingTexture = name;
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth(), textureHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    nullptr);
    if (displayContext().checkGLErrors() != 0)
        return false;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void GLRenderTextureBitmap::releaseGLTexture()
{
    if (!displayContext().displayHost().playerTearingDown()) {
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
    m_target->detachTexture();
    displayContext().recycleFramebufferTarget(std::move(m_target));
}

void GLRenderTextureBitmap::deleteSamplingTexture()
{
    // The main texture sampled as itself is deleted with the bitmap's.
    if (m_samplingTexture == 0 || m_samplingTexture == texture())
        return;
    if (displayContext().makeCurrent()) {
        const GLuint name = m_samplingTexture;
        gl()->glDeleteTextures(1, &name);
    }
    m_samplingTexture = 0;
}

bool GLRenderTextureBitmap::bindAsTarget(const coreplayer::SRECT* viewport, int32_t kind)
{
    if (flags() & coreplayer::kSurfaceUploadOnUnlock)
        return displayContext().bindScreenFramebuffer(true, viewport, true, 0);
    if (!(flags() & kRenderTarget))
        return false;
    if (m_target && m_targetKind != kind)
        giveBackTarget();
    if (!m_target) {
        m_target = displayContext().acquireFramebufferTarget(kind, textureWidth(), textureHeight());
        if (!m_target)
            return false;
        m_targetKind = kind;
    }
    m_target->setTexture(texture(), textureWidth(), textureHeight(), 0);
    const coreplayer::SRECT whole{0, width(), 0, height()};
    return m_target->bind(viewport ? viewport : &whole, true);
}

void GLRenderTextureBitmap::releaseTarget(const coreplayer::SRECT* rect)
{
    if (!m_target)
        return;
    m_target->resolve(rect);
    giveBackTarget();
}

bool GLRenderTextureBitmap::readPixels(uint8_t* dst, int32_t dstRowBytes, int32_t x, int32_t y, int32_t width,
                                       int32_t height)
{
    // Reading whatever else is bound would hand out another picture.
    if (!bindAsTarget(nullptr, kPlainTarget))
        return false;
    const host::GlApi& gl = *this->gl();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // In 64 bits, so that the limit sees the true size.
    const int64_t bytes = int64_t(width) * height * 4;
    if (width < 0 || height < 0 || bytes > INT32_MAX)
        TVgc::GCHeap::failTooLarge();
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(bytes) + 1));
    if (!buffer)
        return false;
    gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    for (int32_t i = 0; i < height; ++i) {
        const uint8_t* from = buffer + int64_t(i) * width * 4;
        uint8_t* to = dst + int64_t(height - 1 - i) * dstRowBytes;
        for (int32_t column = 0; column < width; ++column, from += 4, to += 4) {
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
    setNeedsFullRedraw(false);
    return true;
}

} // namespace vyr
