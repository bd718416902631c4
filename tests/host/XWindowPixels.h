#pragma once

// What the display server shows and does to windows, for the window tests.
// X11's headers define names (None, Status, Bool) that clash with other
// code in a unity build: only XWindowPixels.cpp includes them.

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "host/view/HeadlessView.h"

namespace windowtest {

// Window tests need a display server: ./test.sh starts one.
bool haveDisplay();
// What the window shows, read back from the server: rows from the top, one
// 0x00RRGGBB word per pixel (a window has no alpha); empty when the server
// cannot read the area.
std::vector<uint32_t> readWindow(const host::NativeWindow& window, int32_t width, int32_t height);
// A connection of the test's own to the display of the environment.
class ServerConnection {
public:
    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    bool open() const { return m_display != nullptr; }
    // The top-level window of the process, once it is shown; 0 until then.
    unsigned long windowOfProcess(pid_t pid);
    // The window's width and height in the server's pixels; false when the
    // server cannot say.
    bool windowSize(unsigned long window, int32_t& width, int32_t& height);
    // What the screen shows where the window lies, the windows over it
    // included, in readWindow's form; empty when the server cannot say.
    std::vector<uint32_t> screenOver(unsigned long window, int32_t width, int32_t height);
    // What a window manager sends when the user closes a window.
    void askToClose(unsigned long window);

private:
    void* m_display;
};

} // namespace windowtest
