/*
 * Keeps a bitmap's pixels in a GL texture and lends the CPU a temporary buffer for the locked
 * rectangle. createGLTexture picks the format and the padded size before makeTexture allocates
 * storage; mapBits then allocates the buffer, and flushBits uploads it to the same rectangle and
 * frees it. With a gpu renderer, bitmaps flagged for upload on unlock get no texture here, and
 * mapBits gives them no buffer. Releasing the texture also sets the bitmap's size to zero, so a
 * size is needed before it can be made again.
 */
#include "platform/ios/GLTextureBitmap.h"

#include <climits>
#include <cstdlib>

#include "platform/ios/GLDisplayContext.h"
#include "vm/gc/GCHeap.h"

namespace vyr {

namespace {

// Devices name the BGRA upload format one way, Mesa the other.
constexpr const char* kBgraExtensions[] = {"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888"};
constexpr int32_t kDirectEngine = 1;
constexpr int32_t kLinearFilterMode = 2;

} // namespace

GLTextureBitmap::GLTextureBitmap(TVgc::SpinLock& lock, GLDisplayContext& context, int32_t width, int32_t height,
                                 uint32_t flags)
    : HeapBitmapSurface(lock, width, height, coreplayer::kPlatformPremultiplied32,
                        flags | coreplayer::kSurfaceBorrowedPixels)
    , GLResourceNode(&context)
    , m_context(context)
{
}

GLTextureBitmap::~GLTextureBitmap()
{
    // The base version is named outright because derived overrides can no longer run inside this
    // destructor.
    freeRegion();
    GLTextureBitmap::releaseGLTexture();
}

int32_t GLTextureBitmap::textureSide(int32_t side, bool powerOfTwo)
{
    int64_t result = side;
    if (powerOfTwo) {
        result = 1;
        while (result < side)
            result <<= 1;
    }
    // Rounds up to a multiple of 32: a side of 130 gives 160, or 256 when a power of two is needed
    // first. A side of 1 gives 32 either way.
    return int32_t((result + 31) & ~int64_t(31));
}

const host::GlApi* GLTextureBitmap::gl() const
{
    GLDisplayPlatform* platform = m_context.platformContext();
    return platform ? &platform->gl() : nullptr;
}

bool GLTextureBitmap::hasNoCpuPixels() const
{
    return m_context.hasGpuRenderer() && (flags() & (coreplayer::kSurfaceUploadOnUnlock | kNoCpuPixels));
}

bool GLTextureBitmap::isValid() const
{
    // createGLTexture succeeds for such a bitmap without making a texture, so a zero name does not
    // mean failure here.
    if (m_context.hasGpuRenderer() && (flags() & coreplayer::kSurfaceUploadOnUnlock))
        return true;
    return m_texture != 0;
}

bool GLTextureBitmap::createGLTexture()
{
    // An empty bitmap counts as success but has no texture. That is also the state
    // releaseGLTexture leaves behind, so restoring without a new size makes nothing.
    if (width() == 0 || height() == 0)
        return true;
    GLDisplayPlatform* platform = m_context.platformContext();
    if (!platform)
        return false;
    if (flags() & kNoCpuPixels)
        setPixels(nullptr, 0);
    else if (!chooseTextureFormat() || !createContext())
        return false;
    const int32_t limit = platform->maxTextureSize();
    if (width() > limit || height() > limit)
        return false;
    const bool powerOfTwo = platform->powerOfTwoTexturesOnly();
    m_textureWidth = textureSide(width(), powerOfTwo);
    m_textureHeight = textureSide(height(), powerOfTwo);
    if (m_context.hasGpuRenderer() && (flags() & coreplayer::kSurfaceUploadOnUnlock))
        return true;
    return makeTexture(platform->gl());
}

bool GLTextureBitmap::chooseTextureFormat()
{
    if (m_context.engineKind() != kDirectEngine)
        return true;
    // gl() is not null here, as createGLTexture has already checked the platform context.
    const auto* extensions = reinterpret_cast<const char*>(gl()->glGetString(GL_EXTENSIONS));
    for (const char* name : kBgraExtensions) {
        if (host::hasExtensionToken(extensions, name))
            m_textureFormat = GL_BGRA_EXT;
    }
    return true;
}

bool GLTextureBitmap::makeTexture(const host::GlApi& gl)
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    if (name == 0)
        return false;
    gl.glBindTexture(GL_TEXTURE_2D, name);
    GLenum type = GL_UNSIGNED_BYTE;
    if (m_context.hasGpuRenderer()) {
        if (flags() & kTexture16Bit)
            type = GL_UNSIGNED_SHORT_4_4_4_4;
    } else {
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    // The null data pointer allocates storage only; pixels arrive later through flushBits or by
    // drawing.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidth, m_textureHeight, 0, m_textureFormat, type, nullptr);
    if (m_context.checkGLErrors() != 0) {
        // A texture without storage would only be sampled as black.
        gl.glDeleteTextures(1, &name);
        return false;
    }
    m_texture = name;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(m_filter));
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(m_filter));
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void GLTextureBitmap::releaseGLTexture()
{
    // The order matters: the context reference may be used only once hasDisplayContext has
    // confirmed it still exists. When a condition fails, the name is just forgotten, without a GL
    // call.
    if (m_texture != 0 && hasDisplayContext() && !m_context.displayHost().playerTearingDown()
        && m_context.makeCurrent()) {
        const GLuint name = m_texture;
        gl()->glDeleteTextures(1, &name);
    }
    m_texture = 0;
    m_textureWidth = 0;
    m_textureHeight = 0;
    setSize(0, 0);
}

