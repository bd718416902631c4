/*
 * Creates OpenGL ES contexts over EGL, tracks which one is current on each thread, and shows
 * finished renderbuffers in layers. renderbufferStorage ties the bound renderbuffer to a layer,
 * and presentRenderbuffer later finds that tie by the binding. A frame then goes straight to the
 * layer's window if the context can draw there; otherwise it is read back, turned upright and
 * handed to the layer as pixels. The GL calls act on the thread's current context, so a context
 * must be current before its storage and present methods are used.
 */
#include "host/eagl/EaglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/alert/AlertSink.h"

namespace host {

namespace {

// Mirrors what EGL has current on this thread. setCurrent skips EGL when it matches, so the two
// must not drift apart.
thread_local EaglContext* t_current = nullptr;

// The outcome of opening a display. On failure display is EGL_NO_DISPLAY and error says why, and
// create() repeats that error for later callers.
struct ProcessDisplay {
    void* native = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfaceless = false;
    bool configless = false;
    GraphicsError error;
};

// Read when a context is created; contexts that exist keep the display they were made on.
std::atomic<void*> g_nativeDisplay{nullptr};

// A display of the X11 connection, else Mesa's surfaceless platform where
// the client library offers it, else the default display.
ProcessDisplay openDisplay(void* native)
{
    ProcessDisplay result;
    result.native = native;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Both this pointer and the extension string are tested below, because eglGetProcAddress may
    // return a non-null pointer for a function the display does not support.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // A connection that cannot be used as an X11 platform yields no display at all; it does not
    // fall through to the surfaceless or default one.
    if (native && getPlatformDisplay && hasExtensionToken(clientExtensions, "EGL_EXT_platform_x11"))
        result.display = getPlatformDisplay(EGL_PLATFORM_X11_EXT, native, nullptr);
    else if (native)
        result.display = EGL_NO_DISPLAY;
    else if (getPlatformDisplay && hasExtensionToken(clientExtensions, "EGL_MESA_platform_surfaceless"))
        result.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    else
        result.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (result.display == EGL_NO_DISPLAY) {
        eglFailure("eglGetDisplay", &result.error);
        return result;
    }
    if (!eglInitialize(result.display, nullptr, nullptr)) {
        eglFailure("eglInitialize", &result.error);
        // Cleared so that callers need only one test for a display that is unusable.
        result.display = EGL_NO_DISPLAY;
        return result;
    }
    const char* extensions = eglQueryString(result.display, EGL_EXTENSIONS);
    // With this extension a context can be current without a surface; without it create() makes a
    // small pbuffer.
    result.surfaceless = hasExtensionToken(extensions, "EGL_KHR_surfaceless_context");
    result.configless = hasExtensionToken(extensions, "EGL_KHR_no_config_context");
    return result;
}

// One display for each X11 connection and one without, kept until the
// process exits.
const ProcessDisplay& processDisplay(void* native)
{
    static std::mutex lock;
    static std::vector<std::unique_ptr<ProcessDisplay>>* displays = new std::vector<std::unique_ptr<ProcessDisplay>>;
    // Held while opening too, so two threads asking for the same connection cannot open it twice.
    std::lock_guard<std::mutex> hold(lock);
    for (const std::unique_ptr<ProcessDisplay>& known : *displays) {
        if (known->native == native)
            return *known;
    }
    // Failures are stored as well and not retried. Each entry is its own allocation, so references
    // returned earlier stay valid when the vector grows.
    displays->push_back(std::make_unique<ProcessDisplay>(openDisplay(native)));
    return *displays->back();
}

// Bit (1 << api) set: contexts of that API are refused.
std::atomic<uint32_t> g_refusedApis{0};

EGLint renderableType(EaglContext::Api api)
{
    switch (api) {
    case EaglContext::Api::kGles1:
        return EGL_OPENGL_ES_BIT;
    case EaglContext::Api::kGles2:
        return EGL_OPENGL_ES2_BIT;
    case EaglContext::Api::kGles3:
        return EGL_OPENGL_ES3_BIT_KHR;
    }
    return EGL_OPENGL_ES_BIT;
}

} // namespace

void EaglContext::refuseApi(Api api, bool refused)
{
    // The enumerators' values are the ES version numbers, as create() passes them to EGL as the
    // client version. Version 2 therefore has the bit 1 << 2 = 4.
    const uint32_t bit = 1u << int(api);
    if (refused)
        g_refusedApis.fetch_or(bit);
    else
        g_refusedApis.fetch_and(~bit);
}

void EaglContext::useDisplay(void* x11Display)
{
    g_nativeDisplay.store(x11Display);
}

// Each step that fails fills error, which must not be null, and destroys what the earlier steps
// made, so a null result leaves no EGL object behind.
std::shared_ptr<EaglContext> EaglContext::create(Api api, GraphicsError* error, const EaglContext* shareGroupOf)
{
    if (g_refusedApis.load() & (1u << int(api))) {
        *error = GraphicsError{"eglCreateContext: the device offers no context of this OpenGL ES version", 0};
        return nullptr;
    }
    const ProcessDisplay& shared = processDisplay(g_nativeDisplay.load());
    if (shared.display == EGL_NO_DISPLAY) {
        *error = shared.error;
        return nullptr;
    }
    // EGL objects belong to one display, so contexts can share only within it. This can fail after
    // useDisplay() has switched connections.
    if (shareGroupOf && shareGroupOf->m_display != shared.display) {
        *error = GraphicsError{"eglCreateContext: the share group belongs to another display", 0};
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        eglFailure("eglBindAPI", error);
        return nullptr;
    }
    // Pbuffer support is asked for because the context may need the 1 by 1 surface made below.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, renderableType(api), EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(shared.display, configAttributes, &config, 1, &count)) {
        eglFailure("eglChooseConfig", error);
        return nullptr;
    }
    // eglChooseConfig succeeds even when nothing matches, so the count needs its own test.
    if (count == 0) {
        *error = GraphicsError{"eglChooseConfig: no configuration renders this OpenGL ES version", 0};
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, EGLint(api), EGL_NONE};
    // A context of no configuration can be current on a window's surface of
    // whatever configuration the window needs.
    EGLContext share = shareGroupOf ? shareGroupOf->m_context : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(shared.display, shared.configless ? EGL_NO_CONFIG_KHR : config, share,
                                          contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        eglFailure("eglCreateContext", error);
        return nullptr;
    }
    // Stays EGL_NO_SURFACE on surfaceless displays, and makeCurrent passes it on as it is.
    EGLSurface surface = EGL_NO_SURFACE;
    if (!shared.surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(shared.display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            eglFailure("eglCreatePbufferSurface", error);
            eglDestroyContext(shared.display, context);
            return nullptr;
        }
    }
    GlApi gl;
    if (!gl.load(int32_t(api), error)) {
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(shared.display, surface);
        eglDestroyContext(shared.display, context);
        return nullptr;
    }
    return std::shared_ptr<EaglContext>(
        new EaglContext(shared.display, shared.native, shared.configless, api, context, surface, gl));
}

