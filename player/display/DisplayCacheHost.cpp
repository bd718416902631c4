/*
 * Answers what bitmap caches ask by passing each question on to the display list or its player. It
 * keeps nothing but a reference to the list, which must therefore outlive it.
 */
#include "player/display/DisplayCacheHost.h"

#include "player/core/net/DebuggerConsole.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/render/surface/HeapBitmapSurface.h"

namespace coreplayer {

std::unique_ptr<PlatformBitmap> DisplayCacheHost::createCacheSurface(int32_t width, int32_t height, uint32_t format,
                                                                     uint32_t flags)
{
    return HeapBitmapSurface::makeDrawable(width, height, format, flags);
}

BitmapCache* DisplayCacheHost::bitmapCache()
{
    return &m_list.player()->bitmapCache();
}

bool DisplayCacheHost::drawsWithGpu() const
{
    // Asked afresh on each call, since the answer changes with the player's render mode and the
    // attached view.
    return m_list.getGPURenderer() != nullptr;
}

bool DisplayCacheHost::bitmapSizeAllowed(int32_t width, int32_t height)
{
    return m_list.player()->isBitmapSizeAllowed(width, height);
}

int32_t DisplayCacheHost::swfVersion()
{
    return m_list.governingSwfVersion();
}

// The debugger names the warning by its id; the sizes are its arguments.
void DisplayCacheHost::sendWarning(int32_t id, const char* width, const char* height)
{
    // With no debugger console the warning is dropped.
    if (DebuggerConsole* console = m_list.player()->seams().debuggerConsole)
        console->consoleMessage(id, nullptr, width, height);
}

} // namespace coreplayer