bool GLTextureBitmap::mapBits()
{
    if (hasNoCpuPixels())
        return true;
    const coreplayer::SRECT& area = lockRect();
    // In 64 bits, so that the limit sees the true size of a large lock.
    const int64_t rowBytes = (int64_t(area.xmax) - area.xmin) * 4;
    const int64_t bytes = (int64_t(area.ymax) - area.ymin) * rowBytes;
    // The row length is tested separately because a lock without rows has a total of 0 bytes
    // whatever its width.
    if (rowBytes > INT32_MAX || bytes > INT32_MAX)
        TVgc::GCHeap::failTooLarge();
    freeRegion();
    m_region = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
    if (!m_region)
        return false;
    // The negative offset lets bitmap coordinates address the small buffer. For a lock of x 10 to
    // 30 and y 5 to 15, rows are 80 bytes and the offset is -440, so pixel (10, 5) lands on the
    // buffer's first byte.
    mapRegion(m_region, -(int64_t(area.xmin) * 4 + int64_t(area.ymin) * rowBytes), int32_t(rowBytes));
    return true;
}

void GLTextureBitmap::flushBits(bool discard)
{
    // No buffer means nothing was mapped, as for bitmaps whose pixels are the renderer's.
    if (!m_region)
        return;
    const host::GlApi* gl = this->gl();
    if (!discard && m_texture != 0 && gl) {
        const coreplayer::SRECT& area = lockRect();
        gl->glBindTexture(GL_TEXTURE_2D, m_texture);
        // Rows in the buffer are packed without gaps at 4 bytes a pixel, so this alignment matches
        // them exactly.
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, area.xmin, area.ymin, area.xmax - area.xmin, area.ymax - area.ymin,
                            m_textureFormat, GL_UNSIGNED_BYTE, m_region);
    }
    freeRegion();
    // The surface must not keep pointing into the buffer just freed.
    setPixels(nullptr, 0);
}

void GLTextureBitmap::freeRegion()
{
    std::free(m_region);
    m_region = nullptr;
}

bool GLTextureBitmap::bind(int32_t unit, int32_t filterMode)
{
    const host::GlApi* gl = this->gl();
    if (m_texture == 0 || !gl)
        return false;
    gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    const GLenum wanted = filterMode == kLinearFilterMode ? GL_LINEAR : GL_NEAREST;
    // Filters belong to the texture object, not the unit, so the remembered value spares repeated
    // calls. makeTexture applies the same value to a new texture, which keeps the two in step.
    if (wanted != m_filter) {
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(wanted));
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(wanted));
        m_filter = wanted;
    }
    return true;
}

void GLTextureBitmap::unbind(int32_t unit)
{
    if (const host::GlApi* gl = this->gl()) {
        gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
}

bool GLTextureBitmap::bindTexture(coreplayer::IGPURenderInterface*, int32_t unit, int32_t, int32_t filterMode)
{
    return bind(unit, filterMode);
}

void GLTextureBitmap::releaseTexture(coreplayer::IGPURenderInterface* renderer, bool)
{
    if (!renderer)
        releaseGLTexture();
}

uint32_t GLTextureBitmap::textureFlags(coreplayer::IGPURenderInterface*) const
{
    // A 64 by 32 bitmap fills its texture exactly; a 100 by 100 one sits in 128 by 128 and reports
    // the larger texture.
    if (width() == m_textureWidth && height() == m_textureHeight)
        return kTextureTransparent;
    return kTextureTransparent | kTextureLargerThanContent;
}

} // namespace vyr
