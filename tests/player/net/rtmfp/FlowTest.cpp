// Send and receive flows and the session's transmission, case by case:
// fragment sizes and chunks, options, the congestion window and losses,
// acknowledgement timing, buffer advertisements and probes, reassembly and
// delivery modes, refusals and their reports, lingers, the bounds a far
// end cannot pass, and the flow handle.

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <vector>

#include "player/net/rtmfp/FlowSignature.h"
#include "tests/player/net/rtmfp/InstanceFixture.h"

namespace coreplayer::rtmfp {
namespace {

// The encoder returns the length it wrote. That call is an argument of the constructor, so the
// array is filled before its bytes are copied.
Bytes vluBytes(uint64_t value)
{
    uint8_t encoded[kMaxVluBytes];
    return Bytes(encoded, encoded + encodeVlu(value, encoded));
}

// Two peers on a virtual network with one flow from A to B. Tests either send through the flow and
// let simulated time pass, or hand B chunks built by hand under the initiator's keys.
class FlowTest : public InstanceFixture {
protected:
    // The flow is requested first, and the session is then brought up between the two peers. The
    // 50 ms afterwards let the last packets of the opening arrive before a test starts to count.
    void open(bool withMetadata = true)
    {
        a = addPeer("10.0.0.1", 1);
        b = addPeer("10.0.0.2", 2);
        a->sendBufferLimit = 1u << 24;
        flow = a->openFlowTo({b->host}, b->fingerprint(), 0, withMetadata);
        ASSERT_TRUE(openBetween(a, b));
        network.runFor(50);
        initiator = a->sessionWith(b->host);
        responder = b->sessionWith(a->host);
        // The test's own references keep both session records valid for checks after a close.
        // TearDown gives them back.
        initiator->retain();
        responder->retain();
    }
    void TearDown() override
    {
        // Released before the fixture takes down the rest. A test that never opened anything
        // leaves these null.
        releaseIfSet(flow);
        releaseIfSet(initiator);
        releaseIfSet(responder);
        InstanceFixture::TearDown();
    }
    // The size is the seed, so messages of equal length have equal content and a failing run can
    // be repeated.
    bool send(size_t bytes)
    {
        const Bytes message = SeededBytes(uint32_t(bytes)).next(bytes);
        return flow->write(message.data(), uint32_t(message.size()));
    }
    // The data chunks of A's packets from the index on: their types and
    // flag bytes.
    std::vector<std::vector<std::pair<uint8_t, uint8_t>>> dataChunksSent(size_t from,
                                                                         std::vector<uint64_t>* times = nullptr)
    {
        std::vector<std::vector<std::pair<uint8_t, uint8_t>>> packets;
        std::vector<uint64_t> all;
        const auto sent = sessionPacketsSent(a->host, from, responder, &all);
        for (size_t i = 0; i < sent.size(); ++i) {
            std::vector<std::pair<uint8_t, uint8_t>> chunks;
            for (const ReadChunk& chunk : sent[i]) {
                if (chunk.type == kChunkUserData || chunk.type == kChunkNextUserData)
                    chunks.push_back({chunk.type, chunk.payload.at(0)});
            }
            // Packets with only acknowledgements or other chunks are left out, and so are their
            // times, which keeps the two lists in step: times[i] belongs to packets[i].
            if (chunks.empty())
                continue;
            packets.push_back(chunks);
            if (times)
                times->push_back(all[i]);
        }
        return packets;
    }
    // A user data chunk of the initiator's as the responder reads it.
    ReadChunk userData(uint8_t flags, uint64_t flowId, uint64_t sequence, uint64_t offset, const Bytes& options,
                       const Bytes& data)
    {
        // Field order matters to the reader: flags, flow id, sequence, offset, options, data. The
        // offset counts back from the sequence to the forward sequence, up to which nothing more
        // is to be expected: sequence 4 with offset 2 gives up on everything up to 2.
        Bytes payload{uint8_t(options.empty() ? flags : flags | UserData::kOptions)};
        for (uint64_t field : {flowId, sequence, offset}) {
            const Bytes encoded = vluBytes(field);
            payload.insert(payload.end(), encoded.begin(), encoded.end());
        }
        payload.insert(payload.end(), options.begin(), options.end());
        payload.insert(payload.end(), data.begin(), data.end());
        return {kChunkUserData, payload};
    }
    // The options of a connection flow, with its end marker.
    Bytes metadataOptions()
    {
        // For this signature the list is length 4, type 0, the three bytes T, C and 0x01, and then
        // the end marker.
        FlowSignature* signature = FlowSignature::makeConnectionSignature(1);
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        a->codec->encode(signature, &bytes, &length);
        signature->release();
        ByteBuffer options;
        appendOption(0, bytes, length, &options);
        clibFree(bytes);
        Bytes list(options.data(), options.data() + options.length());
        // The zero ends the list. Without it the reader would go on and take the message's data
        // for options.
        list.push_back(0);
        return list;
    }
    void toResponder(const std::vector<ReadChunk>& chunks)
    {
        // Hands the datagram to B at once, so its effects can be checked without running the
        // network. The timestamp counts in units of 4 ms and is cut to 16 bits.
        deliver(b, sessionDatagram(initiator, chunks, uint16_t(network.clock() / 4)), a->host);
    }
    // Drops A's datagrams while the predicate says so.
    void dropFromA(std::function<bool(const Datagram&)> drop)
    {
        // The filter returns true to let a datagram pass. The predicate is asked about A's
        // datagrams only, so one that counts or remembers is not disturbed by B's traffic.
        network.setFilter([this, drop](const RtmfpTestHost& from, const LinkAddress&, Datagram& bytes) {
            return &from != a->host || !drop(bytes);
        });
    }
    // Reads the packet with the responder's keys, so it can be used only once open() has set the
    // session.
    bool isData(const Datagram& bytes)
    {
        for (const ReadChunk& chunk : chunksOf(bytes, responder->crypto()))
            if (chunk.type == kChunkUserData || chunk.type == kChunkNextUserData)
                return true;
        return false;
    }

