// An open session: round-trip samples from echoes, timestamps and echoes
// on what it sends, keepalive with its retransmission back-off and
// give-up, the idle close and the close handshake with its lingers, the
// mobility check, and the instance's ping after an hour of silence.

#include <gtest/gtest.h>

#include <vector>

#include "tests/player/net/rtmfp/InstanceFixture.h"

namespace coreplayer::rtmfp {
namespace {

// Drives two peers on a simulated network whose clock the tests advance, then reads one session
// from both ends: its state, its estimates and the datagrams each host sent. open() builds the
// pair so that a flow uses the initiator's end while the responder's end has no user, which the
// idle tests depend on. fromInitiator() hands the responder packets built by the test, and a
// network filter that returns false loses datagrams which still count as sent. TearDown() gives
// back the flow and both session references before the base fixture's own teardown.
class SessionTest : public InstanceFixture {
protected:
    // Two peers with a session, the initiator's held by a flow.
    void open(uint32_t keepalive = 0)
    {
        a = addPeer("10.0.0.1", 1);
        b = addPeer("10.0.0.2", 2);
        a->instance->setKeepalivePeriod(keepalive);
        flow = a->openFlowTo({b->host}, b->fingerprint());
        ASSERT_TRUE(openBetween(a, b));
        network.runFor(50);
        // Kept past their removal from the tables, for the test to read.
        initiator = a->sessionWith(b->host);
        responder = b->sessionWith(a->host);
        // The idle test reads kClosed from the responder when its instance already counts 0
        // sessions, which takes a reference of the test's own.
        initiator->retain();
        responder->retain();
    }
    void TearDown() override
    {
        // The two hourly tests at the end never call open(), so the flow and both sessions can
        // still be null here.
        if (flow)
            flow->release();
        releaseIfSet(initiator);
        releaseIfSet(responder);
        InstanceFixture::TearDown();
    }
    // Seals the chunks with the initiator's session, stamps them with the current tick and
    // delivers them to b, so the effect can be checked right after the call. The default echo of
    // -1 lies outside the 16-bit range and means none. A host in via makes the packet arrive from
    // that address instead of a's.
    void fromInitiator(const std::vector<ReadChunk>& chunks, int32_t echo = -1, const RtmfpTestHost* via = nullptr,
                       const Bytes& trailing = {})
    {
        deliver(b, sessionDatagram(initiator, chunks, uint16_t(network.clock() / 4), echo, trailing),
                via ? via : a->host);
    }
    // One tick is 4 ms, so the 16-bit value wraps every 262.144 s. Differences have to be cast
    // back to uint16_t to stay right across the wrap.
    uint16_t tickNow() const { return uint16_t(network.clock() / 4); }

