// The producer's two frame buffers and their blended draw.

#include "platform/ios/FrameTextureQueue.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "platform/ios/BlitProgramSet.h"
#include "platform/ios/VideoTexturePlanes.h"

namespace vyr {

using coreplayer::SRECT;

// Only the wanted size changes here. Each buffer takes it on when it is next handed out for
// writing, so the submitted one can still be drawn at its old size.
void FrameTextureQueue::setSize(int32_t width, int32_t height)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    m_width = width;
    m_height = height;
}

// The mutex is let go before the producer writes. What keeps the writing apart from draw is that
// draw reads only the other buffer, so the pixels must be finished before submit. The pointer
// holds until clear, or until a later call has to grow the same buffer.
bool FrameTextureQueue::getWriteBuffer(const SRECT& region, uint8_t** pixels, int64_t* rowBytes)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    if (m_width <= 0 || m_height <= 0)
        return false;
    // A region outside the buffer would have the producer write past it.
    if (region.isEmpty() || region.xmin < 0 || region.ymin < 0 || region.xmin > region.xmax ||
        region.ymin > region.ymax || region.xmax > m_width || region.ymax > m_height)
        return false;
    Buffer& buffer = m_buffers[1 - m_drawIndex];
    // Counted in 64 bits: 32768 by 32768 comes to 4294967296 bytes, which would wrap to 0 in 32
    // bits but here exceeds the limit and is refused.
    const int64_t bytes = int64_t(m_width) * 4 * m_height;
    if (bytes > kLargestBuffer)
        return false;
    // A block only grows: after 1920 by 1080 (8294400 bytes), a change to 1280 by 720 keeps the
    // same memory.
    if (buffer.allocated < bytes) {
        buffer.block.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
        buffer.allocated = buffer.block ? bytes : 0;
        if (!buffer.block) {
            // With no size, draw skips this buffer, and the next successful call finds the size
            // changed and sets it up afresh.
            buffer.width = buffer.height = 0;
            return false;
        }
    }
    if (buffer.width != m_width || buffer.height != m_height) {
        // Rows are packed: at width 100 a row has 400 bytes, so a region at (10, 2) starts at byte
        // 840.
        buffer.rowBytes = int64_t(m_width) * 4;
        buffer.width = m_width;
        buffer.height = m_height;
        buffer.needsCreate = true;
    }
    *pixels = buffer.block.get() + region.ymin * buffer.rowBytes + int64_t(region.xmin) * 4;
    *rowBytes = buffer.rowBytes;
    return true;
}

void FrameTextureQueue::submit(const SRECT* textureRects, const SRECT* screenRects, int32_t count)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    // No more pairs than there is room for.
    m_count = std::clamp(count, 0, kMostRects);
    // A count of zero or less copies nothing and draw then shows nothing, though the buffers still
    // change places.
    std::copy(textureRects, textureRects + m_count, m_textureRects);
    std::copy(screenRects, screenRects + m_count, m_screenRects);
    // The flip comes before the mark so that the mark lands on the buffer just written: with index
    // 0 the producer filled buffer 1, which is now drawn and uploaded, and buffer 0 is the next to
    // write.
    m_drawIndex = 1 - m_drawIndex;
    m_buffers[m_drawIndex].needsUpload = true;
}

void FrameTextureQueue::clear()
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    // The texture names stay, as there is no GL at hand here; readyTexture or deleteTextures
    // deletes them later.
    for (Buffer& buffer : m_buffers) {
        buffer.block.reset();
        buffer.allocated = 0;
        buffer.width = buffer.height = 0;
        buffer.rowBytes = 0;
        buffer.needsCreate = true;
        buffer.needsUpload = true;
    }
    m_count = 0;
    m_drawIndex = 0;
}

// Runs under the mutex that draw holds, and leaves the buffer's texture bound for the quads.
void FrameTextureQueue::readyTexture(const host::GlApi& gl, Buffer& buffer)
{
    if (buffer.needsCreate) {
        if (buffer.texture != 0)
            gl.glDeleteTextures(1, &buffer.texture);
        buffer.texture = VideoTexturePlanes::makeClampedTexture(gl, GL_LINEAR);
        // Relies on makeClampedTexture leaving the new texture bound. The pixels go up with the
        // creation, so a pending upload is settled too.
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer.width, buffer.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        buffer.block.get());
        buffer.needsCreate = false;
        buffer.needsUpload = false;
        return;
    }
    gl.glBindTexture(GL_TEXTURE_2D, buffer.texture);
    if (buffer.needsUpload) {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, buffer.width, buffer.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        buffer.block.get());
        buffer.needsUpload = false;
    }
}

void FrameTextureQueue::draw(const host::GlApi& gl, const coreplayer::SPOINT& origin, BlitProgramSet& programs,
                             const float projection[4])
{
    // Held through the upload, so that clear cannot free the block nor submit switch buffers while
    // GL reads it.
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    Buffer& buffer = m_buffers[m_drawIndex];
    if (m_count <= 0 || !buffer.block || buffer.width <= 0 || buffer.height <= 0)
        return;
    gl.glActiveTexture(GL_TEXTURE0);
    readyTexture(gl, buffer);
    const float width = float(buffer.width);
    const float height = float(buffer.height);
    for (int32_t i = 0; i < m_count; ++i) {
        const SRECT& t = m_textureRects[i];
        const SRECT& s = m_screenRects[i];
        const float left = float(s.xmin + origin.x);
        const float right = float(s.xmax + origin.x);
        const float top = float(s.ymin + origin.y);
        const float bottom = float(s.ymax + origin.y);
        // Texture coordinates are fractions of the buffer's size: columns 50 to 150 of 200 give
        // 0.25 to 0.75.
        const float u0 = float(t.xmin) / width;
        const float u1 = float(t.xmax) / width;
        const float v0 = float(t.ymin) / height;
        const float v1 = float(t.ymax) / height;
        const float quad[16] = {left, top, u0, v0, right, top, u1, v0, left, bottom, u0, v1, right, bottom, u1, v1};
        // The pixels are stored B, G, R, A and premultiplied.
        programs.drawQuad(gl, projection, quad, nullptr, BlitProgramSet::kBlend, BlitProgramSet::kCopySwapRedBlue, 0);
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

// The names died with their context, so they are dropped without a GL call. The pixels and
// rectangles remain, and the next draw can refill new textures without the producer.
void FrameTextureQueue::forgetTextures()
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    for (Buffer& buffer : m_buffers) {
        buffer.texture = 0;
        buffer.needsCreate = true;
    }
}

void FrameTextureQueue::deleteTextures(const host::GlApi& gl)
{
    const std::lock_guard<TVgc::TMutex> held(m_mutex);
    for (Buffer& buffer : m_buffers) {
        if (buffer.texture != 0)
            gl.glDeleteTextures(1, &buffer.texture);
        buffer.texture = 0;
        buffer.needsCreate = true;
    }
}

} // namespace vyr
