/*
 * Gives the player a CPU-painted screen bitmap and gets it onto the layer through one GL texture.
 * The bitmap hands painted rows back through uploadRows, present draws the texture into the
 * framebuffer and shows its renderbuffer, and resize replaces the bitmap and the GL objects
 * together. Each of these paths first makes m_eagl current, since GL calls act on whichever
 * context is current. m_ready tells whether the GL objects stand; uploadRows has no result to
 * answer with, so its failures wait in m_uploadFailed for present.
 */
#include "platform/ios/SoftwareDisplayContext.h"

#include "vm/gc/TelemetrySpan.h"

namespace vyr {

using coreplayer::HeapBitmapSurface;
using coreplayer::SRECT;
using host::checkGl;
using host::GraphicsError;

namespace {

// The smallest power of two not below the side, from 1.
int64_t textureSide(int32_t side)
{
    // A side of 320 gives 512, 512 stays 512, and 0 or less gives 1. The 64-bit type leaves room
    // for a side above 2^30, whose answer, 2^31, does not fit in an int32_t.
    int64_t texture = 1;
    while (texture < side)
        texture <<= 1;
    return texture;
}

} // namespace

SoftwareDisplayContext::SoftwareDisplayContext(TVgc::SpinLock& lock, std::shared_ptr<host::EaglContext> eagl,
                                               host::EaglLayer& layer, const coreplayer::PlatformView& view,
                                               int32_t width, int32_t height, uint32_t format)
    : m_spinLock(lock)
    , m_eagl(std::move(eagl))
    , m_layer(layer)
    , m_view(view)
{
    makeScreenBitmap(width, height, format);
    m_ready = setUpGl(width, height);
}

SoftwareDisplayContext::~SoftwareDisplayContext()
{
    // The bitmap holds this object as its texture, so it goes before the GL objects that
    // uploadRows uses.
    m_screen.reset();
    tearDownGl();
    if (host::EaglContext::current() == m_eagl.get()) {
        GraphicsError error;
        if (!host::EaglContext::setCurrent(nullptr, &error))
            fail(error);
    }
}

void SoftwareDisplayContext::makeScreenBitmap(int32_t width, int32_t height, uint32_t format)
{
    // SurfaceTexture is a private base, so the conversion has to happen here, inside the class;
    // make_unique has no access to it.
    coreplayer::SurfaceTexture* texture = this;
    m_screen = std::make_unique<HeapBitmapSurface>(m_spinLock, width, height, format, kScreenBitmapFlags, texture);
}

bool SoftwareDisplayContext::fail(const GraphicsError& error)
{
    m_error = error;
    return false;
}

bool SoftwareDisplayContext::makeCurrent()
{
    GraphicsError error;
    return host::EaglContext::setCurrent(m_eagl.get(), &error) || fail(error);
}

bool SoftwareDisplayContext::setUpGl(int32_t width, int32_t height)
{
    if (!makeCurrent())
        return false;
    m_width = width;
    m_height = height;
    // The drawable goes first: the viewport below needs the size read back from the layer's
    // storage.
    if (!setUpDrawable() || !setUpTexture(width, height))
        return false;
    GraphicsError error;
    gl().glViewport(0, 0, m_drawableWidth, m_drawableHeight);
    return checkGl(gl(), "glViewport", &error) || fail(error);
}

bool SoftwareDisplayContext::setUpDrawable()
{
    m_layer.setOpaque(true);
    // The properties must be set before renderbufferStorage, which allocates the storage by them.
    m_layer.setDrawableProperties({false, host::EaglLayer::ColorFormat::kRGBA8});
    gl().glGenFramebuffersOES(1, &m_framebuffer);
    gl().glGenRenderbuffersOES(1, &m_renderbuffer);
    gl().glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
    gl().glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_renderbuffer);
    gl().glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                    m_renderbuffer);
    GraphicsError error;
    // GL holds an error until it is read, so this check covers the calls from glGenFramebuffersOES
    // on, and the name it records may not be that of the call that failed.
    if (!checkGl(gl(), "glFramebufferRenderbufferOES", &error) ||
        !m_eagl->renderbufferStorage(GL_RENDERBUFFER_OES, m_layer, &error))
        return fail(error);
    // Completeness can be judged only now, as an attachment without storage is incomplete.
    const GLenum status = gl().glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        return fail(GraphicsError{"glCheckFramebufferStatusOES", status});
    // The drawable's size comes from the layer and may differ from the bitmap's; drawTexture then
    // stretches the picture to fill it.
    gl().glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &m_drawableWidth);
    gl().glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &m_drawableHeight);
    if (!checkGl(gl(), "glGetRenderbufferParameterivOES", &error))
        return fail(error);
    gl().glDisable(GL_BLEND);
    return checkGl(gl(), "glDisable", &error) || fail(error);
}

