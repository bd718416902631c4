#pragma once

#include <cstdint>

#include "host/eagl/GlApi.h"
#include "host/eagl/GraphicsError.h"

namespace host {

// The OpenGL ES 2 and 3 side of showing a renderbuffer in a window, run in
// the presenter's context with the window surface current: a blit from a
// framebuffer holding the renderbuffer, pixel for pixel from the window's
// top left corner on black. A multisampled window refuses a blit into it,
// so there the renderbuffer is copied into a texture that a small shader
// draws.
class EaglWindowBlitter {
public:
    explicit EaglWindowBlitter(const GlApi& gl) : m_gl(gl) {}
    EaglWindowBlitter(const EaglWindowBlitter&) = delete;
    EaglWindowBlitter& operator=(const EaglWindowBlitter&) = delete;

    struct Frame {
        uint32_t renderbuffer;
        int32_t width;
        int32_t height;
        bool opaqueFormat;
    };
    struct Target {
        int32_t width;
        int32_t height;
        int32_t samples;
    };

    bool draw(const Frame& frame, const Target& target, GraphicsError* error);

private:
    bool bindFrame(const Frame& frame, GraphicsError* error);
    void clearTarget(const Target& target);
    bool blit(const Frame& frame, const Target& target, GraphicsError* error);
    bool drawThroughTexture(const Frame& frame, const Target& target, GraphicsError* error);
    bool makeProgram(GraphicsError* error);

    const GlApi& m_gl;
    // Names of the presenter's context, which deletes them with itself.
    uint32_t m_framebuffer = 0;
    uint32_t m_texture = 0;
    uint32_t m_program = 0;
};

} // namespace host
