/*
 * Puts a context's renderbuffer on screen through a second context that shares its objects.
 * EaglWindowSurface::create picks a configuration that fits the window's visual and sample count
 * and makes the surface, which the layer then keeps. Each present makes the presenter's context
 * current on that surface and draws by API version: version 1 copies the renderbuffer into a
 * texture and draws that, later versions hand it to the blitter. Either way the swap comes last,
 * after the drawing has reported no error.
 */
#include "host/eagl/EaglWindowPresenter.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "host/eagl/EaglContext.h"
#include "host/eagl/EaglLayer.h"

namespace host {

namespace {

// Gives 0 when X cannot report the window's attributes. The visual is what ties an EGL
// configuration to the window.
VisualID visualOf(const NativeWindow& window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(static_cast<Display*>(window.display), window.window, &attributes))
        return 0;
    return XVisualIDFromVisual(attributes.visual);
}

// A window configuration with the sample count, of the window's own visual
// where the display offers one: X refuses surfaces of another depth.
EGLConfig windowConfig(EGLDisplay display, const NativeWindow& window, int32_t samples, GraphicsError* error)
{
    // EGL takes the colour sizes and sample counts as minimums, so asking for 0 samples can also
    // bring multisampled configurations, and asking for 4 can bring ones with 8. The loop below
    // sorts those out.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE,
                                 8, EGL_SAMPLE_BUFFERS, samples > 0 ? 1 : 0, EGL_SAMPLES, samples, EGL_NONE};
    EGLint count = 0;
    // With no array given, this call only counts the matches; the second one fills the vector made
    // to that size.
    if (!eglChooseConfig(display, attributes, nullptr, 0, &count)) {
        eglFailure("eglChooseConfig", error);
        return nullptr;
    }
    std::vector<EGLConfig> configs(size_t(count > 0 ? count : 0));
    if (count == 0 || !eglChooseConfig(display, attributes, configs.data(), count, &count)) {
        *error = GraphicsError{"eglChooseConfig: no window configuration of that sample count", 0};
        return nullptr;
    }
    const VisualID visual = visualOf(window);
    for (EGLConfig config : configs) {
        EGLint id = 0;
        EGLint sampled = 0;
        // Both values must match exactly. The sample count matters later too: the blitter chooses
        // between blit and texture by the layer's count, which has to be the surface's real one.
        if (eglGetConfigAttrib(display, config, EGL_NATIVE_VISUAL_ID, &id) &&
            eglGetConfigAttrib(display, config, EGL_SAMPLES, &sampled) && VisualID(id) == visual && sampled == samples)
            return config;
    }
    *error = GraphicsError{"eglChooseConfig: no configuration of the window's visual and sample count", 0};
    return nullptr;
}

} // namespace

std::unique_ptr<EaglWindowSurface> EaglWindowSurface::create(void* display, const NativeWindow& window,
                                                             int32_t samples, GraphicsError* error)
{
    EGLConfig config = windowConfig(display, window, samples, error);
    if (!config)
        return nullptr;
    EGLSurface surface =
        eglCreateWindowSurface(display, config, static_cast<EGLNativeWindowType>(window.window), nullptr);
    // No surface object exists yet at this point, so the failure leaves nothing to destroy.
    if (surface == EGL_NO_SURFACE) {
        eglFailure("eglCreateWindowSurface", error);
        return nullptr;
    }
    return std::unique_ptr<EaglWindowSurface>(new EaglWindowSurface(display, surface));
}

EaglWindowSurface::~EaglWindowSurface()
{
    // EGL puts off the real destruction while the surface is still current in some thread.
    eglDestroySurface(m_display, m_surface);
}

std::unique_ptr<EaglWindowPresenter> EaglWindowPresenter::create(void* display, void* shareContext, int32_t api,
                                                                 const GlApi& gl, GraphicsError* error)
{
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, api, EGL_NONE};
    // Made without a configuration, so that one context can be current on window surfaces of
    // different configurations, such as layers with different sample counts. Sharing makes the
    // renderbuffer's name valid here, while bindings and other state stay separate.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, shareContext, attributes);
    if (context == EGL_NO_CONTEXT) {
        eglFailure("eglCreateContext", error);
        return nullptr;
    }
    return std::unique_ptr<EaglWindowPresenter>(new EaglWindowPresenter(display, context, api, gl));
}

EaglWindowPresenter::EaglWindowPresenter(void* display, void* context, int32_t api, const GlApi& gl)
    : m_display(display)
    , m_context(context)
    , m_api(api)
    , m_gl(gl)
    , m_blitter(gl)
{
}

EaglWindowPresenter::~EaglWindowPresenter()
{
    // The framebuffer and texture go with the context.
    eglDestroyContext(m_display, m_context);
}