    Peer* a = nullptr;
    Peer* b = nullptr;
    SendFlow* flow = nullptr;
    Session* initiator = nullptr;
    Session* responder = nullptr;
};

TEST_F(SessionTest, RoundTripSamplesComeFromNewEchoesWithinHalfTheTickRange)
{
    open();
    EXPECT_EQ(responder->srtt(), 200u);
    EXPECT_EQ(responder->erto(), 3000u);
    // Echoing the current tick measures 0 ms, yet srtt is kept at 1. The rto follows as 1 + 4 x 0
    // + 201 = 202, and erto stops at its floor of 250.
    fromInitiator({{kChunkPing, {}}}, tickNow());
    EXPECT_EQ(responder->srtt(), 1u) << "a sample of 0 ticks";
    EXPECT_EQ(responder->rto(), 202u);
    EXPECT_EQ(responder->erto(), 250u);
    // 25 ticks are 100 ms. The variation becomes (3 x 0 + |1 - 100|) / 4 = 24 in whole numbers,
    // and four times that gives the 96 in the rto.
    fromInitiator({{kChunkPing, {}}}, uint16_t(tickNow() - 25));
    EXPECT_EQ(responder->srtt(), 13u) << "(7 x 1 + 100) / 8";
    EXPECT_EQ(responder->rttvar(), 24u);
    EXPECT_EQ(responder->rto(), 13u + 96 + 201);
    network.runFor(40);
    // 40 ms are 10 ticks, so taking off 10 and 25 yields exactly the echo value sent before the
    // wait.
    fromInitiator({{kChunkPing, {}}}, uint16_t(network.clock() / 4 - 10 - 25));
    EXPECT_EQ(responder->srtt(), 13u) << "the same echo again: no sample";
    // Half of the 65536 tick values is 32768. An age of 32767 is refused and leaves the estimate
    // alone, so 32766 is the largest that counts.
    fromInitiator({{kChunkPing, {}}}, uint16_t(tickNow() - 32767));
    EXPECT_EQ(responder->srtt(), 13u) << "32767 ticks: no sample";
    fromInitiator({{kChunkPing, {}}}, uint16_t(tickNow() - 32766));
    EXPECT_NE(responder->srtt(), 13u) << "32766 ticks: a sample";

    RtmfpTestHost* elsewhere = network.addHost("10.0.0.7");
    // Going away and back leaves the address as it was but discards the estimate. The next sample
    // of 40 ticks then counts as a first one: srtt 160, and half of it, 80, as the variation.
    responder->setFarAddress(elsewhere->address());
    responder->setFarAddress(a->host->address());
    fromInitiator({{kChunkPing, {}}}, uint16_t(tickNow() - 40));
    EXPECT_EQ(responder->srtt(), 160u) << "a first sample again after the address changed";
    EXPECT_EQ(responder->rttvar(), 80u);
}

TEST_F(SessionTest, PacketsOfOneTickShareATimestampAndAnUnchangedEchoIsNotRepeated)
{
    open();
    network.runFor(3);
    const uint16_t sent = tickNow();
    fromInitiator({{kChunkPing, {}}});
    network.runFor(20);
    const size_t before = b->host->sent.size();
    // The clock stands still between the two pings, so both fall into the same tick.
    responder->sendPing();
    responder->sendPing();
    network.runFor(1);
    ASSERT_EQ(b->host->sent.size(), before + 2);
    // Within the low four bits, 0x08 marks a timestamp, 0x04 an echo and 0x02 the responder's
    // mode. The two values differ in the echo bit alone.
    uint8_t firstFlags = 0, secondFlags = 0;
    chunksOf(b->host->sent[before].bytes, initiator->crypto(), &firstFlags);
    const Datagram first = b->host->sent[before].bytes;
    chunksOf(b->host->sent[before + 1].bytes, initiator->crypto(), &secondFlags);
    EXPECT_EQ(firstFlags & 0x0F, 0x0E) << "timestamp, echo, responder mode";
    EXPECT_EQ(secondFlags & 0x0F, 0x0A) << "the same echo is not sent twice";
    // The echo carries the time the timestamp waited, in ticks.
    PacketBuffer reader;
    uint32_t length = 0;
    // The first 4 bytes hold the scrambled session id, which is not part of the encrypted packet.
    ASSERT_TRUE(a->adapter->decryptPacket(initiator->crypto(), first.data() + 4, uint32_t(first.size() - 4),
                                          reader.receiveArea(), &length));
    ASSERT_TRUE(reader.readHeader(length));
    EXPECT_EQ(reader.timestampEcho(), uint16_t(sent + 5)) << "20 ms later";
    // Saved now because the same reader is filled again with the second packet.
    const uint16_t firstStamp = reader.timestamp();
    const Datagram& second = b->host->sent[before + 1].bytes;
    ASSERT_TRUE(a->adapter->decryptPacket(initiator->crypto(), second.data() + 4, uint32_t(second.size() - 4),
                                          reader.receiveArea(), &length));
    ASSERT_TRUE(reader.readHeader(length));
    EXPECT_EQ(reader.timestamp(), firstStamp);
}

TEST_F(SessionTest, KeepaliveBacksOffItsRetransmissionsAndGivesUp)
{
    open(20000);
    a->instance->setNoAckLimit(45000);
    // Nothing arrives from here on, so no answer can stop the retransmissions.
    network.setFilter([](const RtmfpTestHost&, const LinkAddress&, Datagram&) { return false; });
    // Gives the keepalive interval a known starting point, the time of this last send.
    initiator->sendPing();
    network.runFor(1);
    const size_t before = a->host->sent.size();
    const uint64_t lastSend = a->host->sent.back().time;
    network.runFor(60000);
    std::vector<uint64_t> times;
    const auto packets = sessionPacketsSent(a->host, before, responder, &times);
    ASSERT_GE(packets.size(), 6u);
    EXPECT_EQ(times[0] - lastSend, 20000u) << "the keepalive interval after the last send";
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(packets[i].size(), 1u);
        EXPECT_EQ(packets[i][0].type, kChunkPing);
        EXPECT_TRUE(packets[i][0].payload.empty());
    }
    std::vector<uint64_t> gaps;
    for (size_t i = 1; i < 6; ++i)
        gaps.push_back(times[i] - times[i - 1]);
    // Each gap is the one before times the square root of 2, 3000 x 1.4142 = 4243 for instance.
    // The fifth would be about 12000 and is held at 10000.
    EXPECT_EQ(gaps, (std::vector<uint64_t>{3000, 4243, 6000, 8485, 10000})) << "ERTO growing by 1.414";
    // About 60 s have passed unanswered, more than the 45 s set above, so the session still goes
    // by the limit it was opened with.
    EXPECT_EQ(initiator->state(), Session::kOpen) << "the limit of a session made before it changed";
    network.runFor(100000);
    EXPECT_EQ(initiator->state(), Session::kNearClose) << "120 s without an answer";
}

TEST_F(SessionTest, AnIdleSessionClosesPolitelyAndTheFarEndLingers)
{
    open();
    // The responder's keying message marks its opening; the loop keeps the time of the last one
    // sent.
    uint64_t opened = 0;
    for (const auto& sent : b->host->sent) {
        if (startupType(sent.bytes) == kChunkResponderKeying)
            opened = sent.time;
    }
    ASSERT_TRUE(network.runUntil([&] { return responder->state() != Session::kOpen; }, 400000));
    EXPECT_EQ(network.time() - opened, 300000u) << "no user for 300 s from the open";
    network.runFor(100);
    EXPECT_EQ(responder->state(), Session::kClosed) << "acknowledged at once";
    EXPECT_EQ(b->instance->sessionCount(), 0);
    EXPECT_EQ(initiator->state(), Session::kFarCloseLinger);
    const uint64_t asked = network.time();
    ASSERT_TRUE(network.runUntil([&] { return a->instance->sessionCount() == 0; }, 30000));
    // The clock was read 100 ms after the request, and the linger began when the request arrived,
    // 10 ms after it was sent. That leaves 18910 ms.
    EXPECT_EQ(network.time() - asked, 19000u - 100 + 10) << "the far close lingers 19 s from the request";
}

TEST_F(SessionTest, UnansweredCloseRequestsRepeatEveryFiveSecondsForNinetySeconds)
{
    open();
    // Loses whatever a sends. The close requests still reach a, and its acknowledgements are
    // recorded as sent but never reach b.
    network.setFilter([&](const RtmfpTestHost& from, const LinkAddress&, Datagram&) { return &from != a->host; });
    responder->addUser();
    responder->dropUser();
    const size_t before = b->host->sent.size();
    const size_t acksBefore = a->host->sent.size();
    ASSERT_TRUE(network.runUntil([&] { return responder->state() == Session::kNearClose; }, 400000));
    const uint64_t closing = network.time();
    network.runUntil([&] { return b->instance->sessionCount() == 0; }, 100000);
    EXPECT_EQ(network.time() - closing, 90000u);
    std::vector<uint64_t> times;
    const auto packets = sessionPacketsSent(b->host, before, initiator, &times);
    ASSERT_EQ(packets.size(), 18u) << "at 0, 5, ... 85 s";
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i][0].type, kChunkCloseRequest);
        EXPECT_EQ(times[i] - times[0], 5000u * i);
    }
    int acknowledgements = 0;
    for (const auto& packet : sessionPacketsSent(a->host, acksBefore, responder))
        acknowledgements += packet[0].type == kChunkCloseAcknowledgement;
    // Requests at 0, 5, 10 and 15 s fall within the linger; the one at 20 s comes too late for an
    // answer.
    EXPECT_EQ(acknowledgements, 4) << "each request of its 19 s linger acknowledged";
    EXPECT_EQ(initiator->state(), Session::kClosed);
}

