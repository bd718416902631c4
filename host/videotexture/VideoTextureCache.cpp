/*
 * Turns locked BGRA frames into GL textures, copying the pixels to RGBA on the way, and records
 * the names it made, oldest first. That order is what flush relies on: it deletes everything but
 * the last name, the one made for the newest frame.
 */
#include "host/videotexture/VideoTextureCache.h"

#include "host/eagl/EaglContext.h"
#include "host/videotexture/PixelBuffer.h"

namespace host {

int32_t VideoTextureCache::create(EaglContext* context, std::unique_ptr<VideoTextureCache>* cache)
{
    if (!context)
        return kInvalidArgument;
    cache->reset(new VideoTextureCache(*context));
    return kSuccess;
}

VideoTextureCache::~VideoTextureCache() { flush(); }

int32_t VideoTextureCache::createTextureFromImage(const PixelBuffer& frame, GLenum target, GLint internalFormat,
                                                  int32_t width, int32_t height, GLenum format, GLenum type,
                                                  size_t plane, GLuint* name)
{
    // The base address is null unless the caller has locked the frame, so the lock must be held
    // across this call.
    const uint8_t* bytes = frame.baseAddress();
    if (!bytes || plane != 0 || width != frame.width() || height != frame.height() || width <= 0 || height <= 0)
        return kInvalidPixelBuffer;
    if (target != GL_TEXTURE_2D || internalFormat != GL_RGBA || format != GL_BGRA_EXT || type != GL_UNSIGNED_BYTE)
        return kInvalidArgument;
    // Mesa's ES contexts take RGBA bytes: the frame is reordered on its way.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    // Blue and red change places; green and alpha stay. Bytes 10, 20, 30, 255 become 30, 20, 10,
    // 255.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = bytes[i + 2];
        rgba[i + 1] = bytes[i + 1];
        rgba[i + 2] = bytes[i];
        rgba[i + 3] = bytes[i + 3];
    }
    const GlApi& gl = m_context.gl();
    GLuint made = 0;
    gl.glGenTextures(1, &made);
    if (made == 0)
        return kAllocationFailed;
    gl.glBindTexture(GL_TEXTURE_2D, made);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    if (gl.glGetError() != GL_NO_ERROR) {
        gl.glDeleteTextures(1, &made);
        return kAllocationFailed;
    }
    // A name the caller deleted may come back for this frame.
    std::erase(m_made, made);
    // With 5 and 6 recorded and 5 handed out again, the list becomes 6, 5. A stale first 5 would
    // make flush delete the newest frame's texture.
    m_made.push_back(made);
    *name = made;
    return kSuccess;
}

void VideoTextureCache::flush()
{
    // With fewer than two names there is nothing older than the newest, and the end() - 1 below
    // needs a name to keep.
    if (m_made.size() < 2)
        return;
    const GlApi& gl = m_context.gl();
    for (size_t i = 0; i + 1 < m_made.size(); ++i) {
        // The caller may have deleted this texture already, so the name is checked before it is
        // deleted.
        if (gl.glIsTexture(m_made[i]))
            gl.glDeleteTextures(1, &m_made[i]);
    }
    m_made.erase(m_made.begin(), m_made.end() - 1);
}

} // namespace host
