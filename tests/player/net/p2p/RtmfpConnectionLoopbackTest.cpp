// The connection's network thread on the shell's real sockets, pipes and
// wait: a library peer of the tests on the loopback opens a session to a
// serverless connection by its peer id, which takes the keying through its
// sockets, task pipe and timers; a stop then closes the session politely
// and ends the thread. Streams a peer opens wait for the player's decision
// within their bound; against the tests' rendezvous server the connection's
// own flow gets its answers, and the server's vanishing loses the
// connection.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/ios/system/PlatformRtmfpNetwork.h"
#include "player/net/p2p/FlowKinds.h"
#include "player/net/p2p/RtmfpConnection.h"
#include "player/net/p2p/StreamFlowRecord.h"
#include "player/net/rtmfp/FlowSignature.h"
#include "player/net/rtmfp/RecvFlow.h"
#include "player/net/rtmp/MediaMessage.h"
#include "tests/player/net/p2p/RendezvousServer.h"
#include "tests/player/net/rtmp/Amf0Bytes.h"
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
    void connectionLost() override { ++lostCount; }
    void messageReceived(MediaMessage* message, StreamFlowRecord*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.emplace_back(message->data(), message->data() + message->dataSize());
        message->release();
    }
    MediaMessage* takeOutgoing(RtmpStreamEndpoint*& stream) override
    {
        stream = nullptr;
        std::lock_guard<std::mutex> lock(mutex);
        if (outgoing.empty())
            return nullptr;
        MediaMessage* message = outgoing.front();
        outgoing.pop_front();
        return message;
    }
    void queue(uint8_t type, const std::vector<uint8_t>& payload)
    {
        MediaMessage* message = MediaMessage::create(uint32_t(payload.size()));
        message->setType(type);
        message->append(payload.data(), uint32_t(payload.size()));
        std::lock_guard<std::mutex> lock(mutex);
        outgoing.push_back(message);
    }
    size_t receivedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received.size();
    }

    std::vector<std::string> statuses;
    std::atomic<int> closedCount{0};
    std::atomic<int> lostCount{0};
    std::mutex mutex;
    std::deque<MediaMessage*> outgoing;
    std::vector<std::vector<uint8_t>> received;
};

