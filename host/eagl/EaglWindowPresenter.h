#pragma once

#include <cstdint>
#include <memory>

#include "host/eagl/EaglWindowBlitter.h"
#include "host/eagl/GlApi.h"
#include "host/eagl/GraphicsError.h"
#include "host/view/HeadlessView.h"

namespace host {

class EaglLayer;

// A layer's surface in its window: an EGL window surface whose
// configuration has the layer's sample count.
class EaglWindowSurface {
public:
    // Null, with the failing call in error, when the display has no such
    // configuration for the window or refuses the surface.
    static std::unique_ptr<EaglWindowSurface> create(void* display, const NativeWindow& window, int32_t samples,
                                                     GraphicsError* error);
    ~EaglWindowSurface();
    EaglWindowSurface(const EaglWindowSurface&) = delete;
    EaglWindowSurface& operator=(const EaglWindowSurface&) = delete;

    void* surface() const { return m_surface; }

private:
    EaglWindowSurface(void* display, void* surface) : m_display(display), m_surface(surface) {}

    void* m_display;
    void* m_surface;
};

// Shows a context's renderbuffers in windows without reading them back: a
// context of its own in the context's share group, so that drawing a
// renderbuffer into a window leaves the drawing context's state alone. The
// renderbuffer is shown pixel for pixel from the window's top left corner on
// black and the surface is swapped: OpenGL ES 1.1, which has no blit, copies
// it into a texture that covers that part of the window; OpenGL ES 2 and 3
// blit it (EaglWindowBlitter).
class EaglWindowPresenter {
public:
    // Null, with the failing call in error, when the display makes no
    // context sharing with the given one.
    static std::unique_ptr<EaglWindowPresenter> create(void* display, void* shareContext, int32_t api,
                                                       const GlApi& gl, GraphicsError* error);
    ~EaglWindowPresenter();
    EaglWindowPresenter(const EaglWindowPresenter&) = delete;
    EaglWindowPresenter& operator=(const EaglWindowPresenter&) = delete;

    // Draws the renderbuffer, finished by its context, into the layer's
    // window and swaps. Leaves its own context current: the caller makes
    // its own current again.
    bool present(GLuint renderbuffer, int32_t width, int32_t height, bool opaqueFormat, EaglLayer& layer,
                 GraphicsError* error);

private:
    EaglWindowPresenter(void* display, void* context, int32_t api, const GlApi& gl);
    bool copyToTexture(GLuint renderbuffer, int32_t width, int32_t height, bool opaqueFormat, GraphicsError* error);
    bool drawTexture(void* surface, int32_t width, int32_t height, GraphicsError* error);

    void* m_display;
    void* m_context;
    int32_t m_api;
    const GlApi& m_gl;
    // OpenGL ES 2 and 3 draw through it.
    EaglWindowBlitter m_blitter;
    GLuint m_framebuffer = 0;
    GLuint m_texture = 0;
};

} // namespace host
