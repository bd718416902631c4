/*
 * Answers for a screen's pixel bounds, either fixed at construction or worked out from the current
 * device profile at each call, so a change of profile shows at once. current() gives the installed
 * screen, or else the process's own.
 */
#include "host/screen/Screen.h"

#include <atomic>

#include "host/uikit/DeviceProfile.h"

namespace host {

namespace {
Screen g_processScreen;
std::atomic<Screen*> g_installed{nullptr};
}

Screen::Screen(const ScreenRect& bounds, const ScreenRect& visibleBounds, int32_t colorDepth)
    : m_followsProfile(false), m_bounds(bounds), m_visibleBounds(visibleBounds), m_colorDepth(colorDepth)
{
}

ScreenRect Screen::bounds() const
{
    if (!m_followsProfile)
        return m_bounds;
    const DeviceProfile& profile = DeviceProfile::current();
    // Profile sizes are multiplied by the scale: a width of 320 at scale 2 gives an xmax of 640.
    return {0, int32_t(profile.screenWidth * profile.scale), 0, int32_t(profile.screenHeight * profile.scale)};
}

ScreenRect Screen::visibleBounds() const
{
    if (!m_followsProfile)
        return m_visibleBounds;
    const DeviceProfile& profile = DeviceProfile::current();
    ScreenRect visible = bounds();
    // The y axis points up, so the status bar at the top is taken from ymax.
    visible.ymax -= int32_t(profile.statusBarHeight * profile.scale);
    return visible;
}

bool Screen::overlaps(const ScreenRect& area) const
{
    const ScreenRect whole = bounds();
    // Strict comparisons mean that areas which merely share an edge do not overlap. The last two
    // tests turn away an empty or inverted area lying inside the bounds.
    return area.xmin < whole.xmax && whole.xmin < area.xmax && area.ymin < whole.ymax && whole.ymin < area.ymax
           && area.xmin < area.xmax && area.ymin < area.ymax;
}

Screen& Screen::current()
{
    Screen* installed = g_installed.load();
    return installed ? *installed : g_processScreen;
}

void Screen::install(Screen* screen) { g_installed.store(screen); }

} // namespace host
