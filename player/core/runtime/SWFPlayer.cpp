#include "player/core/runtime/SWFPlayer.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"

namespace coreplayer {

namespace {

SWFPlayer* g_holder = nullptr;

} // namespace

SWFPlayer::SWFPlayer() : m_globals(PlatformGlobals::create()) {}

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
    g_holder = new SWFPlayer();
    if (PlatformGlobals* globals = g_holder->m_globals) {
        globals->debuggerMode = debuggerMode;
        globals->bundleFolder = bundleFolder;
        g_holder->m_player = globals->createPlatformPlayer(nullptr);
    }
    return g_holder;
}

} // namespace coreplayer
