/*
 * Moves and presses the server's pointer over a connection that the constructor opens and the
 * destructor closes. The other methods use the connection unchecked, so unavailable() has to be
 * empty before they are called. A click lands wherever the last successful move left the pointer.
 */
#include "tests/platform/ios/XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace windowtest {

namespace {

Display* displayOf(void* display) { return static_cast<Display*>(display); }

} // namespace

XTestPointer::XTestPointer() : m_display(XOpenDisplay(nullptr))
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!m_display)
        m_unavailable = "no display server";
    else if (!XTestQueryExtension(displayOf(m_display), &eventBase, &errorBase, &major, &minor))
        m_unavailable = "the display server has no test extension";
}

XTestPointer::~XTestPointer()
{
    if (m_display)
        XCloseDisplay(displayOf(m_display));
}

void XTestPointer::placeOnTop(unsigned long window, int32_t x, int32_t y)
{
    Display* display = displayOf(m_display);
    XMoveWindow(display, window, x, y);
    XRaiseWindow(display, window);
    XSync(display, False);
}

bool XTestPointer::moveTo(unsigned long window, int32_t x, int32_t y, std::string& error)
{
    Display* display = displayOf(m_display);
    const Window root = DefaultRootWindow(display);
    int rootX = 0, rootY = 0;
    Window child = 0;
    // Fake motion takes root coordinates: with the window's origin at 100,50 the point 10,5
    // becomes 110,55.
    if (!XTranslateCoordinates(display, window, root, x, y, &rootX, &rootY, &child)) {
        error = "the window is on another screen";
        return false;
    }
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
    Window rootReturn = 0, under = 0;
    int atRootX = 0, atRootY = 0, atX = 0, atY = 0;
    unsigned int mask = 0;
    // Asked of the root, the query names the root's direct child under the pointer, so the
    // comparison holds only for a window that is itself a child of the root and uppermost there.
    XQueryPointer(display, root, &rootReturn, &under, &atRootX, &atRootY, &atX, &atY, &mask);
    if (under != window) {
        error = "another window lies over the point";
        return false;
    }
    return true;
}

void XTestPointer::click()
{
    Display* display = displayOf(m_display);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

} // namespace windowtest