TEST_F(SessionTest, ANewFarAddressIsCheckedBeforeItIsTakenButNotAfterADamagedChunk)
{
    open();
    const uint8_t hello[] = {1, 2, 3};
    // Gives the responder a receive flow, whose listener later counts the address change.
    ASSERT_TRUE(flow->write(hello, sizeof hello));
    network.runFor(2000);
    ASSERT_EQ(b->listener->messages.size(), 1u);
    RtmfpTestHost* moved = network.addHost("10.0.0.5", 4000);
    size_t before = b->host->sent.size();
    // The trailing bytes announce a chunk of 9 bytes with none following. The ping ahead of it is
    // still answered, but the packet starts no address check.
    fromInitiator({{kChunkPing, {1}}}, -1, moved, bytesFromHex("100009"));
    network.runFor(1);
    EXPECT_EQ(sessionPacketsSent(b->host, before, initiator).size(), 1u) << "only the reply";
    EXPECT_EQ(b->host->sent.back().to, a->host->linkAddress()) << "the reply goes to the session's address";

    before = b->host->sent.size();
    fromInitiator({{kChunkPing, {2}}}, -1, moved);
    network.runFor(1);
    std::vector<LinkAddress> destinations;
    const auto packets = sessionPacketsSent(b->host, before, initiator, nullptr, &destinations);
    ASSERT_EQ(packets.size(), 2u);
    // Points into packets, which therefore has to stay unchanged while check is used.
    const ReadChunk* check = nullptr;
    for (size_t i = 0; i < packets.size(); ++i) {
        if (packets[i][0].type == kChunkPing) {
            check = &packets[i][0];
            EXPECT_EQ(destinations[i], moved->linkAddress());
        }
    }
    ASSERT_NE(check, nullptr);
    // A marker byte of 0, then 8 bytes, then a 32-byte digest: 41 in all.
    EXPECT_EQ(check->payload.size(), 1u + 8 + 32);
    EXPECT_EQ(check->payload[0], 0x00);
    EXPECT_TRUE(responder->farAddress().equals(&a->host->address())) << "not moved before the answer";

    const Bytes answer = check->payload;
    Bytes forged = answer;
    // Flips one bit in the digest's last byte and leaves the rest of the answer genuine.
    forged.back() ^= 1;
    fromInitiator({{kChunkPingReply, forged}}, -1, moved);
    EXPECT_TRUE(responder->farAddress().equals(&a->host->address())) << "a wrong digest changes nothing";
    fromInitiator({{kChunkPingReply, answer}}, -1, moved);
    EXPECT_TRUE(responder->farAddress().equals(&moved->address()));
    network.runFor(1);
    EXPECT_EQ(b->listener->addressChanges, 1) << "its receive flow told, once";
    // The lookup by address has to follow the move, so the old address finds nothing any more.
    EXPECT_EQ(b->sessionWith(moved), responder);
    EXPECT_EQ(b->sessionWith(a->host), nullptr);
    // Replaying the accepted answer from the old address must not move the session back.
    fromInitiator({{kChunkPingReply, answer}}, -1, a->host);
    EXPECT_TRUE(responder->farAddress().equals(&moved->address())) << "a nonce is taken once";
}

