#pragma once

// The cache that maps a movie player's frames into GL textures of a
// context: each frame gets a texture of its own, whose name the caller
// keeps while it shows the frame; a flush deletes the textures of earlier
// frames the caller has not deleted itself, keeping the newest. Results
// are status codes: 0 for success.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/eagl/GlApi.h"

namespace host {

class EaglContext;
class PixelBuffer;

class VideoTextureCache {
public:
    static constexpr int32_t kSuccess = 0;
    static constexpr int32_t kInvalidArgument = -6661;
    static constexpr int32_t kInvalidPixelBuffer = -6680;
    static constexpr int32_t kAllocationFailed = -6662;

    // kInvalidArgument and no cache without a context.
    static int32_t create(EaglContext* context, std::unique_ptr<VideoTextureCache>* cache);
    ~VideoTextureCache();
    VideoTextureCache(const VideoTextureCache&) = delete;
    VideoTextureCache& operator=(const VideoTextureCache&) = delete;

    // The frame's plane as a texture of the target, in the formats given
    // (GL_RGBA from GL_BGRA_EXT bytes of GL_UNSIGNED_BYTE); its name in
    // name. kInvalidPixelBuffer for a frame not locked or of another size.
    int32_t createTextureFromImage(const PixelBuffer& frame, GLenum target, GLint internalFormat, int32_t width,
                                   int32_t height, GLenum format, GLenum type, size_t plane, GLuint* name);
    void flush();

private:
    explicit VideoTextureCache(EaglContext& context) : m_context(context) {}

    EaglContext& m_context;
    std::vector<GLuint> m_made;
};

} // namespace host
