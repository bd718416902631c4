#pragma once

// A web server of the tests' own on the loopback address: it answers every
// GET with the bytes of one file, a "Range: bytes=N-" request with those
// from byte N (206), each connection closed after its answer, and counts
// the requests.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LoopbackSocketServer.h"

namespace vyr {

class LoopbackFileServer {
public:
    explicit LoopbackFileServer(const std::filesystem::path& file)
        : m_bytes(readAll(file)), m_server([this](LoopbackSocketServer::Connection& c) { answer(c); })
    {
    }

    // The URL of the file under the name.
    std::string url(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.port()) + "/" + name;
    }
    int32_t requests() const { return m_requests; }

private:
    static std::string readAll(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void answer(LoopbackSocketServer::Connection& connection)
    {
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos) {
            const std::string more = connection.receiveSome();
            if (more.empty())
                return;
            request += more;
        }
        ++m_requests;
        size_t from = 0;
        const size_t range = request.find("Range: bytes=");
        if (range != std::string::npos)
            from = std::stoul(request.substr(range + 13));
        if (from > m_bytes.size())
            from = m_bytes.size();
        const std::string body = m_bytes.substr(from);
        std::string head = range == std::string::npos ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 206 Partial Content\r\n";
        head += "Content-Type: video/mp4\r\nAccept-Ranges: bytes\r\nConnection: close\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n";
        if (range != std::string::npos)
            head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(m_bytes.size() - 1) + "/"
                    + std::to_string(m_bytes.size()) + "\r\n";
        connection.send(head + "\r\n" + (request.rfind("HEAD", 0) == 0 ? std::string() : body));
    }

    std::string m_bytes;
    std::atomic<int32_t> m_requests{0};
    LoopbackSocketServer m_server;
};

} // namespace vyr
