/*
 * Gives each test a fresh context and display, and a way to see what GL really stored. SetUp skips
 * the test where no context can be made, so a derived fixture must check for that before using
 * display. Reading a texture back changes GL's bindings directly, and the display is told so
 * afterwards.
 */
#pragma once

// The texture surfaces' tests on Mesa's OpenGL ES 2, over the display
// context of GLSurfaceDoubles.h. Textures are read back through a
// framebuffer of their own.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "player/render/surface/SurfaceLock.h"
#include "tests/platform/ios/GLSurfaceDoubles.h"

namespace vyr::surfacetest {

class GLSurfaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::GraphicsError error;
        eagl = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (!eagl)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context: " << error.call << " " << error.text();
        auto made = std::make_unique<SurfacePlatform>(eagl);
        // Taken before the move, after which made is empty.
        platform = made.get();
        display = std::make_unique<SurfaceDisplayContext>(host, std::move(made));
        ASSERT_TRUE(platform->makeCurrent());
    }
    void TearDown() override
    {
        // The display goes while the context is still current, since deleting GL objects needs
        // one.
        display.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }

    const host::GlApi& gl() const { return eagl->gl(); }

    // The texture's pixels, rows from GL's first (y 0) on, as stored words.
    std::vector<uint32_t> readTexture(uint32_t texture, int32_t width, int32_t height) const
    {
        const host::GlApi& gl = this->gl();
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint32_t> words(size_t(width) * size_t(height));
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, words.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        // The bindings above went past the display's record of GL's state; without this, later
        // drawing could skip a bind it still needs.
        display->invalidateGLState();
        return words;
    }

    std::shared_ptr<host::EaglContext> eagl;
    SurfaceHost host;
    // Owned by display and valid only as long as it.
    SurfacePlatform* platform = nullptr;
    std::unique_ptr<SurfaceDisplayContext> display;
};

} // namespace vyr::surfacetest
