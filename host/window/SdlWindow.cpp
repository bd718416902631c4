/*
 * Opens an SDL window, pumps its events and copies drawn frames to it. Events go to the touch
 * source first; the remaining quit and window events become lifecycle calls, with flags that
 * suppress repeats. Size changes run two ways: a notice from SDL updates the profile, the touch
 * source and the lifecycle, while a surface turned a quarter asks SDL for a new window size and
 * lets that notice do the rest. Frames pass from the base view's locked memory through a pixel
 * conversion into SDL's window surface. The installed device profile points into this object, so
 * it is put back before the object goes.
 */
#include "host/window/SdlWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

#include "host/alert/AlertSink.h"
#include "host/uikit/UITextControl.h"

namespace host {

namespace {

NativeWindow nativeOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL checks the version in the structure and refuses the query without it, so it is filled in
    // first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return {};
    // Under any other window system the handle is empty, and keepCoveredPixels then does nothing.
    return NativeWindow{info.info.x11.display, info.info.x11.window};
}

// The stage repaints only what changed, and frames drawn straight into the
// window have no copy to show again: a window that was covered keeps its
// pixels in the server, where the server keeps them.
void keepCoveredPixels(const NativeWindow& window)
{
    if (!window)
        return;
    XSetWindowAttributes attributes{};
    attributes.backing_store = Always;
    // The mask names the backing store alone, so the zeroes in the other attributes are not
    // applied.
    XChangeWindowAttributes(static_cast<Display*>(window.display), window.window, CWBackingStore, &attributes);
}

void logWindowLine(const std::string& text)
{
    AlertSink::current().logLine(("window: " + text + "\n").c_str());
}

} // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, const DeviceProfile& profile, double scale,
                                           std::string* error)
{
    DeviceProfile shown = profile;
    if (scale > 0)
        shown.scale = scale;
    const double width = std::lround(shown.screenWidth * shown.scale);
    const double height = std::lround(shown.screenHeight * shown.scale);
    // The sides are checked while still doubles, before they are narrowed to int. A 320 x 480
    // point screen at scale 2 asks for 640 x 960 pixels. The reason is written without a null
    // check, so error must point to a string.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        *error = "a window of " + std::to_string(int64_t(width)) + " x " + std::to_string(int64_t(height)) +
                 " pixels cannot be made";
        return nullptr;
    }
    // SDL's video has to be running before the window is made; on each early return below, the use
    // is released with its pointer.
    auto use = std::make_unique<SdlUse>(SdlSubsystems::User::kWindow, error);
    if (!use->started())
        return nullptr;
    // A window surface drawn through a renderer would make SDL remake the
    // window, under the feet of a layer drawing into it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          int(width), int(height), SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlWindow> made(new SdlWindow(std::move(use), window, shown));
    // The memory surface gets the window's pixel size here, so frames map one to one.
    made->resize(int32_t(width), int32_t(height));
    return made;
}

SdlWindow::SdlWindow(std::unique_ptr<SdlUse> use, SDL_Window* window, const DeviceProfile& profile)
    : m_use(std::move(use))
    , m_window(window)
    , m_profile(profile)
    , m_previousProfile(&DeviceProfile::current())
    , m_native(nativeOf(window))
{
    // The previous profile was saved in the initialisers, before the install below replaces it.
    keepCoveredPixels(m_native);
    DeviceProfile::install(&m_profile);
}

SdlWindow::~SdlWindow()
{
    // The listener is cleared only if it is still this window's; one that another window
    // registered since stays.
    if (UITextControl::editingListenerContext() == this)
        UITextControl::setEditingListener(nullptr, nullptr);
    DeviceProfile::install(m_previousProfile);
    // The window goes while m_use is still held: members are destroyed after this body, so SDL is
    // not released under it.
    SDL_DestroyWindow(m_window);
}

uint32_t SdlWindow::windowId() const
{
    return SDL_GetWindowID(m_window);
}

void SdlWindow::idleTimerDisabledChanged(bool disabled)
{
    if (disabled)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void SdlWindow::pumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
}

void SdlWindow::setInput(WindowInput* input, double pixelsPerPoint)
{
    m_touchSource.reset();
    if (!input)
        return;
    m_pixelsPerPoint = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0;
    m_touchSource = std::make_unique<SdlTouchSource>(*input, m_pixelsPerPoint);
    // A new source starts with a size of zero, which would put every finger at the origin until
    // the next resize.
    m_touchSource->setWindowSize(width(), height());
    UITextControl::setEditingListener(&SdlWindow::controlBeganEditing, this);
}

HeadlessView::Rect SdlWindow::textInputRect(const UITextControl& control, double pixelsPerPoint)
{
    double x = 0, y = 0;
    // Each frame's origin is relative to its superview, so the sum up the chain gives the place in
    // the window. A control at (10, 20) in a view at (5, 100) lies at (15, 120) points, or (30,
    // 240) pixels at two per point.
    for (const UIView* view = &control; view; view = view->superview()) {
        x += view->frame().x;
        y += view->frame().y;
    }
    return Rect{int32_t(std::lround(x * pixelsPerPoint)), int32_t(std::lround(y * pixelsPerPoint)),
                int32_t(std::lround(control.frame().width * pixelsPerPoint)),
                int32_t(std::lround(control.frame().height * pixelsPerPoint))};
}