    Peer* a = nullptr;
    Peer* b = nullptr;
    // A reference owned by the test. The two peers above belong to the fixture.
    SendFlow* flow = nullptr;
    Session* initiator = nullptr;
    Session* responder = nullptr;
};

TEST_F(FlowTest, FragmentsTakeTheRoomTheirOptionsLeave)
{
    open(false);
    // A connection flow's metadata and 15 bytes the reader ignores after
    // it: one option of 20 bytes.
    const Bytes metadata = joined(bytesOfText("TC\x01"), Bytes(15, 0x33));
    ASSERT_TRUE(flow->setSignature(metadata.data(), uint32_t(metadata.size())));
    ASSERT_EQ(flow->options()->length(), 20u);
    struct Case {
        size_t bytes;
        uint64_t fragments;
    };
    // A fragment has room for 1164 bytes. The 20 bytes of the option and the end marker take 21 of
    // them, which leaves 1143, so one byte more makes a second fragment.
    for (const Case& test : {Case{1143, 1}, Case{1144, 2}}) {
        const uint64_t before = flow->nextSequence();
        ASSERT_TRUE(send(test.bytes));
        EXPECT_EQ(flow->nextSequence() - before, test.fragments) << test.bytes << " bytes with options";
    }
    // Long enough for the delayed acknowledgement to come back, after which the flow no longer
    // needs to describe itself.
    network.runFor(1000);
    EXPECT_EQ(flow->options(), nullptr) << "dropped at the first acknowledgement";
    // An empty message still takes one fragment, and 3 * 1164 + 1 = 3493 bytes need a fourth for
    // the last byte.
    for (const Case& test : {Case{1164, 1}, Case{1165, 2}, Case{0, 1}, Case{3 * 1164 + 1, 4}}) {
        const uint64_t before = flow->nextSequence();
        ASSERT_TRUE(send(test.bytes));
        EXPECT_EQ(flow->nextSequence() - before, test.fragments) << test.bytes << " bytes";
    }
}

TEST_F(FlowTest, SmallMessagesShareAPacketAndOptionsGoUntilTheFirstAcknowledgement)
{
    open();
    const size_t before = a->host->sent.size();
    // No time passes between the writes, so the three messages wait together and leave in one
    // packet.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(send(100));
    network.runFor(1000);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(send(100));
    network.runFor(1000);
    const auto packets = dataChunksSent(before);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], (std::vector<std::pair<uint8_t, uint8_t>>{{0x10, 0x80}, {0x11, 0x00}, {0x11, 0x00}}))
        << "one 0x10, two 0x11; options on the first only";
    EXPECT_EQ(packets[1], (std::vector<std::pair<uint8_t, uint8_t>>{{0x10, 0x00}, {0x11, 0x00}}))
        << "no options after the acknowledgement";
}

TEST_F(FlowTest, TheWindowBlocksSendingUntilAnAcknowledgement)
{
    open();
    EXPECT_EQ(initiator->congestionWindow(), 3072u);
    // Nothing from B arrives, so A sees no acknowledgement and the window can open only through a
    // timeout.
    network.setFilter([this](const RtmfpTestHost& from, const LinkAddress&, Datagram&) { return &from != b->host; });
    const size_t before = a->host->sent.size();
    ASSERT_TRUE(send(20000));
    network.runFor(2900);
    // After two packets the weight in flight is still below 3072, so a third may go. It takes the
    // weight past the window, and that blocks the next one. The window is checked before a packet,
    // not against the packet's own size.
    EXPECT_EQ(dataChunksSent(before).size(), 3u) << "3 packets of 1164 bytes fill a window of 3072";
    EXPECT_GT(initiator->inFlightWeight(), 3072u);
    // Carries the time from 2900 to 3100 ms after the write, across the timeout that cuts the
    // window to 1024.
    network.runFor(200);
    EXPECT_EQ(initiator->congestionWindow(), 1024u) << "a timeout with data in flight";
    network.setFilter(nullptr);
    network.runFor(6000);
    EXPECT_GE(initiator->congestionWindow(), 3072u) << "the next acknowledgements of a full window";
}

