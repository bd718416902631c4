#pragma once

// A texture's pixels as R, G, B, A bytes, GL's first row first, read through
// a framebuffer of the test's own.

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "host/eagl/GlApi.h"

namespace coreplayer {

inline std::vector<uint8_t> readTexturePixels(const host::GlApi& gl, uint32_t texture, int32_t width, int32_t height)
{
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    return bytes;
}

} // namespace coreplayer
