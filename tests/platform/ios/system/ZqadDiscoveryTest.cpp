// Proxy discovery against a proxy of the test's own on 127.0.0.1 (the
// request goes nowhere else): the request it reads, the answers counted and
// acknowledged, and the sources turned away.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/ios/system/ZqadDiscovery.h"
#include "player/net/rtmp/ZqadPacket.h"

namespace vyr {
namespace {

using coreplayer::ZqadPacket;

// Builds an IPv4 socket address from a port in host byte order. Despite the name, any dotted
// address can be given, which the source checks use; port 0 lets the system choose one when
// binding.
sockaddr_storage loopback(uint16_t port, const char* address = "127.0.0.1")
{
    sockaddr_storage storage{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    inet_pton(AF_INET, address, &v4->sin_addr);
    return storage;
}

// Builds the datagram of a proxy's answer. The id decides whether the answer belongs to a request,
// and the text carries the proxy's address and affinity.
std::vector<uint8_t> answer(uint32_t id, const std::string& text)
{
    ZqadPacket packet;
    packet.op = 2;
    packet.transactionId = id;
    const std::string vendor = ZqadPacket::kVendorText;
    packet.addOption(ZqadPacket::kVendorClass, std::vector<uint8_t>(vendor.begin(), vendor.end()));
    packet.addOption(ZqadPacket::kMessageType, {5});
    packet.addOption(ZqadPacket::kVendorSpecific, std::vector<uint8_t>(text.begin(), text.end()));
    return packet.serialise();
}

// Reads the first request, answers it as told, and counts the
// acknowledgements that come back.
class ScriptedProxy {
public:
    ScriptedProxy()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_storage address = loopback(0);
        socklen_t length = sizeof(sockaddr_in);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), length);
        // Reads back the port the system chose. This happens before any thread runs, so port() can
        // be handed to the discovery at once.
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }
    ~ScriptedProxy()
    {
        // The thread polls and reads this descriptor, so it has to end before the close.
        join();
        close(m_fd);
    }
    void join()
    {
        // There may be no thread: the silent proxy never starts one, and the first test has
        // already joined before the destructor comes here.
        if (m_thread.joinable())
            m_thread.join();
    }
    uint16_t port() const { return m_port; }

    // wrongIdFirst: an answer that does not echo the request's id goes
    // first. Listens for acknowledgements until `expected` came.
    void answerWith(std::vector<std::string> texts, bool wrongIdFirst, int expected)
    {
        // Runs on a thread of its own, because the discovery under test keeps the caller busy
        // while it waits for answers.
        m_thread = std::thread([this, texts, wrongIdFirst, expected] {
            uint8_t datagram[2048];
            sockaddr_storage client{};
            socklen_t length = sizeof client;
            pollfd readable{m_fd, POLLIN, 0};
            // If no request comes within five seconds the thread ends, so that join() cannot wait
            // forever.
            if (poll(&readable, 1, 5000) != 1)
                return;
            const ssize_t n = recvfrom(m_fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&client), &length);
            ZqadPacket request;
            if (n <= 0 || !request.parse(datagram, size_t(n)))
                return;
            requestText.assign(request.option(43)->data.begin(), request.option(43)->data.end());
            if (wrongIdFirst) {
                const auto bytes = answer(request.transactionId + 1, "tag=zqadresp;proxyinfo=10.9.9.9:1935");
                sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&client), length);
            }
            for (const std::string& text : texts) {
                const auto bytes = answer(request.transactionId, text);
                sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&client), length);
            }
            // The request went out twice: the second copy is read past.
            while (poll(&readable, 1, 1000) == 1) {
                const ssize_t got = recv(m_fd, datagram, sizeof datagram, 0);
                // An acknowledgement is a single zero byte, so the second copy of the request is
                // not counted. The loop ends at the expected number or after a second without a
                // datagram.
                if (got == 1 && datagram[0] == 0 && ++acknowledgements == expected)
                    break;
            }
        });
    }

    // Written by the thread without a lock, like the counter below; read them only after join().
    std::string requestText;
    int acknowledgements = 0;

private:
    int m_fd = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

TEST(ZqadDiscoveryPlatform, AnswersThatEchoTheRequestAreCountedAndAcknowledged)
{
    ScriptedProxy proxy;
    // The destinations are static and outlast the test. They are cleared right after the
    // discovery, ahead of the ASSERT that could leave the test early.
    ZqadDiscovery::setDestinations({loopback(proxy.port())});
    proxy.answerWith({"tag=zqadresp;proxyinfo=10.0.0.5:1935;affinity=3", "tag=zqadresp;proxyinfo=10.0.0.6:1936;affinity=1",
                      "tag=zqadresp;affinity=0"},
                     true, 2);
    coreplayer::ZqadProxyInfo chosen;
    const bool found = ZqadDiscovery::discoverOne(proxy.port(), "rtmp://media.example/app", 5, 500, chosen);
    ZqadDiscovery::setDestinations({});
    proxy.join();
    ASSERT_TRUE(found);
    EXPECT_EQ("10.0.0.6", chosen.host);
    EXPECT_EQ(1936, chosen.port);
    // The timestamp differs from run to run, so the text is compared in two pieces around it. The
    // 5 passed to the discovery appears as the zone.
    EXPECT_EQ(0u, proxy.requestText.find("tag=zqadreq;timestamp="));
    EXPECT_NE(std::string::npos, proxy.requestText.find(";zone=5;uri=rtmp://media.example/app"));
    // The answer of another id and the one without a proxy are not acknowledged.
    EXPECT_EQ(2, proxy.acknowledgements);
}

TEST(ZqadDiscoveryPlatform, AnswersComeOnlyFromThisHostLinkLocalOrALocalSubnet)
{
    EXPECT_TRUE(ZqadDiscovery::acceptableSource(loopback(67)));
    EXPECT_TRUE(ZqadDiscovery::acceptableSource(loopback(67, "169.254.3.4")));
    // A documentation address is on none of this machine's subnets.
    EXPECT_FALSE(ZqadDiscovery::acceptableSource(loopback(67, "203.0.113.77")));
    sockaddr_storage v6{};
    auto* address = reinterpret_cast<sockaddr_in6*>(&v6);
    address->sin6_family = AF_INET6;
    inet_pton(AF_INET6, "fe80::5", &address->sin6_addr);
    EXPECT_TRUE(ZqadDiscovery::acceptableSource(v6));
    // Only the address is replaced; family and storage stay as set for the link-local one.
    inet_pton(AF_INET6, "2001:db8::5", &address->sin6_addr);
    EXPECT_FALSE(ZqadDiscovery::acceptableSource(v6));
}

TEST(ZqadDiscoveryPlatform, WithoutAnswersNothingIsChosen)
{
    // Its socket is bound but no thread reads it, so the request goes to a real port and no answer
    // comes back.
    ScriptedProxy silent;
    ZqadDiscovery::setDestinations({loopback(silent.port())});
    coreplayer::ZqadProxyInfo chosen;
    EXPECT_FALSE(ZqadDiscovery::discoverOne(silent.port(), "", 0, 50, chosen));
    ZqadDiscovery::setDestinations({});
}

} // namespace
} // namespace vyr
