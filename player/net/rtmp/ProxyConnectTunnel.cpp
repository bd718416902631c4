/*
 * Opens a tunnel through an HTTP proxy on a socket the caller has already connected. The request
 * is written, the reply is collected up to the blank line that ends its headers, and a 200 status
 * wraps the socket in a transport that replays any surplus bytes first. One deadline spans writing
 * and reading, and each failure closes the socket and returns a result without a transport.
 */
#include "player/net/rtmp/ProxyConnectTunnel.h"

#include <algorithm>
#include <chrono>
#include <cstring>


namespace coreplayer {

namespace {

// The socket behind the proxy's reply: the bytes that came with the reply
// go first.
class PrefixedTransport final : public RtmpTransport {
public:
    PrefixedTransport(std::unique_ptr<RtmpTransport> socket, std::string surplus)
        : m_socket(std::move(socket)), m_surplus(std::move(surplus))
    {
    }

    // Surplus and socket bytes are never mixed in one call, so a read may return fewer bytes than
    // asked: with 5 surplus bytes and a count of 3, the calls give 3, then 2, and the next goes to
    // the socket.
    int32_t read(uint8_t* destination, int32_t count) override
    {
        if (m_taken < m_surplus.size()) {
            const size_t n = std::min(m_surplus.size() - m_taken, size_t(std::max(count, 0)));
            std::memcpy(destination, m_surplus.data() + m_taken, n);
            m_taken += n;
            return int32_t(n);
        }
        return m_socket->read(destination, count);
    }
    int32_t write(const uint8_t* bytes, int32_t count) override { return m_socket->write(bytes, count); }
    void close() override { m_socket->close(); }
    bool localAddress(IPAddress& address) override { return m_socket->localAddress(address); }

private:
    std::unique_ptr<RtmpTransport> m_socket;
    std::string m_surplus;
    size_t m_taken = 0;
};

using Deadline = std::chrono::steady_clock::time_point;

// The proxy's own time, not the movie's clock: a network peer's delay.
bool pastDeadline(Deadline deadline)
{
    return std::chrono::steady_clock::now() > deadline;
}

bool writeAll(RtmpTransport& socket, const std::string& bytes, Deadline deadline)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const int32_t n = socket.write(reinterpret_cast<const uint8_t*>(bytes.data()) + written,
                                       int32_t(bytes.size() - written));
        // A write of 0 bytes is tried again until the deadline. The negative test must precede the
        // size_t conversion, which would turn -1 into a huge count.
        if (n < 0 || pastDeadline(deadline))
            return false;
        written += size_t(n);
    }
    return true;
}

} // namespace

std::string ProxyConnectTunnel::requestLine(const std::string& host, int32_t port, int32_t swfVersion)
{
    return "CONNECT " + host + ":" + std::to_string(port) + (swfVersion < 17 ? " HTTP/1.1 \r\n\r\n" : " HTTP/1.1\r\n\r\n");
}

// Works by position: in "HTTP/1.1 200 OK" the code starts at index 9. The length test also keeps
// substr from throwing on a short reply.
std::string ProxyConnectTunnel::statusOf(const std::string& head)
{
    return head.size() >= 12 ? head.substr(9, 3) : std::string();
}

ProxyTunnelResult ProxyConnectTunnel::open(std::unique_ptr<RtmpTransport> socket, const std::string& host,
                                           int32_t port, int32_t swfVersion)
{
    ProxyTunnelResult result;
    const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    if (!writeAll(*socket, requestLine(host, port, swfVersion), deadline)) {
        socket->close();
        return result;
    }
    // The whole header block, however the proxy splits it, within a bound
    // of time and size.
    std::string reply;
    size_t end = std::string::npos;
    while ((end = reply.find("\r\n\r\n")) == std::string::npos) {
        if (reply.size() >= kHeaderLimit || pastDeadline(deadline))
            break;
        uint8_t buffer[512];
        // The request shrinks near the limit so the reply cannot outgrow kHeaderLimit: with 8000
        // bytes held, at most 192 more are read.
        const int32_t n = socket->read(buffer, int32_t(std::min(sizeof buffer, kHeaderLimit - reply.size())));
        if (n < 0)
            break;
        reply.append(reinterpret_cast<const char*>(buffer), size_t(n));
    }
    if (end == std::string::npos) {
        socket->close();
        return result;
    }
    const std::string status = statusOf(reply.substr(0, end));
    if (status != "200") {
        result.authFailed = status == "401";
        socket->close();
        return result;
    }
    // Skips the 4 bytes of the blank line; when nothing follows, the surplus is empty and reads go
    // straight to the socket.
    result.transport = std::make_unique<PrefixedTransport>(std::move(socket), reply.substr(end + 4));
    return result;
}

} // namespace coreplayer
