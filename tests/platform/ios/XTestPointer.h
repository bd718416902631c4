#pragma once

// The real pointer on the test's display server, moved and pressed through
// the server's test extension: the events a user's hand would make reach
// the window as the server's own. X11's headers stay in the source file,
// as in the host tests' XWindowPixels.

#include <cstdint>
#include <string>

namespace windowtest {

class XTestPointer {
public:
    // A connection of its own to the display of the environment.
    XTestPointer();
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    // Empty when the server has the test extension; else why not.
    const std::string& unavailable() const { return m_unavailable; }
    // The top-level window goes to the point of the screen, above every
    // other window.
    void placeOnTop(unsigned long window, int32_t x, int32_t y);
    // The pointer goes to the point of the window (its pixels). False, with
    // the reason, when it did not come to rest over the window: another
    // window lies above it there.
    bool moveTo(unsigned long window, int32_t x, int32_t y, std::string& error);
    // The first button pressed and released where the pointer is.
    void click();

private:
    void* m_display;
    std::string m_unavailable;
};

} // namespace windowtest