bool SoftwareDisplayContext::setUpTexture(int32_t width, int32_t height)
{
    gl().glGenTextures(1, &m_texture);
    gl().glBindTexture(GL_TEXTURE_2D, m_texture);
    // The default minifying filter wants mipmaps; with the single level made here the texture
    // would be incomplete and could not be sampled.
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GraphicsError error;
    if (!checkGl(gl(), "glTexParameteri", &error))
        return fail(error);
    const int64_t textureWidth = textureSide(width);
    const int64_t textureHeight = textureSide(height);
    // GL refuses sides past its own limit with an error; past 31 bits they
    // could not even be passed.
    if (textureWidth > INT32_MAX || textureHeight > INT32_MAX)
        return fail(GraphicsError{"glTexImage2D", GL_INVALID_VALUE});
    m_textureWidth = int32_t(textureWidth);
    m_textureHeight = int32_t(textureHeight);
    // Null pixels reserve storage with undefined contents, which uploadRows fills; the part beyond
    // the bitmap's size is left out by drawTexture's coordinates.
    gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidth, m_textureHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                 nullptr);
    return checkGl(gl(), "glTexImage2D", &error) || fail(error);
}

void SoftwareDisplayContext::tearDownGl()
{
    m_ready = false;
    // With no names there is nothing to delete, so the current context is left alone. Each name is
    // zeroed once deleted, so a second call returns here.
    if ((m_texture == 0 && m_framebuffer == 0 && m_renderbuffer == 0) || !makeCurrent())
        return;
    if (m_texture != 0) {
        gl().glBindTexture(GL_TEXTURE_2D, 0);
        gl().glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    if (m_framebuffer != 0) {
        gl().glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        gl().glDeleteFramebuffersOES(1, &m_framebuffer);
        m_framebuffer = 0;
    }
    if (m_renderbuffer != 0) {
        gl().glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
        gl().glDeleteRenderbuffersOES(1, &m_renderbuffer);
        m_renderbuffer = 0;
    }
    GraphicsError error;
    if (!checkGl(gl(), "glDeleteTextures", &error))
        fail(error);
}

bool SoftwareDisplayContext::resize(int32_t width, int32_t height)
{
    // The format is read before the old bitmap goes, as the new one must share it.
    const uint32_t format = m_screen->format();
    m_screen.reset();
    makeScreenBitmap(width, height, format);
    tearDownGl();
    // Uploads that failed went to the texture being replaced.
    m_uploadFailed = false;
    m_ready = setUpGl(width, height);
    // The bitmap gets its pixels even when GL failed: painting goes on, and
    // every present reports the failure.
    const bool created = m_screen->createContext();
    return m_ready && created;
}

// The pixels pointer is the bitmap's first row, not the first changed one. A 32-bit row of 320
// pixels has 1280 bytes and passes; a 16-bit one of 640 bytes is refused.
void SoftwareDisplayContext::uploadRows(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t firstRow,
                                        int32_t rowCount)
{
    // GL reads width 32-bit pixels per row: rows of another length (a
    // 16-bit screen) would be read past their end.
    if (!m_ready || rowBytes != int64_t(width) * 4) {
        m_uploadFailed = true;
        fail(GraphicsError{m_ready ? "glTexSubImage2D: the rows are not 32-bit pixels"
                                   : "glTexSubImage2D: the texture could not be made",
                           0});
        return;
    }
    if (!makeCurrent()) {
        m_uploadFailed = true;
        return;
    }
    // Other GL work may have bound another texture since the last upload.
    gl().glBindTexture(GL_TEXTURE_2D, m_texture);
    // firstRow both places the rows in the texture and offsets the source: from row 10 at 1280
    // bytes a row, reading starts at byte 12800. The product is taken in 64 bits so that it cannot
    // overflow.
    gl().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rowCount, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                    pixels + int64_t(rowBytes) * firstRow);
    GraphicsError error;
    if (!checkGl(gl(), "glTexSubImage2D", &error)) {
        m_uploadFailed = true;
        fail(error);
    }
}