// m_gl starts out pointing at this object's own m_loaded table, so the address is tied to the
// object.
EaglContext::EaglContext(void* display, void* native, bool configless, Api api, void* context, void* surface,
                         const GlApi& gl)
    : m_display(display)
    , m_native(native)
    , m_configless(configless)
    , m_api(api)
    , m_context(context)
    , m_surface(surface)
    , m_loaded(gl)
    , m_gl(&m_loaded)
{
}

EaglContext::~EaglContext()
{
    // The context's GL objects go with it.
    if (t_current == this) {
        // Released first, so that t_current does not keep pointing at a destroyed object. A
        // failure here has nobody to report to.
        GraphicsError ignored;
        setCurrent(nullptr, &ignored);
    }
    // The presenter was made from this context, so it goes while the context still exists.
    m_presenter.reset();
    if (m_surface != EGL_NO_SURFACE)
        eglDestroySurface(m_display, m_surface);
    eglDestroyContext(m_display, m_context);
}

bool EaglContext::setCurrent(EaglContext* context, GraphicsError* error)
{
    // Tested before the shortcut below, so a lost context is reported even if it is already
    // current.
    if (context && context->m_lost)
        return context->failLost("eglMakeCurrent", error);
    // Also ends the case of null with nothing current, which is why t_current can be dereferenced
    // further down.
    if (context == t_current)
        return true;
    if (context && !context->makeCurrent(error))
        return false;
    if (!context && !eglMakeCurrent(t_current->m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT))
        return eglFailure("eglMakeCurrent", error);
    // Reached only after EGL agreed; on failure the previous context stays recorded.
    t_current = context;
    return true;
}

