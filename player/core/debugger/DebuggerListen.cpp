/*
 * Opens a non-blocking loopback socket, then alternates between sleeping a second, updating the UI
 * and trying to accept. The listening socket is closed before the function returns, whether or not
 * a debugger came, so only the accepted socket passes to the caller.
 */
#include "player/core/debugger/DebuggerListen.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/alert/DebuggerUi.h"
#include "host/runloop/Sleeper.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

void closeListening(int socket)
{
    if (socket >= 0 && ::close(socket) != 0)
        TVgc::logMessage("debugger listen: closing the listening socket failed: %s\n", std::strerror(errno));
}

int openListening(int32_t port)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listening < 0) {
        TVgc::logMessage("debugger listen: no socket: %s\n", std::strerror(errno));
        return -1;
    }
    const int reuse = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0
        || ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listening, 1) != 0) {
        // Logged before the close, which could change errno.
        TVgc::logMessage("debugger listen: port %d refused: %s\n", port, std::strerror(errno));
        closeListening(listening);
        return -1;
    }
    return listening;
}

int tryAccept(int listening)
{
    // The listening socket does not block, so EAGAIN only means that nobody has connected yet and
    // is not logged. The accepted socket is not given SOCK_NONBLOCK and therefore blocks.
    const int accepted = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        TVgc::logMessage("debugger listen: accepting failed: %s\n", std::strerror(errno));
    return accepted;
}

} // namespace

int listenForDebugger(int32_t port, host::DebuggerUi& ui)
{
    if (port <= 0 || port > 65535)
        port = kDebuggerListenPort;
    const int listening = openListening(port);
    if (listening < 0) {
        ui.showListenError(port);
        return -1;
    }
    int accepted = -1;
    bool cancelled = !ui.showWaiting(kDebuggerListenSeconds);
    for (int32_t left = kDebuggerListenSeconds; !cancelled && accepted < 0;) {
        host::Sleeper::current().sleepMs(1000);
        // The sixtieth sleep ends the wait without another try, so the UI is told 60 down to 1 but
        // not 0.
        if (--left == 0)
            break;
        cancelled = !ui.showWaiting(left);
        accepted = tryAccept(listening);
    }
    closeListening(listening);
    // A cancelled wait returns without this message, as the user ended it.
    if (accepted < 0 && !cancelled)
        ui.showNotConnected();
    return accepted;
}

} // namespace coreplayer
