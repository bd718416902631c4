/*
 * Lets a 3D device draw straight into the screen's framebuffer and present it. A frame starts in
 * makeCurrent, whose prepareFrame step clears around the layer once after a present; the device
 * then draws, and presentScreen adds the display context's last drawing and swaps. Geometry
 * arrives in two steps: setFrame stores a rectangle, and updateGeometry adopts it and tells the
 * display context whether there is anything to present. Once the display context has gone,
 * m_display is null and m_disposed is set, and the methods answer from those two.
 */
#include "platform/ios/GLDudud3APlane.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/eagl/GlApi.h"
#include "platform/ios/GLDisplayContext.h"
#include "player/core/player/CorePlayer.h"
#include "player/gpu/device3dgl/Context3DFramebufferGL.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/TelemetrySpan.h"

namespace vyr {

namespace {

constexpr int32_t kMostSamples = 4;

// The major version of a GL_VERSION text: the digit before its first dot.
int32_t majorVersionOf(const char* version)
{
    // In "OpenGL ES 3.0" the 3 is the first digit with a dot right behind it, so 3 is returned. A
    // null text, or one without such a digit, falls through to 2.
    for (const char* p = version; p && *p; ++p) {
        if (*p >= '0' && *p <= '9' && p[1] == '.')
            return *p - '0';
    }
    return 2;
}

// Rows read from GL come bottom-up; the bitmap's are top-down.
void flipRows(uint8_t* pixels, int32_t rows, int32_t rowBytes)
{
    std::vector<uint8_t> swap(static_cast<size_t>(rowBytes));
    // The indices meet in the middle, so an odd count leaves its centre row alone: of 5 rows, 0
    // swaps with 4 and 1 with 3.
    for (int32_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + size_t(top) * size_t(rowBytes);
        uint8_t* b = pixels + size_t(bottom) * size_t(rowBytes);
        std::memcpy(swap.data(), a, size_t(rowBytes));
        std::memcpy(a, b, size_t(rowBytes));
        std::memcpy(b, swap.data(), size_t(rowBytes));
    }
}

// The GPU lock with reason 4 and no holder, so that the display context's
// next present resets the GL state.
class PlaneLockScope {
public:
    explicit PlaneLockScope(coreplayer::DisplayGPULock& lock) : m_lock(lock)
    {
        // The reason is written only once the lock is held, so it belongs to this holder.
        m_lock.lock();
        m_lock.setReason(GLDisplayContext::kLockPresent, nullptr);
    }
    ~PlaneLockScope() { m_lock.unlock(); }
    PlaneLockScope(const PlaneLockScope&) = delete;
    PlaneLockScope& operator=(const PlaneLockScope&) = delete;

private:
    coreplayer::DisplayGPULock& m_lock;
};

} // namespace

// The GL table is kept apart from m_display, so gl() still answers after displayGone().
GLDudud3APlane::GLDudud3APlane(GLDisplayContext& display, int32_t layerIndex)
    : m_display(&display), m_gl(&display.gl()), m_layerIndex(layerIndex)
{
    if (layerIndex == 0)
        display.setDudud3APlane(this);
}

GLDudud3APlane::~GLDudud3APlane()
{
    if (!m_display)
        return;
    m_display->setDudud3APresenting(false);
    // The registration is cleared only while it still names this plane; another plane of index 0
    // may have taken its place.
    if (m_layerIndex == 0 && m_display->dudud3APlane() == this)
        m_display->setDudud3APlane(nullptr);
}

// m_device stays as it is: the device still has to call detachDevice, which deletes the plane.
void GLDudud3APlane::displayGone()
{
    m_display = nullptr;
    m_disposed = true;
}

int32_t GLDudud3APlane::samplesFor(int32_t antiAlias)
{
    // Level 1 gives 2 and level 2 gives 4; level 3 would give 8 and is cut to 4. Capping the level
    // before the shift keeps a large one from shifting past the width of an int.
    return antiAlias <= 0 ? 0 : std::min(1 << std::min(antiAlias, 3), kMostSamples);
}

const host::GlApi& GLDudud3APlane::gl()
{
    return *m_gl;
}

coreplayer::DisplayGPULock& GLDudud3APlane::gpuLock()
{
    return m_display ? m_display->lock() : m_orphanLock;
}

coreplayer::CorePlayer* GLDudud3APlane::player() const
{
    return m_display ? m_display->player() : nullptr;
}

bool GLDudud3APlane::needsPowerOfTwo() const
{
    return !m_disposed && m_display->platformContext()->powerOfTwoTexturesOnly();
}

bool GLDudud3APlane::hasExtension(const char* name) const
{
    if (m_disposed || !name)
        return false;
    const GLubyte* list = m_display->gl().glGetString(GL_EXTENSIONS);
    return host::hasExtensionToken(reinterpret_cast<const char*>(list), name);
}

int32_t GLDudud3APlane::glesMajorVersion() const
{
    if (m_disposed)
        return 2;
    return majorVersionOf(reinterpret_cast<const char*>(m_display->gl().glGetString(GL_VERSION)));
}

bool GLDudud3APlane::attachDevice(coreplayer::Context3DDeviceGL* device)
{
    if (m_disposed)
        return false;
    {
        PlaneLockScope hold(m_display->lock());
        // A context that cannot be made current does not fail the attach: the device is recorded
        // all the same, and its own makeCurrent reports the failure later.
        if (m_display->makeCurrent()) {
            m_display->resetGLState();
            m_display->beforeSwap();
        }
    }
    m_device = device;
    return true;
}

void GLDudud3APlane::detachDevice()
{
    if (m_display)
        m_display->setDudud3APresenting(false);
    m_device = nullptr;
    // The plane ends here, so a caller must not touch it after this call.
    delete this;
}

bool GLDudud3APlane::makeCurrent(bool changed)
{
    // The order of the tests matters: m_display is reached only when the plane is not disposed,
    // and prepareFrame draws only on a current context.
    return !m_disposed && m_device && m_display->makeCurrent() && prepareFrame(changed);
}

bool GLDudud3APlane::prepareFrame(bool clearAll)
{
    if (m_disposed || !m_device)
        return false;
    if (clearAll)
        m_display->invalidateGLState();
    // Only presentScreen sets this flag, so the bands are cleared once per presented frame and
    // further calls within the frame leave the picture alone.
    if (!m_needsClear)
        return true;
    m_needsClear = false;
    if (!m_display->videoPlane())
        clearBandsOutsideLayer();
    else
        m_display->beforeSwap();
    return true;
}

void GLDudud3APlane::clearBandsOutsideLayer()
{
    const int32_t width = m_display->bitmapWidth();
    const int32_t height = m_display->bitmapHeight();
    const coreplayer::SRECT& r = m_rect;
    // Scissor boxes count y from the bottom, the layer's rectangle from the top. On a 100 by 200
    // screen with a layer from (10, 20) to (90, 150), the bands are 100 by 20 at (0, 180), 100 by
    // 50 at (0, 0), and 10 by 130 at (0, 50) and (90, 50). They neither overlap nor touch the
    // layer.
    struct Band {
        bool present;
        int32_t x, y, w, h;
    } const bands[] = {
        {r.ymin > 0, 0, height - r.ymin, width, r.ymin},
        {height - r.ymax > 0, 0, 0, width, height - r.ymax},
        {r.xmin > 0, 0, height - r.ymax, r.xmin, r.ymax - r.ymin},
        {width - r.xmax > 0, r.xmax, height - r.ymax, width - r.xmax, r.ymax - r.ymin},
    };
    bindFramebuffer();
    const host::GlApi& table = m_display->gl();
    table.glEnable(GL_SCISSOR_TEST);
    for (const Band& band : bands) {
        if (!band.present)
            continue;
        table.glScissor(band.x, band.y, band.w, band.h);
        m_display->clearBackground();
    }
    table.glDisable(GL_SCISSOR_TEST);
    // The binding cache knew nothing of these calls.
    m_display->invalidateGLState();
}

// The sizes and the anti-aliasing go unused, because the back buffer is the screen's framebuffer.
// Only the depth and stencil wish is checked, and the answer also switches the plane's presenting
// on or off.
bool GLDudud3APlane::configureBackBuffer(int32_t, int32_t, int32_t, bool depthAndStencil)
{
    if (!m_display)
        return false;
    const bool agrees = m_display->displayHost().depthAndStencilAgrees(depthAndStencil);
    m_display->setDudud3APresenting(agrees);
    return agrees;
}

bool GLDudud3APlane::setAntiAlias(int32_t antiAlias)
{
    if (m_display)
        m_display->requestDudud3ASamples(antiAlias > 0, samplesFor(antiAlias));
    return true;
}

bool GLDudud3APlane::bindFramebuffer()
{
    if (m_disposed)
        return false;
    m_display->invalidateFramebuffer(m_display->boundFramebuffer());
    return m_display->bindScreenFramebuffer(false, nullptr, false, 1);
}

bool GLDudud3APlane::drawToBitmap(coreplayer::Context3DFramebufferGL& backBuffer, coreplayer::PlatformBitmap& bitmap)
{
    if (m_disposed || !m_device || (bitmap.format() != 1 && bitmap.format() != 2))
        return false;
    PlaneLockScope hold(m_display->lock());
    if (!bitmap.lock(nullptr))
        return false;
    const bool read = backBuffer.readPixels(bitmap.getBits(), bitmap.width(), bitmap.height(), bitmap.getRowBytes(),
                                            bitmap.format() == 1);
    // A failed read skips the flip but still reaches the unlock below.
    if (read)
        flipRows(bitmap.getBits(), bitmap.height(), bitmap.getRowBytes());
    bitmap.unlock();
    return read;
}

bool GLDudud3APlane::presentScreen()
{
    if (m_disposed || !m_device)
        return false;
    PlaneLockScope hold(m_display->lock());
    // The device leaves its own GL state behind, so it is reset before the display context draws.
    // The swap comes last, so that this drawing is part of the presented picture.
    m_display->resetGLState();
    m_display->drawBeforeSwap();
    {
        TVgc::TelemetrySpan swap(".rend.gl.swap", m_display->displayHost().playerTelemetry());
        m_display->platformContext()->present();
    }
    m_needsClear = true;
    return true;
}

int32_t GLDudud3APlane::viewportY() const
{
    // The distance from the screen's bottom to the layer's lower edge: a height of 200 with ymax
    // 150 gives 50.
    return screenHeight() - m_rect.ymax;
}

int32_t GLDudud3APlane::screenHeight() const
{
    return m_display ? m_display->bitmapHeight() : 0;
}

void GLDudud3APlane::updateGeometry()
{
    // An unchanged rectangle returns before the presenting state is touched, so repeated calls do
    // not override what configureBackBuffer decided. A changed but empty one turns presenting off.
    if (m_frame.xmin == m_rect.xmin && m_frame.xmax == m_rect.xmax && m_frame.ymin == m_rect.ymin &&
        m_frame.ymax == m_rect.ymax)
        return;
    m_rect = m_frame;
    if (m_display)
        m_display->setDudud3APresenting(m_rect.xmax > m_rect.xmin && m_rect.ymax > m_rect.ymin);
}

// The back buffer is the screen's own framebuffer: the layer shows all of
// it where it lies, so no part of it is chosen.
void GLDudud3APlane::setSourceRect(int32_t, int32_t) {}

} // namespace vyr
