/*
 * Feeds messages into the received and outgoing sides of RtmpMessageQueue and checks which come
 * out, in what order, and which are dropped or held back. Most tests use the core's own queue; two
 * use a stream's queue, where the stream's id and discard flag decide what leaves. Messages taken
 * out go into MessagePtr, which releases them when the test ends.
 */
#include <gtest/gtest.h>

#include "RtmpDoubles.h"

namespace {

using namespace rtmptest;

// Asks for the next message as the sending side would and ignores the stream id and timestamp it
// reports. Null means nothing may leave now; otherwise the message is the caller's to release.
MediaMessage* nextOf(RtmpMessageQueue& queue)
{
    int32_t streamId = -1;
    int32_t timestamp = -1;
    return RtmpMessageQueue::nextOutgoingMessage(&queue, 0, streamId, timestamp);
}

TEST(RtmpMessageQueueTest, AtItsLimitTheOldestGoes)
{
    FakeCore core;
    core.queue.setLimit(3, 1);
    // Payloads 1 to 4 go in with room for three, so 1 is dropped and 2 becomes the oldest.
    for (uint8_t i = 1; i <= 4; ++i)
        core.queue.queueReceived(makeMessage(20, {i}));
    EXPECT_EQ(core.queue.receivedCount(), 3);
    MessagePtr first(core.queue.takeReceived(-1));
    EXPECT_EQ(first->data()[0], 2);
}

// Empty messages on stream 0 piled up without bound while nobody took them.
TEST(RtmpMessageQueueTest, TheCoresReceivedListIsBoundedByCountAndBytesDroppingTheOldest)
{
    FakeCore core;
    for (int32_t i = 0; i < RtmpMessageQueue::kMaxCoreReceivedMessages + 5; ++i) {
        MediaMessage* empty = makeMessage(20, {});
        // The payload is empty, so the timestamp is the only mark to tell the messages by. Five
        // too many go in, so 0 to 4 are dropped and 5 is the oldest left.
        empty->setTimestamp(uint32_t(i));
        core.queue.queueReceived(empty);
    }
    EXPECT_EQ(core.queue.receivedCount(), RtmpMessageQueue::kMaxCoreReceivedMessages);
    MessagePtr oldest(core.queue.takeReceived(-1));
    EXPECT_EQ(oldest->timestamp(), 5u);
    // Empties the list, releasing one message per pass, so that the byte check below starts from
    // nothing.
    while (MessagePtr message{core.queue.takeReceived(-1)}) {
    }

    // Each message is 3 MiB. Of the eight, five stay, 15 MiB together; a sixth would make 18.
    const std::vector<uint8_t> large(3 << 20, 1);
    for (int i = 0; i < 8; ++i)
        core.queue.queueReceived(makeMessage(20, large));
    EXPECT_EQ(core.queue.receivedCount(), 5);
}

// The writer deletes a retired record at its next pass: the queue no longer
// hands it out (its starved flag with it).
TEST(RtmpMessageQueueTest, ARetiredQueueNoLongerHandsOutItsChunkStream)
{
    TestClock clock;
    // Declared before the core, so it is still alive when FakeCore's destructor retires the
    // queue's chunk stream once more.
    RtmpChunkWriter writer(clock);
    FakeCore core;
    core.queue.registerWith(writer, 1, 0);
    ASSERT_NE(core.queue.chunkStream(), nullptr);
    core.queue.retireChunkStream();
    EXPECT_EQ(core.queue.chunkStream(), nullptr);
    bool progress = false;
    // Nothing is checked afterwards; the pass only has to get through with the record retired.
    writer.writePump(progress);
}

TEST(RtmpMessageQueueTest, MediaWithoutAStreamIdIsDroppedYetThePumpIsWoken)
{
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    FakeCore core;
    core.connection = NetConnectionIO::create(core, clock);
    // Takes any wake that is already set, so the one seen below comes from queueOutgoing().
    core.connection->takeWake(0);
    core.queue.queueOutgoing(makeMessage(8, {0xAF}));
    EXPECT_EQ(core.queue.outgoingCount(), 0);
    EXPECT_TRUE(core.connection->takeWake(0));
    // Carrying stream id 1 does not save this one on the core's queue, while the type 20 message
    // after it is kept.
    core.queue.queueOutgoing(makeMessage(0x29, {0x17}, 0, 1));
    EXPECT_EQ(core.queue.outgoingCount(), 0);
    core.queue.queueOutgoing(makeMessage(20, {2}));
    EXPECT_EQ(core.queue.outgoingCount(), 1);
}

TEST(RtmpMessageQueueTest, OnlyTheConnectCommandLeavesBeforeTheConnectReply)
{
    FakeCore core;
    // Queued before the connect command is set, yet it has to leave after it.
    core.queue.queueOutgoing(makeMessage(20, {'c', 'a', 'l', 'l'}));
    core.slot.set(makeMessage(20, {'c', 'o', 'n'}));
    MessagePtr connect(nextOf(core.queue));
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->data()[2], 'n');
    // The slot is still filled, so the call stays queued, as the count of 1 shows, until clear()
    // lets it go.
    EXPECT_EQ(nextOf(core.queue), nullptr);
    EXPECT_EQ(core.queue.outgoingCount(), 1);
    core.slot.clear();
    MessagePtr call(nextOf(core.queue));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->data()[0], 'c');
}