bool SoftwareDisplayContext::present()
{
    TVgc::TelemetrySpan span(".rend.screen", m_telemetry);
    if (!m_ready)
        return fail(GraphicsError{"present: the display context has no GL objects", 0});
    if (!makeCurrent() || !drawTexture())
        return false;
    gl().glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
    GraphicsError error;
    // The discard call comes from an extension and its pointer may be null; the frame is presented
    // without it then.
    if (gl().glDiscardFramebufferEXT) {
        const GLenum depth = GL_DEPTH_ATTACHMENT_OES;
        gl().glDiscardFramebufferEXT(GL_FRAMEBUFFER_OES, 1, &depth);
        if (!checkGl(gl(), "glDiscardFramebufferEXT", &error))
            return fail(error);
    }
    // presentRenderbuffer shows whichever renderbuffer is bound, so this one must be bound first.
    gl().glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_renderbuffer);
    const bool presented = m_eagl->presentRenderbuffer(GL_RENDERBUFFER_OES, &error);
    gl().glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
    gl().glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    // When presenting failed, error already holds the reason, and the short circuit keeps checkGl
    // from replacing it.
    if (!presented || !checkGl(gl(), "glBindFramebufferOES", &error))
        return fail(error);
    // An upload's failure is told once, by the present that shows its frame.
    const bool uploaded = !m_uploadFailed;
    // A present that fails earlier returns before this reset, so the upload's failure is still
    // told by a later one.
    m_uploadFailed = false;
    return uploaded;
}

bool SoftwareDisplayContext::drawTexture()
{
    gl().glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
    gl().glClearColor(0, 0, 0, 1);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    // The screen bitmap's first row at the top of the screen.
    static const GLfloat kVertices[] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0};
    // The picture fills just a corner of the texture: 320 x 480 in 512 x 512 gives u = 0.625 and v
    // = 0.9375. Texture sides are at least 1, so neither division is by zero.
    const GLfloat u = GLfloat(m_width) / GLfloat(m_textureWidth);
    const GLfloat v = GLfloat(m_height) / GLfloat(m_textureHeight);
    // Pairs with kVertices corner by corner: top left, top right, bottom left, bottom right.
    const GLfloat texCoords[] = {0, 0, u, 0, 0, v, u, v};
    gl().glEnableClientState(GL_VERTEX_ARRAY);
    gl().glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl().glMatrixMode(GL_MODELVIEW);
    gl().glLoadIdentity();
    gl().glEnable(GL_TEXTURE_2D);
    gl().glBindTexture(GL_TEXTURE_2D, m_texture);
    gl().glVertexPointer(3, GL_FLOAT, 0, kVertices);
    gl().glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    gl().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl().glDisableClientState(GL_VERTEX_ARRAY);
    gl().glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    GraphicsError error;
    return checkGl(gl(), "glDrawArrays", &error) || fail(error);
}

std::unique_ptr<coreplayer::PlatformBitmap> SoftwareDisplayContext::createPlatformBitmap(int32_t width,
                                                                                         int32_t height,
                                                                                         uint32_t format,
                                                                                         uint32_t flags)
{
    if (!(flags & coreplayer::kSurfaceCpuAddressable))
        return nullptr;
    auto surface = std::make_unique<HeapBitmapSurface>(m_spinLock, width, height, format, flags);
    if (!surface->createContext())
        return nullptr;
    return surface;
}

void SoftwareDisplayContext::viewPixelSize(int32_t* width, int32_t* height)
{
    *width = m_layer.width();
    *height = m_layer.height();
}

SRECT SoftwareDisplayContext::fullScreenContentRect()
{
    const SRECT content = m_view.contentRect();
    // An empty rectangle is replaced by one whose first field is kEmptyRectMarker, whatever the
    // view's own fields were.
    if (content.isEmpty())
        return SRECT{kEmptyRectMarker, 0, 0, 0};
    return content;
}

} // namespace vyr
