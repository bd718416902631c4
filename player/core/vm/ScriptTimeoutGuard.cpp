#include "player/core/vm/ScriptTimeoutGuard.h"

#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {

ScriptTimeoutGuard::ScriptTimeoutGuard(PlayerVmCore* core)
    : m_core(core), m_armed(!core->scriptTimeoutClock().isArmed())
{
    if (m_armed)
        m_core->armScriptTimeout();
}

ScriptTimeoutGuard::~ScriptTimeoutGuard()
{
    if (m_armed)
        m_core->disarmScriptTimeout();
}

} // namespace coreplayer