TEST(RtmpMessageQueueTest, AStreamsMessagesWaitForItsIdAndTakeItWhenItAttaches)
{
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    FakeCore core;
    core.connection = NetConnectionIO::create(core, clock);
    // Id 0 stands for a stream that has no id yet, so its queue hands nothing out.
    FakeStream stream(core, 0);
    RtmpMessageQueue& data = stream.channel(kMessageKindOther);
    data.queueOutgoing(makeMessage(18, {1}));
    data.queueOutgoing(makeMessage(18, {2}));
    EXPECT_EQ(nextOf(data), nullptr);

    // What arrived for id 7 before the stream knew it waits in the pending list.
    core.connection->deliverMessage(makeMessage(20, {9}, 0, 7), nullptr);
    core.connection->deliverMessage(makeMessage(8, {0xAF, 1}, 0, 7), nullptr);
    // Two messages arrived for id 7 but one is counted; the type 20 one is what the queue gets
    // later.
    EXPECT_EQ(core.connection->pendingCount(), 1);

    // The id has to be set first, as attachStreamId() is not passed one.
    stream.id = 7;
    data.attachStreamId();
    MessagePtr first(nextOf(data));
    ASSERT_TRUE(first);
    // The message was made with stream id 0 and got 7 from the stream.
    EXPECT_EQ(first->streamId(), 7u);
    EXPECT_EQ(first->data()[0], 1);
    MessagePtr second(nextOf(data));
    EXPECT_EQ(second->streamId(), 7u);
    EXPECT_EQ(core.connection->pendingCount(), 0);
    MessagePtr moved(data.takeReceived(20));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->data()[0], 9);
}

TEST(RtmpMessageQueueTest, ADiscardingStreamReleasesWhatItWouldSend)
{
    FakeCore core;
    FakeStream stream(core, 3);
    stream.discard = true;
    RtmpMessageQueue& data = stream.channel(kMessageKindOther);
    const uint8_t payload[1] = {1};
    ASSERT_TRUE(data.sendMessage(18, payload, 1, 0));
    EXPECT_EQ(nextOf(data), nullptr);
    EXPECT_EQ(data.outgoingCount(), 0);
    // The message is still counted as sent, once, though the queue handed nothing out.
    EXPECT_EQ(stream.sent.size(), 1u);
}

TEST(RtmpMessageQueueTest, TakeReceivedMatchesTheAmf3Counterparts)
{
    FakeCore core;
    core.queue.queueReceived(makeMessage(9, {1}));
    core.queue.queueReceived(makeMessage(17, {2}));
    core.queue.queueReceived(makeMessage(20, {3}));
    core.queue.queueReceived(makeMessage(15, {4}));
    core.queue.queueReceived(makeMessage(16, {5}));
    // Asking for 20 also accepts 17, which came in earlier and so is taken first. In the same way
    // 18 finds 15 and 19 finds 16.
    MessagePtr command(core.queue.takeReceived(20));
    EXPECT_EQ(command->type(), 17);
    MessagePtr data(core.queue.takeReceived(18));
    EXPECT_EQ(data->type(), 15);
    MessagePtr shared(core.queue.takeReceived(19));
    EXPECT_EQ(shared->type(), 16);
    EXPECT_EQ(core.queue.takeReceived(19), nullptr);
    // With -1 the type does not matter, so the oldest of the two left, 9, comes out ahead of 20.
    MessagePtr any(core.queue.takeReceived(-1));
    EXPECT_EQ(any->type(), 9);
}

} // namespace
