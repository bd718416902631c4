#include "player/core/debugger/CorePlayerDebuggerLink.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {

void CorePlayer::setVmCore(PlayerVmCore* core)
{
    if (core != m_vmCore)
        m_debuggerLink.reset();
    m_vmCore = core;
}

// Only a core in debugger mode has the script VM's debugger a session stops.
CorePlayerDebuggerLink* CorePlayer::openDebuggerSession()
{
    if (!m_debuggerLink && m_vmCore && m_vmCore->vmDebugger())
        m_debuggerLink = std::make_unique<CorePlayerDebuggerLink>(*this);
    return m_debuggerLink.get();
}

} // namespace coreplayer
