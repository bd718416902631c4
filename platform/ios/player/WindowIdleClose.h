#pragma once

// Closes a window on a later turn of the main run loop, so that a window is
// never closed from inside the script code that asked for it. The window
// clears itself from it before it goes.

#include <cstdint>

namespace vyr {

class CTWindow;

class WindowIdleClose {
public:
    explicit WindowIdleClose(CTWindow* window) : m_window(window) {}
    ~WindowIdleClose();
    WindowIdleClose(const WindowIdleClose&) = delete;
    WindowIdleClose& operator=(const WindowIdleClose&) = delete;

    void setWindow(CTWindow* window) { m_window = window; }
    // "closing" to the window's script object, then the window closes.
    void close();
    // close() on the next turn of the main run loop; false when the loop
    // refused the timer.
    bool closeOnNextTurn();
    bool pending() const { return m_timer != 0; }

private:
    static void onNextTurn(void* self);
    void cancelPending();

    CTWindow* m_window;
    int32_t m_timer = 0;
};

} // namespace vyr
