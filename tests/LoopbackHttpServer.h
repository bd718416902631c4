#pragma once

// An HTTP/1.1 server of the tests' own on a loopback address (127.0.0.1
// unless another is asked for, to stand for a second host) and a port the
// kernel picks, plain or over TLS: it answers each connection's one request with
// the next scripted response, as raw bytes, and records the requests, with
// the parts of a multipart upload.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <condition_variable>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MultipartReceiver.h"

namespace vyr {

struct RecordedHttpRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers; // in the order sent
    std::string body;
    // The parts of a multipart/form-data body; none for another body or a
    // malformed one.
    std::optional<std::vector<ReceivedPart>> parts;

    // The first value of that name, empty without one.
    std::string header(const char* name) const
    {
        for (const auto& field : headers) {
            if (strcasecmp(field.first.c_str(), name) == 0)
                return field.second;
        }
        return "";
    }
    bool hasHeader(const char* name) const
    {
        for (const auto& field : headers) {
            if (strcasecmp(field.first.c_str(), name) == 0)
                return true;
        }
        return false;
    }
    std::vector<std::string> headerNames() const
    {
        std::vector<std::string> names;
        for (const auto& field : headers)
            names.push_back(field.first);
        return names;
    }
};

class LoopbackHttpServer {
public:
    // tls: the server's context, kept by the caller while the server runs;
    // null serves plain HTTP. address: an address of 127.0.0.0/8. port: 0
    // for one the kernel picks (port() is 0 when that one was taken).
    explicit LoopbackHttpServer(SSL_CTX* tls = nullptr, const char* address = "127.0.0.1", int32_t port = 0)
        : m_address(address), m_tls(tls), m_port(port)
    {
        listenOnLoopback();
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
        ::close(m_listener);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int32_t port() const { return m_port; }
    std::string url(const char* path) const
    {
        return std::string(m_tls ? "https" : "http") + "://" + m_address + ":" + std::to_string(port()) + path;
    }

    // The next connection gets these bytes, then is closed. Without one
    // scripted, a connection gets 404.
    void respond(std::string raw) { script(std::make_shared<const std::string>(std::move(raw)), false); }
    // The same, kept for every connection after the scripted ones.
    void respondAlways(std::string raw)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_always = std::make_shared<const std::string>(std::move(raw));
    }
    // A request for this path gets these bytes, however often it comes,
    // before any scripted response.
    void respondAt(const std::string& path, std::string raw)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_routes[path] = std::make_shared<const std::string>(std::move(raw));
    }
    // Sends the bytes, then keeps the connection open and silent until
    // release() or the server's end.
    void respondAndStall(std::string raw) { script(std::make_shared<const std::string>(std::move(raw)), true); }
    void release()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    // Sends the bytes in pieces of pieceBytes, pauseMs apart.
    void respondDribbled(std::string raw, size_t pieceBytes, int pauseMs)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_script.push_back({std::make_shared<const std::string>(std::move(raw)), false, pieceBytes, pauseMs});
    }
    // Basic authentication: a request without this Authorization value
    // ("Basic " and the base64 of "user:password") gets 401 with a Basic
    // challenge, and the scripted responses wait for one that has it.
    void requireAuthorization(std::string value)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_authorization = std::move(value);
    }
    // Every request gets the bytes the function makes of it, on the
    // server's thread, before any route or scripted response.
    void respondWith(std::function<std::string(const RecordedHttpRequest&)> answer)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answer = std::move(answer);
    }
    // Reads no request at all: the connection stays open and silent.
    void readNothing()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_readNothing = true;
    }

    std::vector<RecordedHttpRequest> requests() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }
    size_t connections() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_connections;
    }

    static std::string response(int status, const std::string& body, const std::string& fieldLines = "")
    {
        return "HTTP/1.1 " + std::to_string(status) + " Status\r\n" + fieldLines +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

private:
    struct Scripted {
        std::shared_ptr<const std::string> raw;
        bool stall;
        size_t pieceBytes = 0;
        int pauseMs = 0;
    };

    // One side of a connection, plain or TLS.
    class Connection {
    public:
        Connection(int fd, SSL_CTX* tls) : m_fd(fd)
        {
            if (!tls)
                return;
            m_session = SSL_new(tls);
            SSL_set_fd(m_session, fd);
            m_secured = SSL_accept(m_session) == 1;
        }
        ~Connection()
        {
            if (m_session) {
                if (m_secured)
                    SSL_shutdown(m_session);
                SSL_free(m_session);
            }
            ::close(m_fd);
        }
        bool usable() const { return !m_session || m_secured; }
        long receive(char* into, size_t capacity)
        {
            return m_session ? SSL_read(m_session, into, int(capacity)) : ::recv(m_fd, into, capacity, 0);
        }
        bool send(const std::string& bytes, size_t pieceBytes = 0, int pauseMs = 0)
        {
            for (size_t sent = 0; sent < bytes.size();) {
                if (pieceBytes && sent)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                const size_t chunk = std::min<size_t>(bytes.size() - sent, pieceBytes ? pieceBytes : 1 << 20);
                const long wrote = m_session ? SSL_write(m_session, bytes.data() + sent, int(chunk))
                                             : ::send(m_fd, bytes.data() + sent, chunk, MSG_NOSIGNAL);
                if (wrote <= 0)
                    return false;
                sent += size_t(wrote);
            }
            return true;
        }

    private:
        int m_fd;
        SSL* m_session = nullptr;
        bool m_secured = false;
    };

    void listenOnLoopback()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(m_port));
        m_port = 0;
        if (inet_pton(AF_INET, m_address.c_str(), &address.sin_addr) != 1
            || (ntohl(address.sin_addr.s_addr) >> 24) != 127)
            return;
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 16) != 0)
            return;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }

    void script(std::shared_ptr<const std::string> raw, bool stall)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_script.push_back({std::move(raw), stall});
    }

    bool stopping() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_stopping;
    }

    void serve()
    {
        // A client gone mid-write must not stop the test process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stopping()) {
            pollfd listener{m_listener, POLLIN, 0};
            if (poll(&listener, 1, 20) == 1)
                answer(::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC));
        }
    }

    void answer(int fd)
    {
        if (fd < 0)
            return;
        // A client that sends nothing fails its test rather than hanging the server.
        timeval limit{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::unique_lock<std::mutex> hold(m_lock);
        ++m_connections;
        if (m_readNothing) {
            m_changed.wait(hold, [this] { return m_stopping || m_released; });
            ::close(fd);
            return;
        }
        hold.unlock();
        Connection connection(fd, m_tls);
        RecordedHttpRequest request;
        if (!connection.usable() || !readRequest(connection, request))
            return;
        hold.lock();
        m_requests.push_back(request);
        if (!m_authorization.empty() && request.header("Authorization") != m_authorization) {
            hold.unlock();
            connection.send(response(401, "who?", "WWW-Authenticate: Basic realm=\"loopback\"\r\n"));
            return;
        }
        Scripted next{m_always, false};
        if (m_answer) {
            const auto answer = m_answer;
            hold.unlock();
            next = Scripted{std::make_shared<const std::string>(answer(request)), false};
            hold.lock();
        } else if (const auto route = m_routes.find(request.target); route != m_routes.end()) {
            next = Scripted{route->second, false};
        } else if (!m_script.empty()) {
            next = m_script.front();
            m_script.pop_front();
        }
        hold.unlock();
        // One request a connection: the answer says so, so that no client
        // sends its next request on a connection being closed.
        const std::string notFound = response(404, "", "Connection: close\r\n");
        connection.send(next.raw ? *next.raw : notFound, next.pieceBytes, next.pauseMs);
        if (next.stall) {
            hold.lock();
            m_changed.wait(hold, [this] { return m_stopping || m_released; });
        }
    }

    static bool readRequest(Connection& connection, RecordedHttpRequest& request)
    {
        std::string received;
        size_t headEnd;
        char buffer[16384];
        while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
            const long got = connection.receive(buffer, sizeof buffer);
            if (got <= 0)
                return false;
            received.append(buffer, size_t(got));
        }
        parseHead(received.substr(0, headEnd), request);
        request.body = received.substr(headEnd + 4);
        const size_t length = std::strtoull(request.header("Content-Length").c_str(), nullptr, 10);
        while (request.body.size() < length) {
            const long got = connection.receive(buffer, sizeof buffer);
            if (got <= 0)
                return false;
            request.body.append(buffer, size_t(got));
        }
        if (request.hasHeader("Content-Type"))
            request.parts = MultipartReceiver::parse(request.header("Content-Type"), request.body);
        return true;
    }

    static void parseHead(const std::string& head, RecordedHttpRequest& request)
    {
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const size_t value = line.find_first_not_of(' ', colon + 1);
            request.headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
        }
    }

    int m_listener = -1;
    std::string m_address;
    SSL_CTX* m_tls;
    int32_t m_port = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Scripted> m_script;
    std::shared_ptr<const std::string> m_always;
    std::map<std::string, std::shared_ptr<const std::string>> m_routes;
    std::function<std::string(const RecordedHttpRequest&)> m_answer;
    std::vector<RecordedHttpRequest> m_requests;
    std::string m_authorization;
    size_t m_connections = 0;
    bool m_readNothing = false;
    bool m_released = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vyr
