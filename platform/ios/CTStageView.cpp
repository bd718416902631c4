/*
 * Collects the rectangles painted during a frame and shows their union once, when presentFrame
 * runs. The constructor settles how: a display context drawing through GL on the layer, or a
 * surface over the window's own memory, and just one of the two exists afterwards, so the other
 * methods branch on m_display. Frames that the layer reads back reach the window through
 * WindowSink. A frame that fails on the way leaves a request for a whole redraw, which the owner
 * collects with takeFullRedraw.
 */
#include "platform/ios/CTStageView.h"

#include "platform/ios/textedit/TextEditController.h"

#include <cstring>
#include <mutex>
#include <string>

#include "host/alert/AlertSink.h"
#include "host/foundation/NotificationCenter.h"
#include "platform/ios/stage/CTUtilities.h"

namespace vyr {

using coreplayer::SRECT;

namespace {

SRECT toRect(const host::HeadlessView::Rect& r)
{
    if (r.width <= 0 || r.height <= 0)
        return SRECT();
    // SRECT takes both x edges before both y edges: x 10, y 20, width 100, height 50 becomes 10,
    // 110, 20, 70.
    return SRECT{r.x, r.x + r.width, r.y, r.y + r.height};
}

void logLine(const std::string& text)
{
    host::AlertSink::current().logLine((text + "\n").c_str());
}

std::string describe(const host::GraphicsError& error)
{
    // The call may be null, and a zero code adds nothing, so the text is then the call's name
    // alone.
    std::string text = error.call ? error.call : "unknown call";
    if (error.code != 0)
        text += std::string(" ") + error.text();
    return text;
}

} // namespace

std::shared_ptr<host::EaglContext> CTStageView::shellContext()
{
    // Kept until the process exits, as EGL's display is.
    static std::once_flag made;
    static std::shared_ptr<host::EaglContext>* shared = nullptr;
    // Concurrent first callers wait here for one attempt. A null result is kept like a good one,
    // so EGL is not asked again.
    std::call_once(made, [] {
        host::GraphicsError error;
        shared = new std::shared_ptr<host::EaglContext>(
            host::EaglContext::create(host::EaglContext::Api::kGles1, &error));
        if (!*shared)
            logLine("stage view: no OpenGL ES context (" + describe(error) + "), drawing into the window");
    });
    return *shared;
}

CTStageView::CTStageView(host::HeadlessView& window, TVgc::SpinLock& lock, std::shared_ptr<host::EaglContext> gl)
    : m_window(window)
    , m_lock(lock)
    , m_sink(window)
    , m_layer(window.width(), window.height())
{
    m_layer.setFrameSink(&m_sink);
    // A window on a display takes the frames straight from GL.
    m_layer.showInWindow(window.nativeWindow());
    if (gl) {
        m_display = std::make_unique<SoftwareDisplayContext>(lock, std::move(gl), m_layer, *this, window.width(),
                                                             window.height(), coreplayer::kPlatformPremultiplied32);
        if (!m_display->isReady() || !m_display->createScreenContext()) {
            // The error belongs to the display context, so it is described before the reset
            // destroys it.
            logLine("stage view: the display context could not be set up (" +
                    describe(m_display->lastError()) + "), drawing into the window");
            m_display.reset();
        }
    }
    // Reached without a context and after a failed setup alike, so the view has a bitmap to draw
    // into either way.
    if (!m_display)
        m_windowSurface = std::make_unique<StageWindowSurface>(lock, window);
}

// The view keeps ownership. In software mode windowResized replaces the surface, which leaves
// earlier pointers dangling.
coreplayer::PlatformBitmap* CTStageView::platformBitmap()
{
    if (m_display)
        return m_display->screenBitmap();
    return m_windowSurface.get();
}

SRECT CTStageView::contentRect() const
{
    if (m_display) {
        const coreplayer::HeapBitmapSurface* screen = m_display->screenBitmap();
        return toRect(host::HeadlessView::Rect{0, 0, screen->width(), screen->height()});
    }
    return toRect(host::HeadlessView::Rect{0, 0, m_windowSurface->width(), m_windowSurface->height()});
}

SRECT CTStageView::backBufferRect() const
{
    return toRect(m_window.backBuffer());
}

void CTStageView::present(const SRECT& rect)
{
    // Inverted and zero-width or zero-height rectangles are dropped too, since joining them could
    // stretch the union over unpainted area.
    if (rect.isEmpty() || rect.xmax <= rect.xmin || rect.ymax <= rect.ymin)
        return;
    // Painting 0 to 10 and then 50 to 60 on both axes leaves one square from 0 to 60, gap
    // included.
    SRECT::unionWith(m_painted, m_painted, rect);
}

void CTStageView::presentFrame()
{
    if (m_painted.isEmpty())
        return;
    // Copied and cleared before presenting, so that anything recorded from here on belongs to the
    // next frame.
    const SRECT shown = m_painted;
    m_painted.setEmpty();
    m_window.enterCritical();
    if (!m_display) {
        m_window.present(
            host::HeadlessView::Rect{shown.xmin, shown.ymin, shown.xmax - shown.xmin, shown.ymax - shown.ymin});
        // This path returns early and must leave the window's section itself.
        m_window.leaveCritical();
        return;
    }
    const bool presented = m_display->present();
    m_window.leaveCritical();
    // Both are asked, so that a failure of one is not kept for later.
    const bool delivered = m_sink.takeDelivered();
    if (!presented)
        fullRedraw("the frame could not be presented", describe(m_display->lastError()).c_str());
    else if (!delivered)
        fullRedraw("the presented frame did not reach the window", "locked, or of another size");
}

void CTStageView::fullRedraw(const char* what, const char* detail)
{
    logLine(std::string("stage view: ") + what + " (" + detail + "), redrawing the whole stage");
    // Stays set until takeFullRedraw reads it, so several failures in between merge into one
    // request.
    m_fullRedraw = true;
}

bool CTStageView::takeFullRedraw()
{
    // Reading clears the request: an owner that ignores the answer loses it.
    const bool asked = m_fullRedraw;
    m_fullRedraw = false;
    return asked;
}

bool CTStageView::windowResized()
{
    // What was painted at the old size is painted again at the new one.
    m_painted.setEmpty();
    if (!m_display) {
        m_windowSurface = std::make_unique<StageWindowSurface>(m_lock, m_window);
        return true;
    }
    // The layer takes the size first because the display context draws on it, and frameReady
    // rejects frames whose size differs from the window's.
    m_layer.setSize(m_window.width(), m_window.height());
    if (m_display->resize(m_window.width(), m_window.height()))
        return true;
    logLine("stage view: the display context could not take the window's size (" +
            describe(m_display->lastError()) + ")");
    return false;
}

void CTStageView::WindowSink::frameReady(const uint32_t* pixels, int32_t width, int32_t height)
{
    // A window resized since the layer was sized holds rows of another
    // length; one locked elsewhere cannot take the frame.
    int32_t rowBytes = 0;
    uint8_t* bits = width == m_window.width() && height == m_window.height() ? m_window.lockSurface(rowBytes) : nullptr;
    if (!bits) {
        // A later frame that does arrive does not set this back; the loss stays noted until
        // takeDelivered.
        m_delivered = false;
        return;
    }
    // Rows are copied singly because the window's may be padded. With width 100 and rowBytes 416,
    // row 2 starts at byte 800 in the source and 832 in the window. The 64-bit products keep large
    // offsets from overflowing.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(bits + int64_t(y) * rowBytes, pixels + int64_t(y) * width, size_t(width) * 4);
    m_window.unlockSurface();
    m_window.present(host::HeadlessView::Rect{0, 0, width, height});
}

bool CTStageView::WindowSink::takeDelivered()
{
    // The flag rests at true, so a frame shown without passing through this sink counts as
    // delivered.
    const bool delivered = m_delivered;
    m_delivered = true;
    return delivered;
}

void CTStageView::setStageOrientation(int32_t orientation)
{
    if (orientation == m_stageOrientation)
        return;
    // Stored before the notice goes out, so an observer that asks the view back gets the new
    // orientation.
    m_stageOrientation = orientation;
    host::NotificationCenter::current().post(CTUtilities::kViewDidRotateNotification,
                                             static_cast<coreplayer::PlatformView*>(this));
}

void CTStageView::setTextInputEnabled(bool enabled)
{
    if (enabled == m_textInput)
        return;
    // Recorded even when there is neither editor nor keyboard. Attaching one later only stores its
    // pointer, so it does not come up until text input is switched off and on again.
    m_textInput = enabled;
    // An editor takes precedence, and the view's own keyboard pointer is then left alone.
    if (m_editor) {
        m_editor->showSoftKeyboard(enabled);
        return;
    }
    if (!m_keyboard)
        return;
    if (enabled)
        m_keyboard->show();
    else
        m_keyboard->hide();
}

} // namespace vyr
