#pragma once

#include <cstdint>

namespace host {

// Pixel rectangle of a screen, y axis pointing up, as the platform reports
// screens.
struct ScreenRect {
    int32_t xmin = 0;
    int32_t xmax = 0;
    int32_t ymin = 0;
    int32_t ymax = 0;

    bool operator==(const ScreenRect&) const = default;
};

// The screens of the device. The process's own is the main screen of the
// device profile in pixels, less the status bar at the top for the visible
// bounds, at 32 bits a pixel as the phone reports it; tests may make
// screens of fixed bounds.
class Screen {
public:
    // A screen that follows the device profile.
    Screen() = default;
    Screen(const ScreenRect& bounds, const ScreenRect& visibleBounds, int32_t colorDepth);
    virtual ~Screen() = default;

    ScreenRect bounds() const;
    ScreenRect visibleBounds() const;
    int32_t colorDepth() const { return m_colorDepth; }

    // Whether an area overlaps the screen's bounds; an area without width or
    // height overlaps nothing.
    bool overlaps(const ScreenRect& area) const;

    static Screen& current();
    // A screen that outlives its use; null brings the process's own back.
    static void install(Screen* screen);

private:
    bool m_followsProfile = true;
    ScreenRect m_bounds;
    ScreenRect m_visibleBounds;
    int32_t m_colorDepth = 32;
};

} // namespace host
