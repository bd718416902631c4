#pragma once

#include <cstdint>

namespace host {

// What a window's events mean to the application: the application's
// lifecycle implements it and the window tells it. Each change is told once
// (a second focus loss in a row is not a second resignation).
class WindowLifecycle {
public:
    // The window lost or regained the keyboard focus.
    virtual void resignActive() = 0;
    virtual void becomeActive() = 0;
    // The window was minimised or restored.
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // The window was closed; the application ends.
    virtual void terminate() = 0;
    // The window's new size in pixels; the device profile's screen already
    // has it in points.
    virtual void screenResized(int32_t width, int32_t height) = 0;

protected:
    ~WindowLifecycle() = default;
};

} // namespace host
