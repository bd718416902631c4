/*
 * Holds a screen's geometry and hands out the installed screen, or a default one.
 */
#include "platform/host/screen/Screen.h"

#include <atomic>

namespace host {

namespace {
Screen g_processScreen;
std::atomic<Screen*> g_installed{nullptr};
}

Screen::Screen(const ScreenRect& bounds, const ScreenRect& visibleBounds, int32_t colorDepth)
    : m_bounds(bounds), m_visibleBounds(visibleBounds), m_colorDepth(colorDepth)
{
}

bool Screen::overlaps(const ScreenRect& area) const
{
    // Edges that only touch do not count: an area starting at x 1024 misses a 0 to 1024 screen.
    // The last two tests reject empty areas lying inside.
    return area.xmin < m_bounds.xmax && m_bounds.xmin < area.xmax && area.ymin < m_bounds.ymax
           && m_bounds.ymin < area.ymax && area.xmin < area.xmax && area.ymin < area.ymax;
}

Screen& Screen::current()
{
    Screen* installed = g_installed.load();
    return installed ? *installed : g_processScreen;
}

void Screen::install(Screen* screen) { g_installed.store(screen); }

} // namespace host