TEST_F(FlowTest, ThreeLaterAcknowledgementsMakeALossAndTwoDoNot)
{
    for (int messages : {3, 4}) {
        // The first is lost; 2 or 3 later ones are acknowledged.
        SCOPED_TRACE(messages);
        // Each round starts from nothing: the references go first, then the peers, then the
        // network with its filter and clock. The pointers are cleared because open() sets them
        // anew and TearDown would release old ones again.
        releaseIfSet(flow);
        releaseIfSet(initiator);
        releaseIfSet(responder);
        peers.clear();
        flow = nullptr;
        initiator = responder = nullptr;
        network = VirtualNetwork(7);
        open();
        bool dropped = false;
        // Loses the first data packet and nothing else: the flag lets the resent copy through.
        dropFromA([&](const Datagram& bytes) {
            if (dropped || !isData(bytes))
                return false;
            dropped = true;
            return true;
        });
        const size_t before = a->host->sent.size();
        const uint64_t start = network.time();
        // Apart, so that each later one brings an acknowledgement of its own.
        for (int i = 0; i < messages; ++i) {
            // At 10 ms each way, 30 ms is enough for one message to arrive and be acknowledged
            // before the next one leaves.
            ASSERT_TRUE(send(1000));
            network.runFor(30);
        }
        network.runFor(5000);
        std::vector<uint64_t> times;
        const auto packets = dataChunksSent(before, &times);
        ASSERT_EQ(packets.size(), size_t(messages + 1)) << "each once, the lost one twice";
        // The last data packet is the resent one. With four messages the fourth leaves at 90 ms,
        // its acknowledgement is back at about 110, and the resend follows, well under 200. With
        // three there are only two later acknowledgements, so the timeout has to do it.
        const uint64_t resent = times.back() - start;
        if (messages == 3)
            EXPECT_GE(resent, 250u) << "two later acknowledgements: resent at the timeout (ERTO 250 or more)";
        else
            EXPECT_LT(resent, 200u) << "the third later acknowledgement: resent at once";
    }
}

TEST_F(FlowTest, LossesAndAcknowledgementsMoveTheWindowByTheirRules)
{
    open();
    struct Case {
        bool lost;
        uint64_t weightBefore;
        uint64_t window;
        uint64_t threshold;
        uint64_t expectWindow;
        uint64_t expectThreshold;
    };
    // On a loss, 10000 in flight leaves half, 5000; 2000 would leave 1000 and is raised to the
    // floor of 3072; 80000 leaves seven eighths, 70000. The threshold takes the same value. On an
    // acknowledgement with the window full, it grows by 1500 below the threshold (3072 to 4572).
    // With 1000 in flight in a window of 8000 it stays.
    const Case cases[] = {
        {true, 10000, 20000, 0x3FFFFFFF, 5000, 5000},
        {true, 2000, 20000, 0x3FFFFFFF, 3072, 3072},
        {true, 80000, 90000, 0x3FFFFFFF, 70000, 70000},
        {false, 10000, 3072, 0x3FFFFFFF, 4572, 0x3FFFFFFF},
        {false, 20000, 20000, 0x3FFFFFFF, 21500, 0x3FFFFFFF},
        {false, 1000, 8000, 5000, 8000, 5000},
    };
    for (const Case& test : cases) {
        // Window and threshold are set afresh, so no row depends on the one before it.
        initiator->setWindowForTest(test.window, test.threshold);
        initiator->updateWindow(test.lost, test.weightBefore);
        EXPECT_EQ(initiator->congestionWindow(), test.expectWindow) << test.weightBefore;
        EXPECT_EQ(initiator->slowStartThreshold(), test.expectThreshold) << test.weightBefore;
    }
}

TEST_F(FlowTest, ATimeCriticalReverseSeenWithin800MillisecondsMakesTheSessionHindered)
{
    open();
    EXPECT_FALSE(responder->isHindered());
    // A ping with the flag 0x40 in its packet is enough: the session is marked by the packet's
    // flags, not by what the chunk holds.
    deliver(b, sessionDatagram(initiator, {{kChunkPing, {}}}, uint16_t(network.clock() / 4), -1, {}, 0x40), a->host);
    EXPECT_TRUE(responder->isHindered());
    // The same loss is played twice, once hindered and once not: 80000 in flight gives 40000 here
    // and 70000 after the mark has run out.
    responder->setWindowForTest(90000, 0x3FFFFFFF);
    responder->updateWindow(true, 80000);
    EXPECT_EQ(responder->congestionWindow(), 40000u) << "halved, as a hindered session";
    // The mark lapses by time alone; no packet without the flag has to arrive first.
    network.runFor(800);
    EXPECT_FALSE(responder->isHindered());
    responder->setWindowForTest(90000, 0x3FFFFFFF);
    responder->updateWindow(true, 80000);
    EXPECT_EQ(responder->congestionWindow(), 70000u);
}

