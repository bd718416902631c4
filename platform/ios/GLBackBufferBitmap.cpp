/*
 * Gives a texture bitmap a block of CPU memory to be painted in, and copies what was painted into
 * the texture. createGLTexture allocates the block, mapBits points the base class's pixel mapping
 * at it for the locked rectangle, and flushBits uploads that rectangle unless the changes are
 * discarded. The block holds just the rows of the current lock, not a lasting image of the whole
 * surface. Destruction, release and repeated creation all free it through freeBackBuffer.
 */
#include "platform/ios/GLBackBufferBitmap.h"

#include <climits>
#include <cstdlib>

#include "platform/ios/GLDisplayContext.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/TelemetrySpan.h"

namespace vyr {

namespace {

constexpr const char* kLockSpan = ".rend.gl.lock";
constexpr const char* kUnlockSpan = ".rend.gl.unlock";

} // namespace

GLBackBufferBitmap::GLBackBufferBitmap(TVgc::SpinLock& lock, GLDisplayContext& context, int32_t width,
                                       int32_t height, uint32_t flags)
    : GLTextureBitmap(lock, context, width, height, flags)
{
}

GLBackBufferBitmap::~GLBackBufferBitmap()
{
    // The base destructor can no longer reach this class's overrides, so the memory has to go
    // here.
    freeBackBuffer();
}

int64_t GLBackBufferBitmap::byteSize() const
{
    if (m_backBuffer)
        return int64_t(width()) * 4 * height();
    return GLTextureBitmap::byteSize();
}

bool GLBackBufferBitmap::createGLTexture()
{
    if (!GLTextureBitmap::createGLTexture())
        return false;
    // An empty bitmap succeeds without a buffer; malloc of zero bytes may return null, which would
    // read as a failure below.
    if (pixelsAddress() || width() == 0 || height() == 0)
        return true;
    freeBackBuffer();
    // In 64 bits, so that the limit sees the true size.
    const int64_t bytes = int64_t(width()) * height() * 4;
    // A square of 23170 pixels (2147395600 bytes) still fits; one of 23171 does not.
    if (bytes > INT32_MAX)
        TVgc::GCHeap::failTooLarge();
    m_backBuffer = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
    setPixels(nullptr, 0);
    return m_backBuffer != nullptr;
}

void GLBackBufferBitmap::releaseGLTexture()
{
    freeBackBuffer();
    GLTextureBitmap::releaseGLTexture();
}

void GLBackBufferBitmap::freeBackBuffer()
{
    if (!m_backBuffer)
        return;
    // A mapping left by a discarding unlock points into the buffer.
    if (pixelsAddress() == m_backBuffer)
        setPixels(nullptr, 0);
    // The mapping and the lent pointer are withdrawn before the free, so neither is left pointing
    // at freed memory.
    dropBorrowedPixels();
    std::free(m_backBuffer);
    m_backBuffer = nullptr;
}

bool GLBackBufferBitmap::mapBits()
{
    TVgc::TelemetrySpan span(kLockSpan, displayContext().displayHost().playerTelemetry());
    if (m_backBuffer) {
        // The rows of the locked rectangle lie packed from the buffer's start.
        const coreplayer::SRECT& area = lockRect();
        const int64_t rowBytes = (int64_t(area.xmax) - area.xmin) * 4;
        // The negative offset lets callers keep using bitmap coordinates. For a lock from (10, 5)
        // to x 30 a row is 80 bytes and the offset is -440, so pixel (10, 5), at 5 * 80 + 10 * 4,
        // falls on the buffer's first byte.
        mapRegion(m_backBuffer, -(int64_t(area.xmin) * 4 + int64_t(area.ymin) * rowBytes), int32_t(rowBytes));
        if (flags() & coreplayer::kSurfaceBorrowedPixels)
            setBorrowedPixels(m_backBuffer);
    }
    return pixelsAddress() != nullptr;
}

void GLBackBufferBitmap::flushBits(bool discard)
{
    TVgc::TelemetrySpan span(kUnlockSpan, displayContext().displayHost().playerTelemetry());
    const host::GlApi* gl = this->gl();
    // When this is skipped the texture keeps its earlier content; the lent pixels are taken back
    // either way.
    if (texture() != 0 && !discard && gl && displayContext().makeCurrent())
        uploadLockedRows(*gl);
    if (flags() & coreplayer::kSurfaceBorrowedPixels)
        dropBorrowedPixels();
}

void GLBackBufferBitmap::uploadLockedRows(const host::GlApi& gl)
{
    const coreplayer::SRECT& area = lockRect();
    gl.glBindTexture(GL_TEXTURE_2D, texture());
    if (m_backBuffer) {
        // The packed rows match the rectangle's width exactly, so the upload can read straight
        // from the buffer's start.
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, area.xmin, area.ymin, area.xmax - area.xmin, area.ymax - area.ymin,
                           textureFormat(), GL_UNSIGNED_BYTE, m_backBuffer);
        setPixels(nullptr, 0);
    } else if (uint8_t* rows = mappedAddress(0, area.ymin)) {
        // Without a back buffer the mapped rows are taken as width() pixels long, so whole rows go
        // up from column 0 even when the lock was narrower.
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, area.ymin, width(), area.ymax - area.ymin, textureFormat(),
                           GL_UNSIGNED_BYTE, rows);
    }
}

} // namespace vyr
