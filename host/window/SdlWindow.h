#pragma once

#include <memory>
#include <string>

#include "host/sdl/SdlSubsystems.h"
#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/view/HeadlessView.h"
#include "host/window/SdlTouchSource.h"
#include "host/uikit/WindowInput.h"
#include "host/window/WindowLifecycle.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace host {

// The process's window on a display: an SDL window of the device's main
// screen (its points times the scale) that is also the headless window the
// stage view draws into. A present shows the presented rectangle of the
// memory surface in the window; a layer that draws straight into the
// window takes it as its native window. While the window is open its
// device profile is the current one, with the window's scale and, after a
// resize, the window's size as the screen; the window's events, handled by
// pumpEvents on the main thread, reach the lifecycle. A surface whose sides
// are exchanged (the stage turned a quarter) turns the window with it: its
// width and height are exchanged too, as a device's screen turns. While the
// application's idle timer is off the display's screen saver is too.
class SdlWindow : public HeadlessView, public IdleTimerObserver {
public:
    // Null, with the reason in error, when SDL has no video or the window
    // cannot be made; scale 0 keeps the profile's.
    static std::unique_ptr<SdlWindow> open(const std::string& title, const DeviceProfile& profile, double scale,
                                           std::string* error);
    ~SdlWindow() override;

    // Null tells nobody.
    void setLifecycle(WindowLifecycle* lifecycle) { m_lifecycle = lifecycle; }
    // The pointer, fingers and keys go there from now on; null drops them.
    // A point of the input is pixelsPerPoint of the window's pixels: the
    // scale of the stage view, which shows its pixels one to one in the
    // window whatever the window's own scale.
    void setInput(WindowInput* input, double pixelsPerPoint);
    // A native text control's frame in the window's pixels, through the
    // frames of the views it lies in: where the input method shows its
    // candidates.
    static Rect textInputRect(const UITextControl& control, double pixelsPerPoint);
    // Handles every event queued so far.
    void pumpEvents();
    uint32_t windowId() const;
    const DeviceProfile& profile() const { return m_profile; }

    bool resize(int32_t width, int32_t height) override;
    void present(const Rect& rect) override;
    NativeWindow nativeWindow() const override { return m_native; }
    void idleTimerDisabledChanged(bool disabled) override;

private:
    SdlWindow(std::unique_ptr<SdlUse> use, SDL_Window* window, const DeviceProfile& profile);
    void handle(const SDL_Event& event);
    // The window's text input runs with its rectangle at the control.
    static void controlBeganEditing(UITextControl& control, void* window);
    void handleWindowEvent(const SDL_Event& event);
    void resized(int32_t width, int32_t height);
    void terminateOnce();
    // Why the rectangle could not be shown; empty when it was.
    std::string show(const Rect& rect);
    std::string copyToScreen(SDL_Surface& screen, const uint8_t* pixels, int32_t rowBytes, const SDL_Rect& area);

    std::unique_ptr<SdlUse> m_use;
    SDL_Window* m_window;
    DeviceProfile m_profile;
    const DeviceProfile* m_previousProfile;
    NativeWindow m_native;
    WindowLifecycle* m_lifecycle = nullptr;
    std::unique_ptr<SdlTouchSource> m_touchSource;
    double m_pixelsPerPoint = 1.0;
    bool m_active = true;
    bool m_background = false;
    bool m_terminated = false;
    bool m_showing = true;
};

} // namespace host