TEST_F(FlowTest, AcknowledgementsGoAtOnceAfterAGapElseAfter200Milliseconds)
{
    open();
    // A first exchange that is not measured. It gets the flow's opening out of the way, so the
    // next message is plain data in order.
    ASSERT_TRUE(send(10));
    network.runFor(1000);
    // Looks backwards through B's packets for an acknowledgement sent no earlier than A's last
    // packet. The 10 ms of travel to B are taken off, so 0 means that B answered on arrival.
    // Without a match the result is -1.
    auto ackDelay = [&]() {
        const uint64_t sentAt = a->host->sent.back().time;
        for (size_t i = b->host->sent.size(); i-- > 0;) {
            for (const ReadChunk& chunk : chunksOf(b->host->sent[i].bytes, initiator->crypto()))
                if (chunk.type == kChunkAckRanges && b->host->sent[i].time >= sentAt)
                    return int64_t(b->host->sent[i].time - sentAt - 10);
        }
        return int64_t(-1);
    };
    ASSERT_TRUE(send(10));
    network.runFor(1000);
    EXPECT_EQ(ackDelay(), 200) << "in order: delayed";
    bool dropped = false;
    dropFromA([&](const Datagram& bytes) {
        if (dropped || !isData(bytes))
            return false;
        dropped = true;
        return true;
    });
    // This message is lost, and the one 5 ms later shows B the gap.
    ASSERT_TRUE(send(10));
    network.runFor(5);
    ASSERT_TRUE(send(10));
    // 10 ms for the way to B and 5 more, far less than the 200 ms delay, so a delayed
    // acknowledgement could not be found yet.
    network.runFor(15);
    EXPECT_EQ(ackDelay(), 0) << "after a gap: at once";
}

TEST_F(FlowTest, AFullFarBufferIsProbedAtGrowingIntervals)
{
    // Set up by hand instead of through open(), because the listener's mode and capacity must be
    // in place before the first data makes the receive flow.
    a = addPeer("10.0.0.1", 1);
    b = addPeer("10.0.0.2", 2);
    b->listener->mode = RecvFlow::kHold;
    b->listener->capacity = 2048;
    flow = a->openFlowTo({b->host}, b->fingerprint());
    ASSERT_TRUE(openBetween(a, b));
    initiator = a->sessionWith(b->host);
    responder = b->sessionWith(a->host);
    initiator->retain();
    responder->retain();
    // 3000 bytes go past the capacity of 2048. In hold mode nothing is delivered, so the space
    // does not come free.
    ASSERT_TRUE(send(3000));
    network.runFor(500);
    ASSERT_EQ(b->listener->flows.size(), 1u);
    EXPECT_EQ(b->listener->flows[0]->advertisedBlocks(), 0u) << "a full flow in hold mode";
    EXPECT_EQ(flow->farBuffer(), 0u);
    // Gives the sender something to wait with. The far buffer is 0, so the message stays queued
    // and the sender asks for news with probes.
    ASSERT_TRUE(send(10));
    network.runFor(10000);
    std::vector<uint64_t> times;
    std::vector<uint64_t> probes;
    const auto packets = sessionPacketsSent(a->host, 0, responder, &times);
    for (size_t i = 0; i < packets.size(); ++i) {
        if (packets[i][0].type == kChunkBufferProbe)
            probes.push_back(times[i]);
    }
    ASSERT_GE(probes.size(), 4u);
    // The gaps grow by the square root of two, cut to whole milliseconds: 1000, then 1414, then
    // 1999.
    EXPECT_EQ(probes[1] - probes[0], 1000u) << "max(1000, ERTO) after the first";
    EXPECT_EQ(probes[2] - probes[1], 1414u);
    EXPECT_EQ(probes[3] - probes[2], 1999u);
    // Leaving hold delivers what was kept and frees the buffer, so the queued small message can
    // follow. That makes two messages in all.
    b->listener->flows[0]->setMode(RecvFlow::kInOrder);
    network.runFor(3000);
    EXPECT_EQ(b->listener->messages.size(), 2u) << "delivered once out of hold";
    EXPECT_GT(flow->farBuffer(), 0u);
}

