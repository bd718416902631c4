/*
 * The constructor starts one thread that serves clients one after another: serve accepts, answer
 * reads the head, stores it and sends the reply, and relay copies bytes until one end closes.
 * Waits for input are polls of 20 ms, so the thread soon notices the stop flag the destructor sets
 * and needs no wake-up descriptor. The test's thread and the proxy's thread share the list of
 * heads under the lock; the stop flag is atomic.
 */
#pragma once

// An HTTP CONNECT proxy of the tests' own on a loopback port: it records
// each request's head, answers with the test's reply, and after a 200 relays
// the bytes both ways to the loopback port the test names (whatever host
// the request asked for), until either side closes or the proxy stops.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rtmptest {

class ConnectProxyServer {
public:
    ConnectProxyServer(int32_t relayPort, std::string reply) : m_relayPort(relayPort), m_reply(std::move(reply))
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads
        // back. m_port stays 0 if one of the three calls fails.
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_listener, 8) == 0
            && getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ConnectProxyServer()
    {
        // The flag goes up before the join, or the join would not return. The listener closes
        // after it, so the thread never polls a closed descriptor.
        m_stopping = true;
        m_thread.join();
        ::close(m_listener);
    }
    ConnectProxyServer(const ConnectProxyServer&) = delete;
    ConnectProxyServer& operator=(const ConnectProxyServer&) = delete;

    int32_t port() const { return m_port; }
    std::vector<std::string> heads() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_heads;
    }

private:
    void serve()
    {
        while (!m_stopping) {
            pollfd listener{m_listener, POLLIN, 0};
            if (poll(&listener, 1, 20) != 1)
                continue;
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                answer(client);
                ::close(client);
            }
        }
    }

    void answer(int client)
    {
        std::string head;
        char byte;
        // Reads one byte at a time so nothing behind the blank line is consumed: what a client
        // sends early stays in the socket for relay. A head that reaches 8192 bytes ends the loop
        // too.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
            pollfd readable{client, POLLIN, 0};
            if (m_stopping || poll(&readable, 1, 20) < 0)
                return;
            if (readable.revents && ::recv(client, &byte, 1, 0) != 1)
                return;
            if (readable.revents)
                head.push_back(byte);
        }
        {
            // Stored before the reply goes out, so a test whose client has read the reply finds
            // the head in heads().
            std::lock_guard<std::mutex> hold(m_lock);
            m_heads.push_back(head);
        }
        ::send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
        // The status code follows the nine characters of "HTTP/1.1 ". The reply must have at least
        // nine characters, as compare throws on a shorter one.
        if (m_reply.compare(9, 3, "200") == 0)
            relay(client);
    }

    void relay(int client)
    {
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(m_relayPort));
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[8192];
            while (!m_stopping) {
                if (poll(ends, 2, 20) < 0)
                    break;
                bool over = false;
                for (int i = 0; i < 2 && !over; ++i) {
                    if (!ends[i].revents)
                        continue;
                    const ssize_t n = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
                    // ends[1 - i] is the other side. A closed side gives n == 0 and ends both
                    // directions; n is tested first so that -1 never becomes a size.
                    over = n <= 0 || ::send(ends[1 - i].fd, buffer, size_t(n), MSG_NOSIGNAL) != n;
                }
                if (over)
                    break;
            }
        }
        ::close(server);
    }

    const int32_t m_relayPort;
    const std::string m_reply;
    int m_listener = -1;
    int32_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_heads;
    std::thread m_thread;
};

} // namespace rtmptest
