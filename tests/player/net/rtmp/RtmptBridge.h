#pragma once

// An HTTP tunnel server of the tests' own on loopback: it speaks the
// tunnel's paths and relays the bytes of each session to a streaming server
// on a loopback port (nginx's RTMP module), so that the streaming server
// still judges everything inside the tunnel. Each reply carries what the
// streaming server said within a short wait, behind the interval byte 0x01.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/LoopbackHttpServer.h"

namespace rtmptest {

class RtmptBridge {
public:
    explicit RtmptBridge(int32_t streamingPort) : m_streamingPort(streamingPort)
    {
        m_server.respondWith([this](const vyr::RecordedHttpRequest& request) { return answer(request); });
    }
    ~RtmptBridge()
    {
        // The server's thread ends first: no answer runs after this.
        m_server.respondWith([](const vyr::RecordedHttpRequest&) { return std::string(); });
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& session : m_sessions)
            ::close(session.second);
    }
    RtmptBridge(const RtmptBridge&) = delete;
    RtmptBridge& operator=(const RtmptBridge&) = delete;

    int32_t port() const { return m_server.port(); }
    std::vector<vyr::RecordedHttpRequest> requests() const { return m_server.requests(); }

private:
    // The loopback server answers one request a connection, so every reply
    // says the connection closes: a client keeping it would send its next
    // post on a connection the server is closing.
    static std::string reply(const std::string& body)
    {
        return vyr::LoopbackHttpServer::response(200, body, "Connection: close\r\nContent-Type: application/x-zqs\r\n");
    }
    static std::string failure(int status) { return vyr::LoopbackHttpServer::response(status, "", "Connection: close\r\n"); }

    std::string answer(const vyr::RecordedHttpRequest& request)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (request.target == "/zqs/ident2")
            return reply("127.0.0.1\n");
        if (request.target == "/open/1")
            return openSession();
        // "/" command "/" id "/" sequence
        const size_t idStart = request.target.find('/', 1);
        const size_t idEnd = request.target.find('/', idStart + 1);
        if (idStart == std::string::npos || idEnd == std::string::npos)
            return failure(404);
        const std::string command = request.target.substr(0, idStart);
        const auto session = m_sessions.find(request.target.substr(idStart + 1, idEnd - idStart - 1));
        if (session == m_sessions.end())
            return failure(404);
        const int fd = session->second;
        if (command == "/close") {
            ::close(fd);
            m_sessions.erase(session);
            return reply(std::string(1, '\x01'));
        }
        if (command == "/send" && !sendAll(fd, request.body))
            return failure(500);
        return reply("\x01" + receiveAvailable(fd));
    }

    std::string openSession()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(m_streamingPort));
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0)
                ::close(fd);
            return failure(503);
        }
        const std::string id = "session" + std::to_string(++m_opened);
        m_sessions[id] = fd;
        return reply(id + "\n");
    }

    static bool sendAll(int fd, const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    // What the streaming server says within 30 ms, then whatever follows
    // at once.
    static std::string receiveAvailable(int fd)
    {
        std::string received;
        int waitMs = 30;
        for (;;) {
            pollfd readable{fd, POLLIN, 0};
            if (poll(&readable, 1, waitMs) != 1)
                return received;
            char buffer[8192];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return received;
            received.append(buffer, size_t(n));
            waitMs = 5;
        }
    }

    const int32_t m_streamingPort;
    std::mutex m_lock;
    std::map<std::string, int> m_sessions;
    int32_t m_opened = 0;
    // Last, so that its thread ends before the sessions go.
    vyr::LoopbackHttpServer m_server;
};

} // namespace rtmptest
