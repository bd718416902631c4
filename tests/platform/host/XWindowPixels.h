#pragma once

// The pixels an X11 window shows, read back from the display server: what
// a user sees, whichever way the frame reached the window.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/host/view/HeadlessView.h"

namespace windowtest {

// Rows from the top, one 0x00RRGGBB word per pixel (a window has no
// alpha); empty when the server cannot read the area.
inline std::vector<uint32_t> readWindow(const host::NativeWindow& window, int32_t width, int32_t height)
{
    auto* display = static_cast<Display*>(window.display);
    XSync(display, False);
    XImage* image = XGetImage(display, window.window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xffffff;
    }
    XDestroyImage(image);
    return pixels;
}

// Window tests need a display server: ./test.sh starts one.
inline bool haveDisplay()
{
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

} // namespace windowtest
