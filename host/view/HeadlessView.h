#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

// A window of the display server that a view's frames can be drawn into
// straight, without a copy through the view's memory: an X11 connection
// (a Display) and one of its windows. Empty for a view without one.
struct NativeWindow {
    void* display = nullptr;
    unsigned long window = 0;

    explicit operator bool() const { return display && window; }
};

// The window the stage view draws into, without a screen: a premultiplied
// ARGB memory surface (one 32-bit word per pixel, rows top-down) that is
// locked for drawing, the window's critical section held from a frame's
// lock to its present, and the window's state: whether it can take a frame
// now, full screen, the GPU back buffer's size, and the notices it gets
// (anti-aliasing factor, redraw requests, overlay refreshes, presents).
// The shell's stage view draws through the current one; a test installs
// its own, or a subclass whose answers it sets.
class HeadlessView {
public:
    // Larger sides are refused rather than allocated.
    static constexpr int32_t kMaxSide = 16384;

    struct Rect {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    HeadlessView() = default;
    virtual ~HeadlessView() = default;
    HeadlessView(const HeadlessView&) = delete;
    HeadlessView& operator=(const HeadlessView&) = delete;

    // A new surface of that size, all pixels transparent black; false (and
    // the size kept) for a side below 0 or above kMaxSide, or while locked.
    // A view that shows a real window resizes the window as it must.
    virtual bool resize(int32_t width, int32_t height);
    int32_t width() const;
    int32_t height() const;

    // The pixels until unlockSurface, rowBytes set; null when the surface
    // is empty or already locked.
    virtual uint8_t* lockSurface(int32_t& rowBytes);
    virtual void unlockSurface();
    bool surfaceLocked() const;
    // A copy of one pixel; 0 outside the surface.
    uint32_t pixel(int32_t x, int32_t y) const;

    // Recursive: the present inside the section takes it again.
    void enterCritical();
    void leaveCritical();
    // Entries not yet left, counted on any thread.
    int32_t criticalDepth() const;

    virtual bool canDrawNow() const;
    void setCanDrawNow(bool on);
    virtual bool isFullScreen() const;
    void setFullScreen(bool on);
    // Empty while the window has no GPU back buffer.
    virtual Rect backBuffer() const;
    void setBackBuffer(const Rect& rect);

    virtual void antialiasFactorChanged(int32_t factor);
    virtual void requestRedraw(bool now);
    virtual void refreshOverlay();
    // The rectangle of the surface is shown.
    virtual void present(const Rect& rect);
    virtual NativeWindow nativeWindow() const { return {}; }

    std::vector<int32_t> factorNotices() const;
    int32_t redrawRequests() const;
    int32_t overlayRefreshes() const;
    std::vector<Rect> presented() const;

    static HeadlessView& current();
    // A view that outlives its use; null brings the process's own back.
    static void install(HeadlessView* view);

private:
    mutable std::mutex m_lock;
    std::recursive_mutex m_critical;
    std::atomic<int32_t> m_criticalDepth{0};
    std::vector<uint32_t> m_pixels;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_locked = false;
    bool m_canDrawNow = true;
    bool m_fullScreen = false;
    Rect m_backBuffer;
    std::vector<int32_t> m_factorNotices;
    int32_t m_redrawRequests = 0;
    int32_t m_overlayRefreshes = 0;
    std::vector<Rect> m_presented;
};

} // namespace host