TEST_F(FlowTest, TheReceiverAdvertisesItsFreeBlocks)
{
    open();
    ASSERT_TRUE(send(10));
    network.runFor(500);
    EXPECT_EQ(flow->farBuffer(), 16383u * 1024) << "16,776,192 bytes";
    // In order, a message missing its middle stays buffered: the flow
    // still advertises one block when full.
    b->listener->flows[0]->setMode(RecvFlow::kInOrder);
    const Bytes options = metadataOptions();
    // Set before the next chunk, since that chunk creates flow 9, which is to have this capacity.
    b->listener->capacity = 2048;
    // Offset equals sequence in both chunks, so the forward sequence stays at 0 and the receiver
    // must go on waiting for the missing sequence 2.
    toResponder({userData(UserData::kFirst, 9, 1, 1, options, Bytes(1100, 1))});
    toResponder({userData(UserData::kLast, 9, 3, 3, {}, Bytes(1100, 3))});
    ASSERT_EQ(b->listener->flows.size(), 2u);
    // 2 * 1100 bytes are already past the 2048 allowed. The one block still advertised lets the
    // missing fragment come; with none, the message could not be completed and the buffer would
    // not empty.
    EXPECT_EQ(b->listener->flows[1]->bufferedBytes(), 2200u);
    EXPECT_EQ(b->listener->flows[1]->advertisedBlocks(), 1u) << "full, not in hold mode";
    b->listener->flows[1]->setMode(RecvFlow::kHold);
    EXPECT_EQ(b->listener->flows[1]->advertisedBlocks(), 0u) << "full in hold mode";
}

TEST_F(FlowTest, FragmentsReassembleAndDeliverByTheirMode)
{
    open();
    const Bytes options = metadataOptions();
    b->listener->messages.clear();
    // 7, 5, 6: one message when 6 arrives.
    toResponder({userData(UserData::kLast, 20, 7, 3, options, bytesOfText("seven"))});
    // The first chunk had sequence 7 and offset 3, so everything up to 4 counts as done and 5 is
    // next in order. That is why the message can be delivered although nothing before 5 ever came.
    toResponder({userData(UserData::kFirst, 20, 5, 1, {}, bytesOfText("five"))});
    EXPECT_TRUE(b->listener->messages.empty());
    toResponder({userData(UserData::kMiddle, 20, 6, 2, {}, bytesOfText("six"))});
    ASSERT_EQ(b->listener->messages.size(), 1u);
    EXPECT_EQ(b->listener->messages[0].bytes, bytesOfText("fivesixseven"));
    EXPECT_EQ(b->listener->messages[0].firstSequence, 5u);
    EXPECT_EQ(b->listener->messages[0].fragments, 3u);

    for (int32_t mode : {RecvFlow::kInOrder, RecvFlow::kWhenComplete}) {
        SCOPED_TRACE(mode);
        b->listener->messages.clear();
        // Set on the listener before the flow's first chunk, and the flow id differs for each
        // mode, so both rounds start with a new flow.
        b->listener->mode = mode;
        const uint64_t id = 30 + uint64_t(mode);
        // Offset 2 keeps the forward sequence at 0, so sequence 1 is late and not given up. In
        // order, the second message has to wait for it; when complete, it is delivered past the
        // gap.
        toResponder({userData(UserData::kWhole, id, 2, 2, options, bytesOfText("second"))});
        EXPECT_EQ(b->listener->messages.size(), mode == RecvFlow::kWhenComplete ? 1u : 0u) << "past the gap";
        toResponder({userData(UserData::kWhole, id, 1, 1, {}, bytesOfText("first"))});
        ASSERT_EQ(b->listener->messages.size(), 2u);
        EXPECT_EQ(b->listener->messages[mode == RecvFlow::kInOrder ? 0 : 1].bytes, bytesOfText("first"));
    }

    // A forward jump over a missing middle discards the partial message.
    b->listener->messages.clear();
    b->listener->mode = RecvFlow::kInOrder;
    toResponder({userData(UserData::kFirst, 40, 1, 1, options, bytesOfText("a")),
                 userData(UserData::kLast, 40, 3, 3, {}, bytesOfText("c"))});
    // Sequence 4 less offset 2 moves the forward sequence to 2. The missing middle will not come
    // any more, so fragments 1 and 3 cannot form a message and are dropped, and the whole message
    // in 4 is next.
    toResponder({userData(UserData::kWhole, 40, 4, 2, {}, bytesOfText("d"))});
    ASSERT_EQ(b->listener->messages.size(), 1u);
    EXPECT_EQ(b->listener->messages[0].bytes, bytesOfText("d"));
    EXPECT_EQ(responder->recvFlow(40)->bufferedBytes(), 0u);
}

