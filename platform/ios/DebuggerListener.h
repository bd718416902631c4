#pragma once

// The shell's wait for a remote debugger that connects to the player: a
// listening socket (backlog 1, not blocking) that is tried once a second
// until a debugger connects or the wait runs out. Only the loopback address
// is listened on unless the caller allows a remote debugger, and an
// accepted peer from elsewhere than the loopback address or the allowed
// machine is closed again: a debugger may read and change everything the
// player holds. Builds without assertions (release builds) never listen.

#include <cstdint>
#include <functional>
#include <string>

namespace vyr {

struct DebuggerListenPolicy {
    // Listening on another address than the loopback address.
    bool allowRemote = false;
    // With allowRemote: the numeric address a remote debugger must connect
    // from; empty accepts any.
    std::string allowedPeer;
};

class DebuggerListener {
public:
    static constexpr int32_t kDefaultPort = 7936;
    static constexpr int32_t kWaitSeconds = 60;
#ifdef NDEBUG
    static constexpr bool kAvailable = false;
#else
    static constexpr bool kAvailable = true;
#endif

    // Port 0 listens on the default port.
    DebuggerListener(std::string host, int32_t port, DebuggerListenPolicy policy = {});
    ~DebuggerListener();
    DebuggerListener(const DebuggerListener&) = delete;
    DebuggerListener& operator=(const DebuggerListener&) = delete;

    // Binds and listens; false when the address is refused or a call
    // failed (the reason goes to the log).
    bool listen();
    int32_t port() const { return m_port; }
    // The port the socket was bound to (the kernel's choice for port 0).
    int32_t boundPort() const;

    // Waits up to the given seconds, told each second of the seconds left;
    // the accepted socket, which the caller owns, or -1.
    int acceptOrTimeOut(int32_t seconds, const std::function<void(int32_t secondsLeft)>& tick = {});

private:
    bool acceptablePeer(const void* address) const;
    // One non-blocking accept: the socket, or -1 when none is waiting.
    int tryAccept();
    void closeListening();

    std::string m_host;
    int32_t m_port;
    DebuggerListenPolicy m_policy;
    int m_socket = -1;
};

} // namespace vyr
