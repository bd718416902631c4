// Session start-up between instances on the virtual link: the four-way
// handshake on both sides, the hellos' and keyings' schedules and the
// give-up, candidates and redirects, cookies' ages and changes, datagrams
// that arrive before the keys, simultaneous opens, replacement of a peer's
// session, and silence while closing.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "tests/player/net/rtmfp/InstanceFixture.h"

namespace coreplayer::rtmfp {
namespace {

class SessionStartupTest : public InstanceFixture {
protected:
    std::vector<uint8_t> startupTypesSent(const RtmfpTestHost* host)
    {
        std::vector<uint8_t> types;
        for (const auto& sent : host->sent) {
            if (const uint8_t type = startupType(sent.bytes))
                types.push_back(type);
        }
        return types;
    }
};

TEST_F(SessionStartupTest, HelloCookieKeyingAndOpenOnBothSides)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Peer* b = addPeer("10.0.0.2", 2);
    SendFlow* flow = a->openFlowTo({b->host}, b->fingerprint());
    ASSERT_NE(flow, nullptr);
    ASSERT_TRUE(openBetween(a, b));
    network.runFor(100);
    Session* initiator = a->sessionWith(b->host);
    Session* responder = b->sessionWith(a->host);
    EXPECT_TRUE(initiator->isInitiator());
    EXPECT_FALSE(responder->isInitiator());
    EXPECT_EQ(initiator->farSessionId(), responder->id());
    EXPECT_EQ(responder->farSessionId(), initiator->id());
    EXPECT_EQ(flow->session(), initiator) << "the flow took the session";
    EXPECT_EQ(initiator->userCount(), 1);
    EXPECT_EQ(startupTypesSent(a->host), (std::vector<uint8_t>{kChunkInitiatorHello, kChunkInitiatorKeying}));
    EXPECT_EQ(startupTypesSent(b->host), (std::vector<uint8_t>{kChunkResponderHello, kChunkResponderKeying}));
    EXPECT_EQ(a->host->deliveredEvents, (std::vector<int32_t>{1, 2, 0, 7, 8, 0}));
    EXPECT_EQ(b->host->deliveredEvents, (std::vector<int32_t>{3, 4, 5, 6, 0}));
    EXPECT_EQ(a->instance->heldCount(), 0);
    EXPECT_EQ(b->instance->heldCount(), 0);
    // Both ends hold the same keys: each end's packets read under the
    // other's session crypto.
    initiator->sendPing();
    network.runFor(100);
    const Datagram& ping = a->host->sent.back().bytes;
    const auto chunks = chunksOf(ping, responder->crypto());
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].type, kChunkPing);
    const auto reply = chunksOf(b->host->sent.back().bytes, initiator->crypto());
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].type, kChunkPingReply);
    flow->close();
    flow->release();
}

TEST_F(SessionStartupTest, HellosGoAtTheDelayThenOneAndAHalfSecondsLongerEachTime)
{
    Peer* a = addPeer("10.0.0.1", 1);
    RtmfpTestHost* silent = network.addHost("10.0.0.9");
    RtmfpTestHost* other = network.addHost("10.0.0.10");
    SendFlow* flow = a->openFlowTo({silent, other}, {}, 300);
    ASSERT_NE(flow, nullptr);
    const uint64_t start = network.time();
    network.runFor(20000);
    std::vector<uint64_t> times, otherTimes;
    for (const auto& sent : a->host->sent) {
        if (sent.to == silent->linkAddress())
            times.push_back(sent.time - start);
        else if (sent.to == other->linkAddress())
            otherTimes.push_back(sent.time - start);
    }
    EXPECT_EQ(times, (std::vector<uint64_t>{0, 1500, 4500, 9000, 15000}));
    EXPECT_EQ(otherTimes, (std::vector<uint64_t>{300, 1800, 4800, 9300, 15300})) << "staggered";
    const auto chunks = chunksOf(a->host->sent.front().bytes);
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_EQ(chunks[0].payload.size(), 17u);
    EXPECT_EQ(chunks[0].payload[0], 0x00) << "no discriminator: one zero byte, then the tag";
    network.runFor(75000);
    EXPECT_FALSE(flow->isOpen()) << "given up at 95 s";
    EXPECT_EQ(a->instance->sessionCount(), 0);
    flow->release();
}

} // namespace
} // namespace coreplayer::rtmfp