TEST_F(FlowTest, AnUnknownMustUnderstandOptionRefusesTheFlowButItsDataIsAcknowledged)
{
    open();
    Bytes options = metadataOptions();
    // Takes the end marker off, so that another option can go behind the metadata, and puts it
    // back after that option.
    options.pop_back();
    ByteBuffer unknown;
    // Type 5 with no value: an option the receiver does not know but may not skip.
    appendOption(5, nullptr, 0, &unknown);
    options.insert(options.end(), unknown.data(), unknown.data() + unknown.length());
    options.push_back(0);
    const size_t offered = b->listener->flows.size();
    const size_t before = b->host->sent.size();
    toResponder({userData(UserData::kWhole, 50, 1, 0, options, bytesOfText("x"))});
    network.runFor(10);
    EXPECT_EQ(b->listener->flows.size(), offered) << "never offered";
    ASSERT_NE(responder->recvFlow(50), nullptr);
    // The flow's record exists so that the refusal can be reported, but the byte that came with it
    // is not kept.
    EXPECT_EQ(responder->recvFlow(50)->bufferedBytes(), 0u);
    const auto packets = sessionPacketsSent(b->host, before, initiator);
    ASSERT_FALSE(packets.empty());
    ASSERT_GE(packets[0].size(), 2u);
    // The report goes before the acknowledgement in the same packet, so the sender learns of the
    // refusal no later than of the receipt.
    EXPECT_EQ(packets[0][0].type, kChunkFlowException);
    EXPECT_EQ(packets[0][0].payload, joined(vluBytes(50), vluBytes(0))) << "code 0";
    EXPECT_EQ(packets[0][1].type, kChunkAckRanges);
    Acknowledgement ack;
    ASSERT_TRUE(readAcknowledgement(packets[0][1].payload.data(), uint32_t(packets[0][1].payload.size()), &ack));
    // Acknowledging refused data stops the sender from sending it again.
    EXPECT_EQ(ack.cumulative, 1u) << "acknowledged, not stored";
}

TEST_F(FlowTest, AnExceptionReportEndsTheSendFlowAndAbandonsItsQueue)
{
    a = addPeer("10.0.0.1", 1);
    b = addPeer("10.0.0.2", 2);
    // Must be off before the flow reaches B, so the session is set up here and not by open().
    b->listener->acceptIncoming = false;
    flow = a->openFlowTo({b->host}, b->fingerprint());
    ASSERT_TRUE(openBetween(a, b));
    initiator = a->sessionWith(b->host);
    responder = b->sessionWith(a->host);
    initiator->retain();
    responder->retain();
    ASSERT_TRUE(send(10));
    // More than a first window of 3072 holds, so fragments that were never sent are still queued
    // when the report arrives.
    ASSERT_TRUE(send(5000));
    network.runFor(2000);
    EXPECT_FALSE(flow->isOpen());
    EXPECT_EQ(a->listener->exceptions, std::vector<uint64_t>{0});
    EXPECT_EQ(flow->queuedFragments(), 0) << "abandoned, and the far end told so";
    // An ended flow takes no more messages; the write itself reports it.
    EXPECT_FALSE(send(10));
}

TEST_F(FlowTest, ALateMessageIsAbandonedWholeAndTheForwardSequenceMoves)
{
    // A long way: the first fragments are still unacknowledged when the
    // rest have waited past their start-within.
    network.setFaults({.delay = 3000});
    a = addPeer("10.0.0.1", 1);
    b = addPeer("10.0.0.2", 2);
    flow = a->openFlowTo({b->host}, b->fingerprint());
    // With 3 s each way the opening takes several crossings, so it gets a minute.
    ASSERT_TRUE(openBetween(a, b, 60000));
    initiator = a->sessionWith(b->host);
    responder = b->sessionWith(a->host);
    initiator->retain();
    responder->retain();
    network.runFor(7000);
    // Eleven fragments of 1158 bytes, while the options are held.
    const Bytes message(10 * 1164, 0x5A);
    // The limit of 5000 ms is for starting. The window lets the first few fragments go, and their
    // acknowledgement needs 6000 ms for the round trip, so the rest are still waiting when the
    // limit passes.
    ASSERT_TRUE(flow->write(message.data(), uint32_t(message.size()), 5000, MessageLimits::kNoLimit));
    // Just short of the limit: nothing has been given up yet.
    network.runFor(4900);
    EXPECT_EQ(flow->forwardSequence(), 0u);
    // The eleven fragments have the sequences 1 to 11. Reaching 11 means that those already sent
    // are given up together with those still waiting, since a part of a message is of no use to
    // the receiver.
    EXPECT_TRUE(network.runUntil([&] { return flow->forwardSequence() == 11; }, 20000));
    // The queue empties only once the far end has acknowledged the move, which is another long
    // round trip.
    EXPECT_TRUE(network.runUntil([&] { return flow->queuedFragments() == 0; }, 60000));
    EXPECT_TRUE(b->listener->messages.empty()) << "abandoned whole";
    ASSERT_TRUE(send(10));
    EXPECT_TRUE(network.runUntil([&] { return b->listener->messages.size() == 1; }, 20000))
        << "the flow goes on after the abandoned message";
}

