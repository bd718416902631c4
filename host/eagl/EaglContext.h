#pragma once

// The platform's OpenGL ES rendering context, standing in over a Mesa EGL
// context without a surface of its own: drawing goes into framebuffer
// objects, a renderbuffer takes its storage from a layer, and presenting it
// draws it into the layer's window when the context belongs to the window's
// display, else reads the finished frame back and hands it to the layer's
// sink.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/eagl/EaglLayer.h"
#include "host/eagl/GlApi.h"
#include "host/eagl/EaglWindowPresenter.h"
#include "host/eagl/GraphicsError.h"

namespace host {

class EaglContext {
public:
    enum class Api { kGles1 = 1, kGles2 = 2, kGles3 = 3 };

    // Null, with the failing call in error, when EGL has no display or no
    // context for the API (or the API is refused), or the context lacks an
    // entry point its version needs (framebuffer objects among them). A
    // context made in the share group of another (of the same display) sees
    // that one's textures, buffers and programs, and the other sees its own.
    static std::shared_ptr<EaglContext> create(Api api, GraphicsError* error,
                                               const EaglContext* shareGroupOf = nullptr);
    // Contexts made from now on belong to the display of that X11
    // connection (EGL's X11 platform), so that they draw into its windows;
    // null goes back to Mesa's surfaceless display. The connection stays
    // open while contexts of it live.
    static void useDisplay(void* x11Display);
    ~EaglContext();
    EaglContext(const EaglContext&) = delete;
    EaglContext& operator=(const EaglContext&) = delete;

    // The calling thread's current context; null clears it.
    static bool setCurrent(EaglContext* context, GraphicsError* error);
    static EaglContext* current();

    // The entry points every GL call of the context goes through: the ones
    // loaded with it, unless a test put another table in their place.
    const GlApi& gl() const { return *m_gl; }
    const GlApi& loadedGl() const { return m_loaded; }
    // Null brings the loaded table back; the table outlives its use.
    void useGlTable(const GlApi* table) { m_gl = table ? table : &m_loaded; }
    Api api() const { return m_api; }

    // Whether EGL reported the context lost, or a test lost it: it is never
    // made current again, and its renderbuffers take no storage and present
    // nothing.
    bool lost() const { return m_lost; }
    void lose() { m_lost = true; }
    // Makes creating contexts of the API fail from now on, as a device
    // without it does; false allows it again.
    static void refuseApi(Api api, bool refused);

    // Storage for the bound renderbuffer of the target, of the layer's size
    // and colour format; its presents go to the layer.
    bool renderbufferStorage(GLenum target, EaglLayer& layer, GraphicsError* error);
    // Finishes drawing and hands the bound renderbuffer's frame to its
    // layer. The context must be current.
    bool presentRenderbuffer(GLenum target, GraphicsError* error);

private:
    struct Drawable {
        GLuint renderbuffer;
        EaglLayer* layer;
        int32_t width;
        int32_t height;
    };

    EaglContext(void* display, void* native, bool configless, Api api, void* context, void* surface,
                const GlApi& gl);
    bool makeCurrent(GraphicsError* error);
    bool failLost(const char* call, GraphicsError* error) const;
    bool readFrame(const Drawable& drawable, GraphicsError* error);
    // Whether the driver reads pixels in BGRA order, which are the screen's
    // words as they stand, so that a frame is read without reordering.
    bool readsBgra();
    // Whether the context can draw into the layer's window.
    bool drawsInto(EaglLayer& layer) const;
    bool presentToWindow(const Drawable& drawable, GraphicsError* error);
    bool prepareWindow(EaglLayer& layer, GraphicsError* error);
    static void refuseWindow(EaglLayer& layer, const GraphicsError& why);

    void* m_display;
    // The X11 connection of the display; null for the surfaceless one.
    void* m_native;
    // Without a configuration the context draws into surfaces of any.
    bool m_configless;
    Api m_api;
    void* m_context;
    // A 1x1 pbuffer where EGL cannot make a context current without one.
    void* m_surface;
    GlApi m_loaded;
    const GlApi* m_gl;
    bool m_lost = false;
    std::vector<Drawable> m_drawables;
    // Where presented renderbuffers are read from.
    GLuint m_readFramebuffer = 0;
    std::vector<uint8_t> m_readBack;
    std::optional<bool> m_readsBgra;
    std::vector<uint32_t> m_frame;
    // Made by the first present into a window.
    std::unique_ptr<EaglWindowPresenter> m_presenter;
};

} // namespace host