TEST_F(SessionTest, AfterAnHourOfSilenceOnlyTheSessionThatSentLongestAgoIsPinged)
{
    a = addPeer("10.0.0.1", 1);
    b = addPeer("10.0.0.2", 2);
    Peer* c = addPeer("10.0.0.3", 3);
    // 100000 s is far beyond the hour tested, so no session's own keepalive adds a packet.
    for (Peer* peer : {a, b, c})
        peer->instance->setKeepalivePeriod(100000000);
    SendFlow* toB = a->openFlowTo({b->host}, b->fingerprint());
    SendFlow* toC = a->openFlowTo({c->host}, c->fingerprint());
    SendFlow* fromB = nullptr;
    SendFlow* fromC = nullptr;
    ASSERT_TRUE(openBetween(a, b));
    ASSERT_TRUE(openBetween(a, c));
    // Flows in both directions give each end a user, which keeps the idle close out of the hour.
    fromB = b->openFlowTo({a->host}, a->fingerprint());
    fromC = c->openFlowTo({a->host}, a->fingerprint());
    ASSERT_EQ(fromB->session(), b->sessionWith(a->host)) << "the open session serves the new flow";
    network.runFor(1000);
    // c is pinged 10 ms before b, which makes its session the one that sent longest ago.
    a->sessionWith(c->host)->sendPing();
    network.runFor(10);
    a->sessionWith(b->host)->sendPing();
    network.runFor(10);
    network.setFilter([](const RtmfpTestHost&, const LinkAddress&, Datagram&) { return false; });
    const size_t before = a->host->sent.size();
    const uint64_t silentFrom = a->host->sent.back().time;
    // The extra 20 s would show a second ping, to b or to c, if one followed the first.
    network.runFor(3600000 + 20000);
    ASSERT_EQ(a->host->sent.size(), before + 1);
    EXPECT_EQ(a->host->sent.back().to, c->host->linkAddress());
    EXPECT_EQ(a->host->sent.back().time - silentFrom, 3600000u);
    for (SendFlow* each : {toB, toC, fromB, fromC})
        each->release();
}

TEST_F(SessionTest, WithNoOpenSessionTheHourlyCheckSendsNothing)
{
    a = addPeer("10.0.0.1", 1);
    network.runFor(3600000 + 20000);
    EXPECT_TRUE(a->host->sent.empty());
}

} // namespace
} // namespace coreplayer::rtmfp
