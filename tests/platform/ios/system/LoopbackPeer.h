#pragma once

// The far end of a test's connections: a listening TCP socket on a
// loopback address and a kernel-chosen port, accepting on request.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace vyr {

class LoopbackPeer {
public:
    explicit LoopbackPeer(int family = AF_INET, int backlog = 8) : m_family(family)
    {
        m_listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET6) {
            auto& any = reinterpret_cast<sockaddr_in6&>(address);
            any.sin6_family = AF_INET6;
            any.sin6_addr = in6addr_loopback;
            length = sizeof any;
        } else {
            auto& any = reinterpret_cast<sockaddr_in&>(address);
            any.sin_family = AF_INET;
            any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof any;
        }
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, backlog) != 0)
            return;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                    : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
    }
    ~LoopbackPeer()
    {
        closeAccepted();
        ::close(m_listener);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int32_t port() const { return m_port; }
    const char* host() const { return m_family == AF_INET6 ? "::1" : "127.0.0.1"; }

    // Blocks until a client connects.
    int accept()
    {
        closeAccepted();
        m_accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        return m_accepted;
    }
    void sendText(const std::string& text) { ::send(m_accepted, text.data(), text.size(), MSG_NOSIGNAL); }
    std::string receive(size_t count)
    {
        std::string text;
        char chunk[4096];
        while (text.size() < count) {
            const ssize_t got = ::recv(m_accepted, chunk, std::min(sizeof chunk, count - text.size()), 0);
            if (got <= 0)
                break;
            text.append(chunk, size_t(got));
        }
        return text;
    }
    void closeAccepted()
    {
        if (m_accepted != -1)
            ::close(m_accepted);
        m_accepted = -1;
    }

private:
    int m_family;
    int m_listener = -1;
    int m_accepted = -1;
    int32_t m_port = 0;
};

} // namespace vyr
