/*
 * Reads pixels back from the X server and finds, measures and closes windows from outside the code
 * that made them. Both pixel readers end in readArea(), one over the window's own connection and
 * one over the screen's root window. ServerConnection holds a second connection as an untyped
 * pointer, which each method casts back to Display. Its open() has to be true before the other
 * methods are called, as they use the connection unchecked.
 */
#include "tests/host/XWindowPixels.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace windowtest {

bool haveDisplay()
{
    // An unset and an empty variable both count as no display. Nothing is contacted, so true does
    // not prove that a server answers.
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

namespace {

// The area of the drawable, after everything asked of the server so far.
std::vector<uint32_t> readArea(Display* display, Drawable drawable, int x, int y, int32_t width, int32_t height)
{
    XSync(display, False);
    XImage* image = XGetImage(display, drawable, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        // XGetPixel takes care of the image's byte order and row padding. The mask drops all above
        // the 24 colour bits, so 0xff102030 becomes 0x102030.
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xffffff;
    }
    XDestroyImage(image);
    return pixels;
}

} // namespace

std::vector<uint32_t> readWindow(const host::NativeWindow& window, int32_t width, int32_t height)
{
    // Going over the window's own connection lets the sync in readArea() cover drawing requests
    // still queued there.
    return readArea(static_cast<Display*>(window.display), window.window, 0, 0, width, height);
}

// A null name means the display given by DISPLAY. On failure the pointer stays null, which the
// destructor allows for.
ServerConnection::ServerConnection() : m_display(XOpenDisplay(nullptr)) {}

ServerConnection::~ServerConnection()
{
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

unsigned long ServerConnection::windowOfProcess(pid_t pid)
{
    auto* display = static_cast<Display*>(m_display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // This lists the root's direct children, so a window that a manager has put inside a frame of
    // its own is not among them.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        // Xlib hands out format 32 items as unsigned longs, 8 bytes each on 64-bit Linux, hence
        // the cast. A window without the property yields no item and is passed over.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) == Success &&
            value && items == 1 && format == 32 && pid_t(*reinterpret_cast<unsigned long*>(value)) == pid)
            found = children[i];
        // Each child's value is Xlib's allocation and is freed whether or not it matched.
        if (value)
            XFree(value);
    }
    if (children)
        XFree(children);
    return found;
}

bool ServerConnection::windowSize(unsigned long window, int32_t& width, int32_t& height)
{
    auto* display = static_cast<Display*>(m_display);
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth))
        return false;
    // Written on success alone; after a failure the caller's values are unchanged.
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

std::vector<uint32_t> ServerConnection::screenOver(unsigned long window, int32_t width, int32_t height)
{
    auto* display = static_cast<Display*>(m_display);
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window child = 0;
    // Turns the window's top left corner into root coordinates. Reading the root there takes in
    // whatever covers the window.
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return {};
    return readArea(display, root, x, y, width, height);
}

void ServerConnection::askToClose(unsigned long window)
{
    auto* display = static_cast<Display*>(m_display);
    XEvent event{};
    // A polite request in the ICCCM's form, which the program may act on or ignore; the window is
    // not destroyed from here.
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // No reply is awaited, so without the flush the request could sit in this connection's buffer.
    XFlush(display);
}

} // namespace windowtest