// Polls until the condition holds, at most the wall-clock limit (ms).
bool within(uint32_t limitMs, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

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

// A peer opens streams towards a serverless connection: they wait for the
// player, at most as many as the connection takes peers; one whose flow
// closes before the decision is refused without a second release, and the
// close lets every one still waiting go once (the leak and use checks of
// the sanitizers hold it to that).
TEST_F(RtmfpConnectionLoopbackTest, StreamsAPeerOpensWaitForThePlayerWithinTheirBound)
{
    vyr::PlatformRtmfpNetwork network;
    QuietOwner owner;
    // The stream that takes a peer's flow outlives the connection.
    StreamFlowRecord stream;
    auto connection = std::make_unique<RtmfpConnection>(&network, &owner);
    connection->setMaxPeerConnections(2);
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    const uint16_t port = connection->localPort(RtmfpConnection::kIPv4);
    auto* adapter = static_cast<rtmfp::DefaultCryptoAdapter*>(connection->instance()->crypto());
    uint8_t* fingerprint = nullptr;
    uint32_t fingerprintLength = 0;
    ASSERT_TRUE(adapter->fingerprintDiscriminator(&adapter->ownCertificate(), &fingerprint, &fingerprintLength));
    const Bytes discriminator(fingerprint, fingerprint + fingerprintLength);
    rtmfp::clibFree(fingerprint);
    std::thread thread([&] { connection->run(); });

    rtmfp::UdpPeer peer(12, AF_INET);
    ASSERT_TRUE(peer.isOpen());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    const sockaddr* candidates[] = {reinterpret_cast<const sockaddr*>(&to)};
    std::vector<rtmfp::SendFlow*> flows;
    for (uint64_t stream : {5, 6, 7}) {
        rtmfp::FlowSignature* signature = rtmfp::FlowSignature::makeStreamSignature(0, stream);
        rtmfp::SendFlow* flow = peer.m_instance->openFlowWithDiscriminator(
            candidates, 1, 0, discriminator.data(), uint32_t(discriminator.size()), signature, 65536, 3, 0);
        signature->release();
        ASSERT_NE(flow, nullptr);
        flows.push_back(flow);
    }
    auto runPeerUntil = [&](const std::function<bool()>& done) {
        const uint32_t start = peer.now();
        while (!done() && peer.now() - start < 10000) {
            if (peer.runOnce())
                continue;
            pollfd socket{peer.fd(), POLLIN, 0};
            poll(&socket, 1, int(std::min<uint32_t>(peer.wait(), 20)));
        }
        return done();
    };
    ASSERT_TRUE(runPeerUntil([&] { return flows[0]->isBound(); }));
    const uint8_t message[] = {20, 0, 0, 0, 0, 5};
    for (rtmfp::SendFlow* flow : flows)
        flow->write(message, sizeof message);
    // Two wait; the third is refused.
    EXPECT_TRUE(runPeerUntil([&] { return connection->pendingPeerCount() == 2 && flows[2]->flags() & rtmfp::SendFlow::kExceptionReceived; }));
    EXPECT_EQ(connection->pendingPeerCount(), 2u);

    // The newest waiting stream's flow ends before the player decides.
    rtmfp::RecvFlow* newest = nullptr;
    ASSERT_TRUE(connection->runCommand([&] { newest = connection->firstPendingPeer(); }));
    ASSERT_NE(newest, nullptr);
    flows[1]->close();
    // Acknowledged whole: the connection has seen the flow end.
    ASSERT_TRUE(runPeerUntil([&] { return flows[1]->flags() & rtmfp::SendFlow::kFinished; }));
    bool taken = true;
    ASSERT_TRUE(connection->runCommand([&] { taken = connection->decidePeerStream(newest, nullptr); }));
    EXPECT_FALSE(taken);
    EXPECT_EQ(connection->pendingPeerCount(), 1u);

    // The player takes the other: it becomes the stream's anchoring flow,
    // let go with the stream's flows when the connection closes.
    ASSERT_TRUE(connection->runCommand([&] {
        rtmfp::RecvFlow* oldest = connection->firstPendingPeer();
        taken = oldest && connection->decidePeerStream(oldest, &stream);
    }));
    EXPECT_TRUE(taken);
    EXPECT_EQ(connection->pendingPeerCount(), 0u);
    EXPECT_TRUE(stream.accepted);
    EXPECT_NE(stream.targetFlow, nullptr);

    connection->requestStop();
    runPeerUntil([&] { return connection->state() == RtmfpConnection::kClosed; });
    thread.join();
    EXPECT_EQ(connection->pendingPeerCount(), 0u);
    EXPECT_TRUE(stream.incoming.empty());
    for (rtmfp::SendFlow* flow : flows)
        flow->release();
    connection.reset();
}

// A peer's stream of two flows: a Flow Sync on one holds that flow's later
// messages at the barrier until the sync of the same id has come on the
// other too (as many flows as it names); then both go on.
TEST_F(RtmfpConnectionLoopbackTest, AFlowSyncHoldsAStreamsFlowUntilEveryFlowItNamesHasReachedIt)
{
    vyr::PlatformRtmfpNetwork network;
    QuietOwner owner;
    StreamFlowRecord stream;
    stream.streamId = 5;
    auto connection = std::make_unique<RtmfpConnection>(&network, &owner);
    ASSERT_TRUE(connection->connect("", 0, "rtmfp:"));
    const uint16_t port = connection->localPort(RtmfpConnection::kIPv4);
    auto* adapter = static_cast<rtmfp::DefaultCryptoAdapter*>(connection->instance()->crypto());
    uint8_t* fingerprint = nullptr;
    uint32_t fingerprintLength = 0;
    ASSERT_TRUE(adapter->fingerprintDiscriminator(&adapter->ownCertificate(), &fingerprint, &fingerprintLength));
    const Bytes discriminator(fingerprint, fingerprint + fingerprintLength);
    rtmfp::clibFree(fingerprint);
    std::thread thread([&] { connection->run(); });

    rtmfp::UdpPeer peer(13, AF_INET);
    ASSERT_TRUE(peer.isOpen());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    const sockaddr* candidates[] = {reinterpret_cast<const sockaddr*>(&to)};
    rtmfp::SendFlow* flows[2] = {};
    for (rtmfp::SendFlow*& flow : flows) {
        rtmfp::FlowSignature* signature = rtmfp::FlowSignature::makeStreamSignature(0, 5);
        flow = peer.m_instance->openFlowWithDiscriminator(candidates, 1, 0, discriminator.data(),
                                                          uint32_t(discriminator.size()), signature, 65536, 3, 0);
        signature->release();
        ASSERT_NE(flow, nullptr);
    }
    auto runPeerUntil = [&](const std::function<bool()>& done) {
        const uint32_t start = peer.now();
        while (!done() && peer.now() - start < 10000) {
            if (peer.runOnce())
                continue;
            pollfd socket{peer.fd(), POLLIN, 0};
            poll(&socket, 1, int(std::min<uint32_t>(peer.wait(), 20)));
        }
        return done();
    };
    // Acknowledged whole: the connection has taken every fragment.
    auto acknowledged = [&](rtmfp::SendFlow* flow) { return flow->queuedFragments() == 0; };
    ASSERT_TRUE(runPeerUntil([&] { return flows[0]->isBound(); }));
    const uint8_t opening[] = {18, 0, 0, 0, 0, 'o'};
    for (rtmfp::SendFlow* flow : flows)
        flow->write(opening, sizeof opening);
    ASSERT_TRUE(runPeerUntil([&] { return connection->pendingPeerCount() == 2; }));
    bool taken = false;
    ASSERT_TRUE(connection->runCommand([&] {
        taken = connection->decidePeerStream(connection->firstPendingPeer(), &stream);
        taken = connection->decidePeerStream(connection->firstPendingPeer(), &stream) && taken;
    }));
    ASSERT_TRUE(taken);
    ASSERT_TRUE(runPeerUntil([&] { return owner.receivedCount() == 2; }));

    uint8_t sync[kFlowSyncLength];
    writeFlowSync(sync, 1, 2);
    const uint8_t held[] = {18, 0, 0, 0, 1, 'a'};
    flows[0]->write(sync, sizeof sync);
    flows[0]->write(held, sizeof held);
    ASSERT_TRUE(runPeerUntil([&] { return acknowledged(flows[0]); }));
    ASSERT_TRUE(connection->runCommand([] {}));
    EXPECT_EQ(owner.receivedCount(), 2u) << "a message past the barrier went on alone";

    const uint8_t other[] = {18, 0, 0, 0, 1, 'b'};
    flows[1]->write(sync, sizeof sync);
    flows[1]->write(other, sizeof other);
    EXPECT_TRUE(runPeerUntil([&] { return owner.receivedCount() == 4; }));
    {
        std::lock_guard<std::mutex> lock(owner.mutex);
        // Past the barrier each flow goes on in its own order.
        ASSERT_EQ(owner.received.size(), 4u);
        std::vector<std::vector<uint8_t>> released(owner.received.begin() + 2, owner.received.end());
        std::sort(released.begin(), released.end());
        EXPECT_EQ(released, (std::vector<std::vector<uint8_t>>{{'a'}, {'b'}}));
    }

    // The accepted stream answers on its peer's session, as the return
    // flow of the peer's flow that anchors it.
    rtmfp::SendFlow* answer = nullptr;
    bool opened = false;
    ASSERT_TRUE(connection->runCommand([&] {
        opened = connection->openStreamFlow(5, kDataChannel, &stream, "", &answer) && answer && answer->isBound();
        if (opened)
            answer->write(opening, sizeof opening);
    }));
    ASSERT_TRUE(opened);
    ASSERT_TRUE(runPeerUntil([&] { return !peer.m_listener->flows.empty(); }));
    EXPECT_EQ(peer.m_listener->flows.back()->associatedSendFlow(), flows[0]);

    connection->requestStop();
    runPeerUntil([&] { return connection->state() == RtmfpConnection::kClosed; });
    thread.join();
    for (rtmfp::SendFlow* flow : flows)
        flow->release();
    connection.reset();
}

// The connection's own flow to the tests' rendezvous server: the server
// answers on the return flow it opens, which the connection takes as the
// server's. Then the server vanishes: with the limits shortened, the
// session's keepalive goes unanswered, the session closes and the
// connection is lost.
TEST_F(RtmfpConnectionLoopbackTest, TheServersAnswersArriveAndItsVanishingLosesTheConnection)
{
    p2ptest::RendezvousServer server;
    vyr::PlatformRtmfpNetwork network;
    QuietOwner owner;
    std::deque<StreamFlowRecord> streams;
    auto connection = std::make_unique<RtmfpConnection>(&network, &owner);
    connection->setSessionLimits(1500, 500);
    owner.queue(20, rtmptest::Amf0Bytes().string("connect").number(1).null().bytes());
    const std::string url = server.url("app");
    ASSERT_TRUE(connection->connect("127.0.0.1", server.port(), url));
    std::thread thread([&] { connection->run(); });
    connection->outputQueued();
    ASSERT_TRUE(within(10000, [&] { return owner.receivedCount() == 1; })) << "no answer came";
    EXPECT_TRUE(rtmptest::containsText(owner.received[0].data(), owner.received[0].size(),
                                       "NetConnection.Connect.Success"));
    EXPECT_EQ(connection->farId().size(), 64u);
    EXPECT_EQ(connection->nearNonce().size(), 64u);
    bool returned = false;
    ASSERT_TRUE(connection->runCommand([&] { returned = connection->serverReturnFlow() != nullptr; }));
    EXPECT_TRUE(returned);
    EXPECT_EQ(owner.lostCount, 0);
    // A stream of the server rides the session of the server's return flow.
    StreamFlowRecord& serverStream = streams.emplace_back();
    serverStream.streamId = 1;
    bool onServersSession = false;
    ASSERT_TRUE(connection->runCommand([&] {
        rtmfp::SendFlow* flow = nullptr;
        onServersSession = connection->openStreamFlow(1, kDataChannel, &serverStream, "", &flow) && flow &&
                           flow->session() == connection->serverReturnFlow()->session();
    }));
    EXPECT_TRUE(onServersSession);

    server.stop();
    EXPECT_TRUE(within(15000, [&] { return owner.lostCount == 1; })) << "the vanished server kept the connection";
    connection->requestStop();
    thread.join();
    EXPECT_EQ(owner.lostCount, 1);
    connection.reset();
}

} // namespace
} // namespace coreplayer::p2p