TEST_F(FlowTest, ClosingQueuesAFinalFragmentAndBothEndsLinger)
{
    open();
    ASSERT_TRUE(send(10));
    // Lets the message be acknowledged, so the queue is empty at the close and the final mark
    // needs a fragment of its own.
    network.runFor(1000);
    const int32_t users = initiator->userCount();
    const size_t before = a->host->sent.size();
    flow->close();
    network.runFor(1000);
    const auto packets = dataChunksSent(before);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], (std::vector<std::pair<uint8_t, uint8_t>>{{0x10, 0x03}})) << "empty, final and abandoned";
    // The flow stops counting as a user of the session once its final fragment is acknowledged,
    // while its record lingers on.
    EXPECT_EQ(initiator->userCount(), users - 1) << "finished once acknowledged";
    EXPECT_EQ(b->listener->finished, std::vector<bool>{false});
    EXPECT_EQ(initiator->sendFlowCount(), 1);
    EXPECT_EQ(responder->recvFlowCount(), 1);
    // A second has passed since the close, so this ends at 121 s: past the receiver's 120 and
    // short of the sender's 130. The 10 s that follow reach 131.
    network.runFor(120000);
    EXPECT_EQ(responder->recvFlowCount(), 0) << "the receiver lingers 120 s";
    EXPECT_EQ(initiator->sendFlowCount(), 1);
    network.runFor(10000);
    EXPECT_EQ(initiator->sendFlowCount(), 0) << "the sender 130 s";
}

TEST_F(FlowTest, AFarEndCannotOpenMoreReceiveFlowsOrBufferMoreThanTheBounds)
{
    open();
    // Two flows at most; the 0 leaves the byte limit at its default.
    b->instance->setReceiveLimits(2, 0);
    const Bytes options = metadataOptions();
    for (uint64_t id = 60; id < 63; ++id)
        toResponder({userData(UserData::kWhole, id, 1, 1, options, bytesOfText("m"))});
    // The count includes the refused flow 62, whose record stays. Only 60 and 61 are open.
    EXPECT_EQ(responder->recvFlowCount(), 3);
    EXPECT_TRUE(responder->recvFlow(61)->isOpen()) << "the first flow was already open: 2 in all";
    EXPECT_FALSE(responder->recvFlow(62)->isOpen()) << "past the bound: refused";
    EXPECT_EQ(b->instance->limits().maxRecvFlows, 2u);
    b->instance->setReceiveLimits(0, 4000);
    EXPECT_EQ(b->instance->limits().maxRecvFlows, 1024u) << "0 restores the default";
    b->listener->mode = RecvFlow::kHold;
    // Three fragments make 3300 bytes, still under 4000. They lack their end, so nothing is
    // delivered and nothing is freed.
    toResponder({userData(UserData::kFirst, 70, 1, 1, options, Bytes(1100, 1))});
    toResponder({userData(UserData::kMiddle, 70, 2, 2, {}, Bytes(1100, 2))});
    toResponder({userData(UserData::kMiddle, 70, 3, 3, {}, Bytes(1100, 3))});
    ASSERT_NE(responder->recvFlow(70), nullptr);
    EXPECT_TRUE(responder->recvFlow(70)->isOpen());
    // 3300 + 1100 = 4400 would pass the limit. The flow is refused before the bytes are stored, so
    // the session's total stays within the bound.
    toResponder({userData(UserData::kLast, 70, 4, 4, {}, Bytes(1100, 4))});
    EXPECT_FALSE(responder->recvFlow(70)->isOpen()) << "4400 bytes would pass 4000";
    EXPECT_LE(responder->recvBufferedBytes(), 4000u);
    network.runFor(100);
    int reports = 0;
    for (const auto& packet : sessionPacketsSent(b->host, 0, initiator))
        for (const ReadChunk& chunk : packet)
            reports += chunk.type == kChunkFlowException;
    EXPECT_GE(reports, 2) << "both refusals reported";
}

TEST_F(FlowTest, TheFlowHandleKeepsItsListenerAndTheBufferItIsGiven)
{
    open();
    FlowListener* before = flow->listener();
    // A flow must have a listener to report to: null is refused and the old one stays.
    EXPECT_FALSE(flow->setListener(nullptr));
    EXPECT_EQ(flow->listener(), before);
    sockaddr_storage storage;
    std::memset(&storage, 0xAB, sizeof storage);
    // Too small for a sockaddr_in. The call must fail without writing a part of the address or
    // changing the length.
    socklen_t length = 8;
    EXPECT_FALSE(flow->farAddress(reinterpret_cast<sockaddr*>(&storage), &length));
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&storage)[0], 0xAB) << "untouched";
    // The length goes in as the room available and comes out as the size used, which for these
    // IPv4 peers is that of a sockaddr_in.
    length = sizeof storage;
    ASSERT_TRUE(flow->farAddress(reinterpret_cast<sockaddr*>(&storage), &length));
    EXPECT_EQ(length, sizeof(sockaddr_in));
}

