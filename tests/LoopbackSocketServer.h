#pragma once

// A TCP server of the tests' own on a loopback address and a port the
// kernel picks: each connection, one after the other, is handed to the
// test's handler on the server's thread, then closed. Accepting stops when
// the server goes; a handler must end by itself (its reads time out after
// a few seconds).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace vyr {

class LoopbackSocketServer {
public:
    // What a connection may do: read and write its descriptor.
    class Connection {
    public:
        explicit Connection(int fd) : m_fd(fd) {}
        int fd() const { return m_fd; }
        // Up to count bytes, fewer when the peer closes or stays silent.
        std::string receive(size_t count)
        {
            std::string text;
            char chunk[4096];
            while (text.size() < count) {
                const ssize_t got = ::recv(m_fd, chunk, std::min(sizeof chunk, count - text.size()), 0);
                if (got <= 0)
                    break;
                text.append(chunk, size_t(got));
            }
            return text;
        }
        // What one read brings; empty at the peer's close.
        std::string receiveSome()
        {
            char chunk[65536];
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            return got > 0 ? std::string(chunk, size_t(got)) : std::string();
        }
        bool send(const std::string& bytes)
        {
            for (size_t sent = 0; sent < bytes.size();) {
                const ssize_t wrote = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (wrote <= 0)
                    return false;
                sent += size_t(wrote);
            }
            return true;
        }

    private:
        int m_fd;
    };
    using Handler = std::function<void(Connection&)>;

    // family AF_INET (127.0.0.1, or another address of 127.0.0.0/8 and a
    // port given) or AF_INET6 (::1).
    explicit LoopbackSocketServer(Handler handler, int family = AF_INET, const char* address = "127.0.0.1",
                                  int32_t port = 0)
        : m_handler(std::move(handler))
    {
        listenOnLoopback(family, address, port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackSocketServer()
    {
        m_stopping = true;
        m_thread.join();
        ::close(m_listener);
    }
    LoopbackSocketServer(const LoopbackSocketServer&) = delete;
    LoopbackSocketServer& operator=(const LoopbackSocketServer&) = delete;

    int32_t port() const { return m_port; }
    int32_t connections() const { return m_connections; }

private:
    void listenOnLoopback(int family, const char* text, int32_t port)
    {
        m_listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage address{};
        socklen_t length;
        if (family == AF_INET6) {
            auto& any = reinterpret_cast<sockaddr_in6&>(address);
            any.sin6_family = AF_INET6;
            any.sin6_addr = in6addr_loopback;
            any.sin6_port = htons(uint16_t(port));
            length = sizeof any;
        } else {
            auto& any = reinterpret_cast<sockaddr_in&>(address);
            any.sin_family = AF_INET;
            any.sin_port = htons(uint16_t(port));
            if (inet_pton(AF_INET, text, &any.sin_addr) != 1 || (ntohl(any.sin_addr.s_addr) >> 24) != 127)
                return;
            length = sizeof any;
        }
        const int reuse = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 16) != 0)
            return;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                    : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
    }

    void serve()
    {
        while (!m_stopping) {
            pollfd listener{m_listener, POLLIN, 0};
            if (poll(&listener, 1, 20) != 1)
                continue;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_connections;
            timeval limit{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            Connection connection(fd);
            m_handler(connection);
            ::close(fd);
        }
    }

    Handler m_handler;
    int m_listener = -1;
    int32_t m_port = 0;
    std::atomic<int32_t> m_connections{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace vyr
