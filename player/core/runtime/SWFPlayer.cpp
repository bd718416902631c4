#include "player/core/runtime/SWFPlayer.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/runtime/VyrRuntime.h"
#include "vm/gc/GCThreadScope.h"

namespace coreplayer {

namespace {

SWFPlayer* g_holder = nullptr;

} // namespace

SWFPlayer::SWFPlayer(TVgc::GC* gc) : m_gc(gc), m_globals(PlatformGlobals::create()) {}

SWFPlayer::~SWFPlayer()
{
    delete m_player;
    delete m_globals;
    if (g_holder == this)
        g_holder = nullptr;
}

SWFPlayer* SWFPlayer::instance(bool debuggerMode, const std::string& bundleFolder)
{
    if (g_holder)
        return g_holder;
    g_holder = new SWFPlayer(VyrRuntime::instance().gc());
    if (g_holder->m_globals && g_holder->m_gc) {
        g_holder->m_globals->debuggerMode = debuggerMode;
        g_holder->m_globals->bundleFolder = bundleFolder;
        TVgc::GCThreadScope scope(g_holder->m_gc);
        g_holder->m_player = g_holder->m_globals->createPlatformPlayer(g_holder->m_gc);
    }
    return g_holder;
}

} // namespace coreplayer
