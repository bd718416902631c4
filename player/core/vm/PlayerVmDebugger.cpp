#include "player/core/vm/PlayerVmDebugger.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/DebuggerSettings.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

PlayerVmDebugger::~PlayerVmDebugger()
{
    if (m_session >= 0 && ::close(m_session) != 0)
        TVgc::logMessage("debugger session: closing the connection failed: %s\n", std::strerror(errno));
}

bool PlayerVmDebugger::filterException(razuvez::ExceptionRecord*, bool) { return false; }

bool PlayerVmDebugger::openSession(CorePlayer* player)
{
    if (hasSession())
        return true;
    DebuggerSettings settings;
    player->readDebuggerSettings(settings);
    if (!settings.listenForConnection)
        return false;
    // An empty host is the loopback address.
    m_session = player->acceptDebuggerConnection(settings.localHostOnly ? "" : "0.0.0.0", settings.port);
    return hasSession();
}

} // namespace coreplayer
