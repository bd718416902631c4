// The connection's network thread on the shell's real sockets, pipes and
// wait: a library peer of the tests on the loopback opens a session to a
// serverless connection by its peer id, which takes the keying through its
// sockets, task pipe and timers; a stop then closes the session politely
// and ends the thread.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>

#include <thread>

#include "platform/ios/system/PlatformRtmfpNetwork.h"
#include "player/net/p2p/RtmfpConnection.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmfp/base/ClibHooks.h"
#include "tests/player/net/rtmfp/UdpTestHost.h"

namespace coreplayer::p2p {
namespace {

using rtmfp::Bytes;

class QuietOwner : public RtmfpConnectionOwner {
public:
    void postStatus(const char* code, const char*) override { statuses.push_back(code); }
    std::string turnProxyHost() override { return {}; }
    void connectionClosed() override { ++closedCount; }

    std::vector<std::string> statuses;
    std::atomic<int> closedCount{0};
};

class RtmfpConnectionLoopbackTest : public TVgc::HeapFixture {};

TEST_F(RtmfpConnectionLoopbackTest, APeerOpensASessionToAServerlessConnectionByItsPeerId)
{
    vyr::PlatformRtmfpNetwork network;
    QuietOwner owner;
    auto connection = std::make_unique<RtmfpConnection>(&network, &owner);
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    const uint16_t port = connection->localPort(RtmfpConnection::kIPv4);
    ASSERT_NE(port, 0);

    // The discriminator naming the connection's certificate, read before
    // its thread owns the library.
    auto* adapter = static_cast<rtmfp::DefaultCryptoAdapter*>(connection->instance()->crypto());
    uint8_t* fingerprint = nullptr;
    uint32_t fingerprintLength = 0;
    ASSERT_TRUE(adapter->fingerprintDiscriminator(&adapter->ownCertificate(), &fingerprint, &fingerprintLength));
    const Bytes discriminator(fingerprint, fingerprint + fingerprintLength);
    rtmfp::clibFree(fingerprint);

    std::thread thread([&] { EXPECT_EQ(connection->run(), 0); });

    rtmfp::UdpPeer peer(11, AF_INET);
    ASSERT_TRUE(peer.isOpen());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    const sockaddr* candidates[] = {reinterpret_cast<const sockaddr*>(&to)};
    rtmfp::SendFlow* flow = peer.m_instance->openFlowWithDiscriminator(
        candidates, 1, 0, discriminator.data(), uint32_t(discriminator.size()), nullptr, 65536, 3, 0);
    ASSERT_NE(flow, nullptr);
    rtmfp::SocketAddress far;
    ASSERT_TRUE(far.setFromSockaddr(reinterpret_cast<const sockaddr*>(&to)));

    auto runPeer = [&](const std::function<bool()>& done) {
        const uint32_t start = peer.now();
        while (!done() && peer.now() - start < 10000) {
            if (peer.runOnce())
                continue;
            pollfd socket{peer.fd(), POLLIN, 0};
            poll(&socket, 1, int(std::min<uint32_t>(peer.wait(), 50)));
        }
        return done();
    };
    auto open = [&] {
        rtmfp::Session* session = peer.m_instance->sessionAt(far);
        return session && session->isOpen();
    };
    EXPECT_TRUE(runPeer(open)) << "no session with the connection's network thread";

    connection->requestStop();
    EXPECT_TRUE(runPeer([&] { return !open(); })) << "the closing connection ends its session";
    thread.join();
    EXPECT_EQ(connection->state(), RtmfpConnection::kClosed);
    EXPECT_EQ(owner.closedCount, 1);
    flow->release();
    connection.reset();
}

} // namespace
} // namespace coreplayer::p2p