// Leaves t_current alone, so presentToWindow can also use it to take the thread back from the
// presenter.
bool EaglContext::makeCurrent(GraphicsError* error)
{
    if (eglMakeCurrent(m_display, m_surface, m_surface, m_context))
        return true;
    eglFailure("eglMakeCurrent", error);
    // Once m_lost is set, setCurrent, renderbufferStorage and presentRenderbuffer fail without
    // calling EGL or GL.
    if (error->code == EGL_CONTEXT_LOST)
        m_lost = true;
    return false;
}

bool EaglContext::failLost(const char* call, GraphicsError* error) const
{
    *error = GraphicsError{call, EGL_CONTEXT_LOST};
    return false;
}

EaglContext* EaglContext::current()
{
    return t_current;
}

bool EaglContext::renderbufferStorage(GLenum target, EaglLayer& layer, GraphicsError* error)
{
    if (m_lost)
        return failLost("renderbufferStorage", error);
    const GlApi& gl = this->gl();
    GLint bound = 0;
    // The bound name becomes the key that presentRenderbuffer searches for; name 0 means there is
    // no object to give storage to.
    gl.glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
    if (bound == 0) {
        *error = GraphicsError{"renderbufferStorage: no renderbuffer is bound", 0};
        return false;
    }
    const GLenum format =
        layer.drawableProperties().colorFormat == EaglLayer::ColorFormat::kRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
    gl.glRenderbufferStorageOES(target, format, layer.width(), layer.height());
    if (!checkGl(gl, "glRenderbufferStorageOES", error))
        return false;
    // The size is fixed here: a layer resized later is presented at the old size until storage is
    // asked for again. The layer is held by plain pointer and must outlive its use here.
    const Drawable drawable{GLuint(bound), &layer, layer.width(), layer.height()};
    // One entry per renderbuffer: a second for the same name would never be reached, as presenting
    // stops at the first match.
    for (Drawable& known : m_drawables) {
        if (known.renderbuffer == drawable.renderbuffer) {
            known = drawable;
            return true;
        }
    }
    m_drawables.push_back(drawable);
    return true;
}

bool EaglContext::presentRenderbuffer(GLenum target, GraphicsError* error)
{
    if (m_lost)
        return failLost("presentRenderbuffer", error);
    GLint bound = 0;
    gl().glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
    for (const Drawable& drawable : m_drawables) {
        if (drawable.renderbuffer == GLuint(bound))
            return drawsInto(*drawable.layer) ? presentToWindow(drawable, error) : readFrame(drawable, error);
    }
    *error = GraphicsError{"presentRenderbuffer: the bound renderbuffer has no layer's storage", 0};
    return false;
}

bool EaglContext::drawsInto(EaglLayer& layer) const
{
    // Direct drawing needs a window not yet refused, a context free of a configuration, and a
    // window on the same X11 connection as the context.
    return layer.window() && !layer.windowRefused() && m_configless && m_native == layer.window().display;
}

bool EaglContext::presentToWindow(const Drawable& drawable, GraphicsError* error)
{
    EaglLayer& layer = *drawable.layer;
    // A failed setup still shows this frame, by reading it back. The result can then be true while
    // error holds the window's failure.
    if (!prepareWindow(layer, error)) {
        refuseWindow(layer, *error);
        return readFrame(drawable, error);
    }
    // The presenter's context reads what this one drew.
    gl().glFinish();
    const bool opaque = layer.drawableProperties().colorFormat == EaglLayer::ColorFormat::kRGB565;
    const bool presented =
        m_presenter->present(drawable.renderbuffer, drawable.width, drawable.height, opaque, layer, error);
    // Done even if presenting failed, since the presenter works in its own context and the caller
    // expects this one to be current again.
    if (!makeCurrent(error))
        return false;
    return presented;
}

