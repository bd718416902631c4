#pragma once

// What a display list asks of the platform view that presents it: the
// surface to draw into, the GPU renderer when it draws with the GPU, the
// visible part of the stage, how it presents, its size and full-screen
// state, and the window surface's critical section. The defaults are those
// of a view without a window.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class GpuRenderer;
class PlatformBitmap;

class PlatformView {
public:
    // The window presents only the changed bounds it is given.
    static constexpr int32_t kPartialPresent = 1;

    virtual ~PlatformView() = default;
    virtual PlatformBitmap* platformBitmap() = 0;
    // Null while the view draws in software.
    virtual GpuRenderer* gpuRenderer() { return nullptr; }
    // False when the view keeps no visible rectangle; else the rectangle in pixels.
    virtual bool visibleRect(SRECT& out) const { return false; }
    virtual int32_t presentMode() const { return 0; }
    virtual bool hasVideoOverlay() const { return false; }

    // The content size in pixels; empty while the view has none.
    virtual SRECT contentRect() const { return SRECT(); }
    virtual bool isFullScreen() const { return false; }
    // The GPU back buffer in pixels; empty while there is none.
    virtual SRECT backBufferRect() const { return SRECT(); }
    // The display list's anti-aliasing factor became factor.
    virtual void antialiasFactorChanged(int32_t factor) {}
    // The view is marked dirty; now: its display is invalidated at once.
    virtual void requestRedraw(bool now) {}
    virtual void refreshOverlay() {}
    // False while the window cannot take a frame.
    virtual bool canDrawNow() const { return true; }
    // Held from the surface's lock to its present, so that the window
    // never shows a half-painted frame.
    virtual void enterWindowSection() {}
    virtual void leaveWindowSection() {}
    // The painted rectangle, in pixels, is shown: at once, or, by a view
    // that shows a frame at a time, with the others painted since its last
    // presentFrame.
    virtual void present(const SRECT& rect) {}
    // The frame's painted rectangles are shown, once, by a view that shows a
    // frame at a time; the others show each at once.
    virtual void presentFrame() {}

    // The pointer as the view last saw it, for the recheck after a frame:
    // the state (PointerDisplayList's, -1 while it has seen none), whether
    // it is over the view, and the view taking its position anew. A view
    // whose window is hidden, or that selects text with the pointer, has
    // nothing to recheck.
    virtual int32_t lastPointerState() const { return -1; }
    virtual bool underPointer() const { return false; }
    virtual void updatePointerPosition() {}
    virtual bool windowShown() const { return true; }
    virtual bool selectingTextWithPointer() const { return false; }
    // The pointer is locked to the view and reports movement only. The view
    // drops the lock once its conditions (full screen among them) no
    // longer hold.
    virtual bool mouseLocked() { return false; }
    // The view takes a new content size in pixels, as when the device
    // turns; false when it cannot. Its platform bitmap may then be a new one.
    virtual bool resizeContent(int32_t width, int32_t height) { return false; }
    // The orientation the window shows its stage in, as a window numbers it:
    // 1 default, 2 upside down, 3 rotated right, 4 rotated left, 0 another.
    // A view that does not turn keeps the default.
    virtual int32_t stageOrientation() const { return 1; }
    // The stage was turned; a window that turns tells its platform.
    virtual void setStageOrientation(int32_t orientation) {}
    // Whether the platform's text input (its keyboard and input method)
    // feeds the view; a view without a window has none to turn on.
    virtual bool textInputEnabled() const { return false; }
    virtual void setTextInputEnabled(bool enabled) {}
};

} // namespace coreplayer
