#pragma once

// The telemetry peer of a test on 127.0.0.1 and a port the kernel picks:
// it takes the player's one connection, sends the test's requests and
// keeps every byte the player sends, in order. The test drives it from its
// own thread and waits for it with bounded polls (tests/Eventually.h); both
// sockets close with the peer.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace coreplayer::telemetry_test {

class LoopbackTelemetryPeer {
public:
    LoopbackTelemetryPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackTelemetryPeer()
    {
        if (m_connection >= 0)
            ::close(m_connection);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    LoopbackTelemetryPeer(const LoopbackTelemetryPeer&) = delete;
    LoopbackTelemetryPeer& operator=(const LoopbackTelemetryPeer&) = delete;

    // 0 when no port could be had.
    int32_t port() const { return m_port; }
    bool connected() const { return m_connection >= 0; }

    // Takes the player's connection if it came; never waits.
    bool accept()
    {
        pollfd waiting{m_listener, POLLIN, 0};
        if (m_connection < 0 && ::poll(&waiting, 1, 0) == 1)
            m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        return m_connection >= 0;
    }

    bool send(const std::vector<uint8_t>& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t wrote = ::send(m_connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return false;
            sent += size_t(wrote);
        }
        return true;
    }

    // What arrived since the last call, without waiting; empty too once
    // the player closed its end.
    std::vector<uint8_t> receive()
    {
        std::vector<uint8_t> fresh;
        uint8_t chunk[65536];
        for (;;) {
            const ssize_t got = ::recv(m_connection, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got <= 0)
                break;
            fresh.insert(fresh.end(), chunk, chunk + got);
        }
        m_received.insert(m_received.end(), fresh.begin(), fresh.end());
        return fresh;
    }

    // Every byte received, from the first.
    const std::vector<uint8_t>& received() const { return m_received; }

private:
    int m_listener = -1;
    int m_connection = -1;
    int32_t m_port = 0;
    std::vector<uint8_t> m_received;
};

} // namespace coreplayer::telemetry_test