// Makes what is missing and keeps it for later frames: the surface lives in the layer, the
// presenter in the context. If only the presenter fails, the layer keeps its surface.
bool EaglContext::prepareWindow(EaglLayer& layer, GraphicsError* error)
{
    if (!layer.windowSurface()) {
        std::unique_ptr<EaglWindowSurface> surface =
            EaglWindowSurface::create(m_display, layer.window(), layer.windowSamples(), error);
        if (!surface)
            return false;
        layer.setWindowSurface(std::move(surface));
    }
    if (!m_presenter)
        m_presenter = EaglWindowPresenter::create(m_display, m_context, int32_t(m_api), m_loaded, error);
    return m_presenter != nullptr;
}

// A window the context cannot draw into gets the frames read back through
// the layer's sink from now on.
void EaglContext::refuseWindow(EaglLayer& layer, const GraphicsError& why)
{
    // From here on drawsInto turns this layer down, so the line below is not logged for each
    // frame.
    layer.refuseWindow();
    std::string line = std::string("eagl: frames reach the window read back, since ") + why.call;
    if (why.code != 0)
        line += std::string(" ") + why.text();
    AlertSink::current().logLine((line + "\n").c_str());
}

bool EaglContext::readFrame(const Drawable& drawable, GraphicsError* error)
{
    const GlApi& gl = this->gl();
    gl.glFinish();
    // The caller's framebuffer binding is saved and put back on the failure paths too.
    GLint previous = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
    // Made on the first read and reused; only its colour attachment changes from frame to frame.
    if (m_readFramebuffer == 0)
        gl.glGenFramebuffersOES(1, &m_readFramebuffer);
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_readFramebuffer);
    gl.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                      drawable.renderbuffer);
    const GLenum status = gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    const size_t pixels = size_t(drawable.width) * size_t(drawable.height);
    const bool bgra = readsBgra();
    bool read = false;
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        *error = GraphicsError{"glCheckFramebufferStatusOES", status};
    } else {
        m_readBack.resize(pixels * 4);
        // With 4 bytes a pixel, rows have no padding at this alignment: a width of 3 gives exactly
        // 12 bytes. The row arithmetic below relies on it.
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.glReadPixels(0, 0, drawable.width, drawable.height, bgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE,
                        m_readBack.data());
        read = checkGl(gl, "glReadPixels", error);
    }
    gl.glBindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous));
    if (!read || !checkGl(gl, "glBindFramebufferOES", error))
        return false;
    // GL's rows start at the bottom; a screen's at the top.
    m_frame.resize(pixels);
    for (int32_t y = 0; y < drawable.height; ++y) {
        // In a frame 480 rows high, y = 0 takes source row 479 and y = 479 takes row 0.
        const uint8_t* source = m_readBack.data() + size_t(drawable.height - 1 - y) * size_t(drawable.width) * 4;
        uint32_t* row = m_frame.data() + size_t(y) * size_t(drawable.width);
        // BGRA bytes 30 20 10 FF already read as the word FF102030 on a little-endian machine, so
        // whole rows are copied. RGBA bytes 10 20 30 FF are assembled into the same word one pixel
        // at a time.
        if (bgra) {
            std::memcpy(row, source, size_t(drawable.width) * 4);
            continue;
        }
        for (int32_t x = 0; x < drawable.width; ++x, source += 4)
            row[x] = uint32_t(source[3]) << 24 | uint32_t(source[0]) << 16 | uint32_t(source[1]) << 8 | source[2];
    }
    drawable.layer->present(m_frame.data(), drawable.width, drawable.height);
    return true;
}

bool EaglContext::readsBgra()
{
    // Asked once and remembered, since the extension list of a context does not change. The first
    // call needs the context to be current.
    if (!m_readsBgra) {
        const auto* extensions = reinterpret_cast<const char*>(gl().glGetString(GL_EXTENSIONS));
        // BGRA bytes are the screen's ARGB words only on a little-endian machine.
        m_readsBgra = std::endian::native == std::endian::little && extensions
                      && hasExtensionToken(extensions, "GL_EXT_read_format_bgra");
    }
    return *m_readsBgra;
}

} // namespace host