// A flow opened on an open session as the return flow of one of that
// session's receive flows: the far end sees it answer its own flow. One
// without a session, or for a receive flow of another session, is refused.
TEST_F(FlowTest, AFlowOnAnOpenSessionAnswersTheReceiveFlowItReturns)
{
    open();
    // B has a receive flow to answer only after data of A's flow has arrived.
    ASSERT_TRUE(send(10));
    network.runFor(100);
    ASSERT_EQ(b->listener->flows.size(), 1u);
    RecvFlow* incoming = b->listener->flows[0];
    FlowSignature* signature = FlowSignature::makeStreamSignature(0, 0);
    SendFlow* back = b->instance->openFlowOnSession(responder, signature, 65536, 3, 0, incoming);
    ASSERT_NE(back, nullptr);
    // The session is already open, so the flow is bound to it at once and need not wait for an
    // opening.
    EXPECT_TRUE(back->isBound());
    const Bytes reply{1, 2, 3};
    ASSERT_TRUE(back->write(reply.data(), uint32_t(reply.size())));
    network.runFor(100);
    ASSERT_EQ(a->listener->flows.size(), 1u);
    // A finds the flow that is being answered by itself: the returned flow points at A's own send
    // flow.
    EXPECT_EQ(a->listener->flows[0]->associatedSendFlow(), flow);
    ASSERT_FALSE(a->listener->messages.empty());
    EXPECT_EQ(a->listener->messages.back().bytes, reply);

    EXPECT_EQ(b->instance->openFlowOnSession(nullptr, signature, 65536, 3, 0), nullptr);
    // The session is A's but the receive flow belongs to B's, so the two do not go together.
    EXPECT_EQ(a->instance->openFlowOnSession(initiator, signature, 65536, 3, 0, incoming), nullptr);
    // The signature was used for three calls, two of them refused, and still belongs to the test.
    signature->release();
    back->release();
}

} // namespace
} // namespace coreplayer::rtmfp

namespace coreplayer::rtmfp {
namespace {

class RateMeterTest : public InstanceFixture {};

TEST_F(RateMeterTest, AWindowsBytesReadAsItsRateAndFadeOverTheNextWindow)
{
    // 4096 ms before the 32-bit clock wraps, so start + 5000 reads as 904. The meter must work
    // with differences of times and not compare the times themselves.
    const uint32_t start = 0xFFFFF000;
    RateMeter meter(start);
    meter.add(5000, start + 100);
    struct Case {
        uint32_t at;
        double rate;
    };
    // 5000 bytes over a window of 5000 ms read as 1000 bytes a second. Halfway through the next
    // window half is left, 500, and at its end nothing.
    for (const Case& test : {Case{5000, 1000.0}, Case{7500, 500.0}, Case{10000, 0.0}, Case{10001, 0.0}})
        EXPECT_DOUBLE_EQ(meter.rate(start + test.at), test.rate) << test.at;
    // Adding no bytes still moves the meter on, as a sample at that time would.
    meter.add(0, start + 7500);
    EXPECT_NEAR(meter.rate(start + 5001), 500.0, 0.2) << "the closed window's rate carries into the next";
    EXPECT_DOUBLE_EQ(meter.rate(start + 10000), 0.0) << "and is gone by its end, nothing new come";
    meter.add(0, start + 30000);
    EXPECT_DOUBLE_EQ(meter.rate(start + 30000), 0.0) << "silent for more than two windows";
    // A window of zero length is raised to 1 ms.
    meter.setWindow(0);
    EXPECT_EQ(meter.window(), 1u);
}

TEST_F(RateMeterTest, AFlowsDeliveryRatioRisesTowardsOneInAWindowWithoutLosses)
{
    Peer* a = addPeer("10.0.0.1", 1);
    Flow flow(a->instance, 0);
    const uint32_t start = network.clock();
    // One delivered and one lost, so the ratio of this window is 1 / (1 + 1) = 0.5.
    flow.recordSample(1000, 1, 1, start);
    // One millisecond past the window, so the next sample closes the lossy one and opens a new
    // one.
    network.runFor(5001);
    flow.recordSample(1000, 1, 0, network.clock());
    const double closing = flow.deliveryRatio();
    EXPECT_NEAR(closing, 0.5, 0.01) << "the lossy window, stored";
    std::vector<double> ratios;
    // Four steps of 1200 ms make 4800, still inside the same window of 5000. The stored 0.5 loses
    // weight with each step while samples without losses gain it, so the ratio climbs without a
    // jump.
    for (int i = 0; i < 4; ++i) {
        network.runFor(1200);
        flow.recordSample(1000, 1, 0, network.clock());
        ratios.push_back(flow.deliveryRatio());
    }
    for (size_t i = 1; i < ratios.size(); ++i)
        EXPECT_GT(ratios[i], ratios[i - 1]);
    EXPECT_GT(ratios.back(), 0.9);
    EXPECT_LE(ratios.back(), 1.0);
    // Six samples of 1000 bytes, two before the loop and four in it. The total does not fade with
    // the windows.
    EXPECT_EQ(flow.totalBytes(), 6000u);
}

} // namespace
} // namespace coreplayer::rtmfp
