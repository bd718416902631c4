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

// The screens of the device: the headless one is 1024 by 768 pixels, all of
// them usable, at 24 bits a pixel.
class Screen {
public:
    Screen() = default;
    Screen(const ScreenRect& bounds, const ScreenRect& visibleBounds, int32_t colorDepth);
    virtual ~Screen() = default;

    const ScreenRect& bounds() const { return m_bounds; }
    const ScreenRect& visibleBounds() const { return m_visibleBounds; }
    int32_t colorDepth() const { return m_colorDepth; }

    // Whether an area overlaps the screen's bounds; an area without width or
    // height overlaps nothing.
    bool overlaps(const ScreenRect& area) const;

    static Screen& current();
    // A screen that outlives its use; null brings the process's own back.
    static void install(Screen* screen);

private:
    ScreenRect m_bounds{0, 1024, 0, 768};
    ScreenRect m_visibleBounds{0, 1024, 0, 768};
    int32_t m_colorDepth = 24;
};

} // namespace host