bool EaglWindowPresenter::present(GLuint renderbuffer, int32_t width, int32_t height, bool opaqueFormat,
                                  EaglLayer& layer, GraphicsError* error)
{
    // The layer must hold a window surface by now; it is made before this call, not here.
    EaglWindowSurface* surface = layer.windowSurface();
    // From here on the presenter's context stays current on failure as well as on success.
    if (!eglMakeCurrent(m_display, surface->surface(), surface->surface(), m_context))
        return eglFailure("eglMakeCurrent", error);
    // A failed copy skips the drawing and the swap, so the window keeps what it showed.
    if (m_api == 1)
        return copyToTexture(renderbuffer, width, height, opaqueFormat, error) &&
               drawTexture(surface->surface(), width, height, error);
    EGLint surfaceWidth = 0;
    EGLint surfaceHeight = 0;
    // Asked for at each present, since the window can change size between frames and the frame's
    // place is counted from the window's top.
    if (!eglQuerySurface(m_display, surface->surface(), EGL_WIDTH, &surfaceWidth) ||
        !eglQuerySurface(m_display, surface->surface(), EGL_HEIGHT, &surfaceHeight))
        return eglFailure("eglQuerySurface", error);
    if (!m_blitter.draw({renderbuffer, width, height, opaqueFormat}, {surfaceWidth, surfaceHeight, layer.windowSamples()},
                        error))
        return false;
    if (!eglSwapBuffers(m_display, surface->surface()))
        return eglFailure("eglSwapBuffers", error);
    return true;
}

bool EaglWindowPresenter::copyToTexture(GLuint renderbuffer, int32_t width, int32_t height, bool opaqueFormat,
                                        GraphicsError* error)
{
    // Both names are made together, so the framebuffer's name stands for the texture's as well.
    if (m_framebuffer == 0) {
        m_gl.glGenFramebuffersOES(1, &m_framebuffer);
        m_gl.glGenTextures(1, &m_texture);
    }
    m_gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
    // Framebuffer objects are not shared between contexts but renderbuffers are, so the presenter
    // attaches the renderbuffer to a framebuffer of its own.
    m_gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
    const GLenum status = m_gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        *error = GraphicsError{"glCheckFramebufferStatusOES", status};
        return false;
    }
    m_gl.glBindTexture(GL_TEXTURE_2D, m_texture);
    // A copy may drop colour components but not add them: a frame without alpha has to be copied
    // as GL_RGB.
    m_gl.glCopyTexImage2D(GL_TEXTURE_2D, 0, opaqueFormat ? GL_RGB : GL_RGBA, 0, 0, width, height, 0);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Binds the window surface again, so that drawTexture draws there and not into the
    // renderbuffer.
    m_gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    return checkGl(m_gl, "glCopyTexImage2D", error);
}

bool EaglWindowPresenter::drawTexture(void* surface, int32_t width, int32_t height, GraphicsError* error)
{
    EGLint surfaceWidth = 0;
    EGLint surfaceHeight = 0;
    if (!eglQuerySurface(m_display, surface, EGL_WIDTH, &surfaceWidth) ||
        !eglQuerySurface(m_display, surface, EGL_HEIGHT, &surfaceHeight))
        return eglFailure("eglQuerySurface", error);
    // A layer of another size than its window (the window was resized, or
    // the stage is smaller) shows pixel for pixel from the top left corner.
    m_gl.glViewport(0, 0, surfaceWidth, surfaceHeight);
    m_gl.glClearColor(0, 0, 0, 1);
    m_gl.glClear(GL_COLOR_BUFFER_BIT);
    // Moves the frame to the window's top, as GL counts rows from the bottom: a frame 480 high in
    // a window 600 high starts at row 120. A frame higher than the window gets a negative start
    // and loses its lowest rows.
    m_gl.glViewport(0, surfaceHeight - height, width, height);
    // Rows run bottom-up in the renderbuffer, the texture and the window alike.
    static const GLfloat kVertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Pairs with the vertices in order, (-1, -1) with (0, 0) up to (1, 1) with (1, 1), so nothing
    // is flipped.
    static const GLfloat kTexCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Replacing takes the texture's colour as it is, without the current vertex colour.
    m_gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    m_gl.glEnable(GL_TEXTURE_2D);
    m_gl.glEnableClientState(GL_VERTEX_ARRAY);
    m_gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The corners are already in clip space: this context's matrices keep their initial identity.
    m_gl.glVertexPointer(2, GL_FLOAT, 0, kVertices);
    m_gl.glTexCoordPointer(2, GL_FLOAT, 0, kTexCoords);
    m_gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (!checkGl(m_gl, "glDrawArrays", error))
        return false;
    if (!eglSwapBuffers(m_display, surface))
        return eglFailure("eglSwapBuffers", error);
    return true;
}

} // namespace host
