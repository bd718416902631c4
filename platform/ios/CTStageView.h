#pragma once

// The shell's stage view: presents a display list in a window of the host.
// Its answers (may it draw now, full screen, back buffer) and the notices it
// gets are the window's, so that a test installs a window to steer it.
//
// The view shows a frame at a time: the rectangles painted since the last
// frame are presented once, as one rectangle covering them all. Without an
// OpenGL ES context it draws in software straight into the window's memory,
// which the window shows over the frame's rectangle: the shell's own way,
// since GL would only copy the same pixels through a texture. With one the
// view draws into the screen bitmap of a SoftwareDisplayContext, whose
// unlocks upload the painted rows, and each frame shows the whole screen
// through GL on the layer. The layer, of the window's size, is also where
// the GL display contexts of the gpu and direct modes draw: its frames go
// straight into the window when it is one of a display, else they are read
// back, copied into the window's memory and presented there.

#include <memory>

#include "host/eagl/EaglContext.h"
#include "host/ime/SoftKeyboardController.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/SoftwareDisplayContext.h"
#include "platform/ios/StageWindowSurface.h"
#include "player/display/PlatformView.h"

namespace vyr {

class TextEditController;

class CTStageView : public coreplayer::PlatformView {
public:
    // The OpenGL ES 1.1 context all stage views of the shell present
    // through, made on first use and kept; null when EGL can make none (the
    // reason is logged once).
    static std::shared_ptr<host::EaglContext> shellContext();

    // lock: the players' spin lock, taken by the surfaces' locks. The window
    // must outlive the view. Without gl, or when the display context cannot
    // be set up on it (the error logged), the view draws into the window.
    CTStageView(host::HeadlessView& window, TVgc::SpinLock& lock, std::shared_ptr<host::EaglContext> gl = nullptr);
    CTStageView(const CTStageView&) = delete;
    CTStageView& operator=(const CTStageView&) = delete;

    coreplayer::PlatformBitmap* platformBitmap() override;
    coreplayer::SRECT contentRect() const override;
    bool isFullScreen() const override { return m_window.isFullScreen(); }
    coreplayer::SRECT backBufferRect() const override;
    void antialiasFactorChanged(int32_t factor) override { m_window.antialiasFactorChanged(factor); }
    void requestRedraw(bool now) override { m_window.requestRedraw(now); }
    void refreshOverlay() override { m_window.refreshOverlay(); }
    bool canDrawNow() const override { return m_window.canDrawNow(); }
    void enterWindowSection() override { m_window.enterCritical(); }
    void leaveWindowSection() override { m_window.leaveCritical(); }
    // The painted rectangle waits for the frame's present.
    void present(const coreplayer::SRECT& rect) override;
    // The rectangles painted since the last frame are shown, inside the
    // window's section; through GL the whole screen, whatever they cover. A
    // present that fails is logged and asks for the whole stage again
    // (takeFullRedraw).
    void presentFrame() override;

    // After the window was resized: the layer and the screen bitmap (or the
    // window surface) take its size. The platform bitmap is a new one, so
    // the owner attaches the view to its display list again. False, logged,
    // when GL could not follow.
    bool windowResized();
    // The window takes the size, then the view follows it.
    bool resizeContent(int32_t width, int32_t height) override { return m_window.resize(width, height) && windowResized(); }
    // The stage turns at once and the view tells it with its rotation
    // notice (CTUtilities::kViewDidRotateNotification), once per change.
    int32_t stageOrientation() const override { return m_stageOrientation; }
    void setStageOrientation(int32_t orientation) override;
    // The platform's text input feeds the view while it is on: turning it
    // on asks the view's soft keyboard up, turning it off sends it down.
    bool textInputEnabled() const override { return m_textInput; }
    void setTextInputEnabled(bool enabled) override;
    // The device's soft keyboard that text input brings up; null for a
    // device without one. It must outlive the view.
    void setKeyboard(host::SoftKeyboardController* keyboard) { m_keyboard = keyboard; }
    // The native editor of the focused input field, which then brings the
    // keyboard up and down with its editing; null for none. It must outlive
    // the view.
    void setTextEditor(TextEditController* editor) { m_editor = editor; }
    // Whether a present failed since the last call: the owner then
    // invalidates the whole stage, so that the next frame paints and uploads
    // every row.
    bool takeFullRedraw();
    // Off, the software frames are neither painted nor presented (for a
    // stage whose frames nothing reads): the frames run as ever, and their
    // changes are measured and then dropped. The owner invalidates the whole
    // stage when it turns painting on again.
    void setPaintsFrames(bool on) { m_paintsFrames = on; }
    bool paintsFrames() const { return m_paintsFrames; }

    host::HeadlessView& window() const { return m_window; }
    // What the view's frames are presented to: a GL display context other
    // than the view's own draws its renderbuffer from it.
    host::EaglLayer& layer() { return m_layer; }
    // Null while the view draws into the window.
    SoftwareDisplayContext* displayContext() const { return m_display.get(); }
    // Null while the view presents through GL.
    StageWindowSurface* windowSurface() const { return m_windowSurface.get(); }

private:
    // Copies each frame the layer presents into the window's memory and
    // presents it there.
    class WindowSink : public host::EaglFrameSink {
    public:
        explicit WindowSink(host::HeadlessView& window) : m_window(window) {}
        void frameReady(const uint32_t* pixels, int32_t width, int32_t height) override;
        // Whether the frames since the last call all reached the window.
        bool takeDelivered();

    private:
        host::HeadlessView& m_window;
        bool m_delivered = true;
    };

    void fullRedraw(const char* what, const char* detail);

    host::HeadlessView& m_window;
    TVgc::SpinLock& m_lock;
    WindowSink m_sink;
    // The display context draws on the layer, which hands frames to the
    // sink: each goes before what it uses.
    host::EaglLayer m_layer;
    std::unique_ptr<SoftwareDisplayContext> m_display;
    std::unique_ptr<StageWindowSurface> m_windowSurface;
    // What the frame painted so far; empty when nothing.
    coreplayer::SRECT m_painted;
    bool m_fullRedraw = false;
    bool m_paintsFrames = true;
    int32_t m_stageOrientation = 1;
    bool m_textInput = false;
    host::SoftKeyboardController* m_keyboard = nullptr;
    TextEditController* m_editor = nullptr;
};

} // namespace vyr
