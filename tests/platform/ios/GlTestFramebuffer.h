#pragma once

// A framebuffer of the current OpenGL ES 2 context for tests to draw into and
// read back: an RGBA texture, with depth and stencil when asked. It is bound
// when made and deleted with its GL objects when it goes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/eagl/GlApi.h"

namespace vyr {

class GlTestFramebuffer {
public:
    GlTestFramebuffer(const host::GlApi& gl, int32_t width, int32_t height, bool depthStencil = false)
        : m_gl(gl), m_width(width), m_height(height)
    {
        gl.glGenTextures(1, &m_texture);
        gl.glBindTexture(GL_TEXTURE_2D, m_texture);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        gl.glGenFramebuffers(1, &m_framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        if (depthStencil) {
            gl.glGenRenderbuffers(1, &m_depthStencil);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
        }
        EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        gl.glViewport(0, 0, width, height);
    }
    ~GlTestFramebuffer()
    {
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_gl.glDeleteFramebuffers(1, &m_framebuffer);
        m_gl.glDeleteTextures(1, &m_texture);
        if (m_depthStencil)
            m_gl.glDeleteRenderbuffers(1, &m_depthStencil);
    }
    GlTestFramebuffer(const GlTestFramebuffer&) = delete;
    GlTestFramebuffer& operator=(const GlTestFramebuffer&) = delete;

    GLuint framebuffer() const { return m_framebuffer; }

    // The pixel in GL's rows (0 at the bottom) as 0xRRGGBBAA.
    uint32_t pixel(int32_t x, int32_t y) const
    {
        uint8_t rgba[4] = {};
        m_gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }
    // Every pixel, the top row first, as 0xRRGGBBAA.
    std::vector<uint32_t> topDownPixels() const
    {
        std::vector<uint32_t> pixels;
        for (int32_t y = m_height - 1; y >= 0; --y) {
            for (int32_t x = 0; x < m_width; ++x)
                pixels.push_back(pixel(x, y));
        }
        return pixels;
    }

private:
    const host::GlApi& m_gl;
    int32_t m_width;
    int32_t m_height;
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
    GLuint m_depthStencil = 0;
};

// A texture of RGBA texels (0xRRGGBBAA, rows from the first uploaded),
// sampled texel for texel.
inline GLuint makeTestTexture(const host::GlApi& gl, int32_t width, int32_t height,
                              const std::vector<uint32_t>& texels)
{
    std::vector<uint8_t> bytes;
    for (uint32_t texel : texels) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(texel >> shift));
    }
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return texture;
}

} // namespace vyr