void SdlWindow::controlBeganEditing(UITextControl& control, void* window)
{
    // The context must be the window that setInput registered, as the cast cannot check it.
    const Rect at = textInputRect(control, static_cast<SdlWindow*>(window)->m_pixelsPerPoint);
    SDL_Rect rect{at.x, at.y, at.width, at.height};
    SDL_StartTextInput();
    SDL_SetTextInputRect(&rect);
}

void SdlWindow::handle(const SDL_Event& event)
{
    if (m_touchSource && m_touchSource->handle(event))
        return;
    // A quit has no window and is always taken; window events count only when they carry this
    // window's id.
    if (event.type == SDL_QUIT)
        terminateOnce();
    else if (event.type == SDL_WINDOWEVENT && event.window.windowID == windowId())
        handleWindowEvent(event);
}

void SdlWindow::handleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The flag changes even with no lifecycle set, so one attached later hears the next real
        // change and not a stale one. Focus and minimising have separate flags, as either can
        // happen without the other.
        if (m_active && m_lifecycle)
            m_lifecycle->resignActive();
        m_active = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!m_active && m_lifecycle)
            m_lifecycle->becomeActive();
        m_active = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!m_background && m_lifecycle)
            m_lifecycle->enterBackground();
        m_background = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (m_background && m_lifecycle)
            m_lifecycle->enterForeground();
        m_background = false;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        terminateOnce();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        resized(event.window.data1, event.window.data2);
        break;
    default:
        break;
    }
}

void SdlWindow::resized(int32_t width, int32_t height)
{
    // The profile is updated before the lifecycle hears of it, so a listener that reads the screen
    // finds the new size. At scale 2, 960 pixels become 480 points.
    m_profile.screenWidth = width / m_profile.scale;
    m_profile.screenHeight = height / m_profile.scale;
    if (m_touchSource)
        m_touchSource->setWindowSize(width, height);
    if (m_lifecycle)
        m_lifecycle->screenResized(width, height);
}

bool SdlWindow::resize(int32_t width, int32_t height)
{
    // This compares against the old size, so it must come before the base resize changes it. 640 x
    // 960 to 960 x 640 is a turn; a square never is.
    const bool turned = width != height && width == this->height() && height == this->width();
    if (!HeadlessView::resize(width, height))
        return false;
    if (turned) {
        // The size reaches the screen and the lifecycle with the window's
        // own notice of it.
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
        // The window's own sides are exchanged rather than set to the surface's, since the user
        // may have resized it to something else.
        SDL_SetWindowSize(m_window, windowHeight, windowWidth);
    }
    return true;
}

void SdlWindow::terminateOnce()
{
    // Closing the last window makes SDL queue a quit as well, so both paths meet here and the
    // application is told once.
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_lifecycle)
        m_lifecycle->terminate();
}

void SdlWindow::present(const Rect& rect)
{
    HeadlessView::present(rect);
    const std::string failure = show(rect);
    // A window that cannot show frames would say so at every frame.
    if (!failure.empty() && m_showing)
        logWindowLine("frames cannot be shown (" + failure + ")");
    m_showing = failure.empty();
}

std::string SdlWindow::show(const Rect& rect)
{
    // The surface is fetched for every frame, as SDL invalidates the old one when the window is
    // resized.
    SDL_Surface* screen = SDL_GetWindowSurface(m_window);
    if (!screen)
        return SDL_GetError();
    int32_t rowBytes = 0;
    const uint8_t* pixels = lockSurface(rowBytes);
    if (!pixels)
        return "the frame's memory is locked";
    // A window resized since the frame was drawn shows what both cover.
    const int32_t x0 = std::max(rect.x, 0);
    const int32_t y0 = std::max(rect.y, 0);
    const int32_t x1 = std::min({rect.x + rect.width, width(), screen->w});
    const int32_t y1 = std::min({rect.y + rect.height, height(), screen->h});
    std::string failure;
    if (x1 > x0 && y1 > y0)
        failure = copyToScreen(*screen, pixels + int64_t(y0) * rowBytes + x0 * 4, rowBytes, SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    // Every path after a successful lock comes through here, a failed copy included, so the
    // frame's memory is never left locked.
    unlockSurface();
    return failure;
}

std::string SdlWindow::copyToScreen(SDL_Surface& screen, const uint8_t* pixels, int32_t rowBytes, const SDL_Rect& area)
{
    if (SDL_LockSurface(&screen) != 0)
        return SDL_GetError();
    uint8_t* target = static_cast<uint8_t*>(screen.pixels) + int64_t(area.y) * screen.pitch +
                      area.x * screen.format->BytesPerPixel;
    // Source pixels are 32-bit ARGB words, and SDL converts them to whatever format the window
    // surface has. Each side keeps its own row pitch.
    const bool converted = SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_ARGB8888, pixels, rowBytes,
                                             screen.format->format, target, screen.pitch) == 0;
    // The lock ends before the update, which hands the changed rectangle to the display.
    SDL_UnlockSurface(&screen);
    if (!converted || SDL_UpdateWindowSurfaceRects(m_window, &area, 1) != 0)
        return SDL_GetError();
    return {};
}

} // namespace host
