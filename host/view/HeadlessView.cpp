/*
 * Keeps a window's surface and state in memory and records the notices it gets, so that they can
 * be read back later. One mutex guards the surface and the state and is held just for the length
 * of a call, while the surface lock is a flag that outlasts the call that sets it. The critical
 * section is a separate recursive mutex that callers hold across calls. Drawing code finds its
 * view through current(), which falls back to a process-wide view when none is installed.
 */
#include "host/view/HeadlessView.h"

#include <atomic>

namespace host {

namespace {
HeadlessView g_processView;
std::atomic<HeadlessView*> g_installed{nullptr};
}

bool HeadlessView::resize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    // The drawer holds a raw pointer into m_pixels, which assign could reallocate, so the size
    // cannot change until unlockSurface.
    if (m_locked)
        return false;
    // A side of 0 is accepted and leaves no pixels; lockSurface then answers null.
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    m_width = width;
    m_height = height;
    return true;
}

int32_t HeadlessView::width() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_width;
}

int32_t HeadlessView::height() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_height;
}

uint8_t* HeadlessView::lockSurface(int32_t& rowBytes)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_locked || m_pixels.empty())
        return nullptr;
    // The flag, not the mutex, keeps the surface taken after this returns, so width() or pixel()
    // can still be called while someone draws.
    m_locked = true;
    rowBytes = m_width * 4;
    return reinterpret_cast<uint8_t*>(m_pixels.data());
}

void HeadlessView::unlockSurface()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_locked = false;
}

bool HeadlessView::surfaceLocked() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_locked;
}

uint32_t HeadlessView::pixel(int32_t x, int32_t y) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // Rows lie one after another without padding: in a surface 10 wide, x 3 and y 2 give word 23.
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

void HeadlessView::enterCritical()
{
    // The depth is raised once the mutex is held, so a thread still waiting is not counted.
    // leaveCritical lowers it before unlocking, and must run on the thread that entered.
    m_critical.lock();
    ++m_criticalDepth;
}

void HeadlessView::leaveCritical()
{
    --m_criticalDepth;
    m_critical.unlock();
}

int32_t HeadlessView::criticalDepth() const
{
    return m_criticalDepth.load();
}

bool HeadlessView::canDrawNow() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_canDrawNow;
}

void HeadlessView::setCanDrawNow(bool on)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_canDrawNow = on;
}

bool HeadlessView::isFullScreen() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_fullScreen;
}

void HeadlessView::setFullScreen(bool on)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_fullScreen = on;
}

HeadlessView::Rect HeadlessView::backBuffer() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_backBuffer;
}

void HeadlessView::setBackBuffer(const Rect& rect)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_backBuffer = rect;
}

void HeadlessView::antialiasFactorChanged(int32_t factor)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_factorNotices.push_back(factor);
}

void HeadlessView::requestRedraw(bool now)
{
    // Requests are counted alike, whether or not they ask for a redraw now.
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_redrawRequests;
}

void HeadlessView::refreshOverlay()
{
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_overlayRefreshes;
}

void HeadlessView::present(const Rect& rect)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_presented.push_back(rect);
}

std::vector<int32_t> HeadlessView::factorNotices() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_factorNotices;
}

int32_t HeadlessView::redrawRequests() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_redrawRequests;
}

int32_t HeadlessView::overlayRefreshes() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_overlayRefreshes;
}

std::vector<HeadlessView::Rect> HeadlessView::presented() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_presented;
}

HeadlessView& HeadlessView::current()
{
    HeadlessView* installed = g_installed.load();
    // The installed view is borrowed, not owned. A reference handed out earlier keeps pointing to
    // its view after another is installed.
    return installed ? *installed : g_processView;
}

void HeadlessView::install(HeadlessView* view)
{
    g_installed.store(view);
}

} // namespace host
