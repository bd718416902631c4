// The direct queue of an unbuffered stream: a channel whose time goes back
// starts again, late disposable frames give way to a due one, and the
// measures and the time since the last push.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/DirectQueue.h"

namespace nstest {
namespace {

using coreplayer::DirectQueue;
using coreplayer::MediaMessage;

class QueueOwnerDouble final : public coreplayer::DirectQueueOwner {
public:
    bool refusesIncoming() const override { return refusing; }
    uint32_t queueClockMs() const override { return now; }

    bool refusing = false;
    uint32_t now = 1000;
};

MediaMessage* queued(uint8_t type, uint32_t time, uint8_t first)
{
    MediaMessage* made = MediaMessage::create(2);
    made->setType(type);
    made->setTimestamp(time);
    const uint8_t body[] = {first, uint8_t(time)};
    made->append(body, sizeof body);
    return made;
}

class DirectQueueTest : public ::testing::Test {
protected:
    // What popDue takes at the time, one message per call, until none.
    std::vector<std::string> pops(int32_t channel, uint32_t time)
    {
        std::vector<std::string> taken;
        while (MediaMessage* due = queue.popDue(channel, time)) {
            taken.push_back(std::to_string(due->timestamp()) + "/" + std::to_string(due->data()[0] >> 4));
            due->release();
        }
        return taken;
    }

    QueueOwnerDouble owner;
    DirectQueue queue{owner};
};

TEST_F(DirectQueueTest, ATimeThatGoesBackStartsTheChannelAgain)
{
    queue.push(queued(8, 5000, 0x2f));
    queue.push(queued(8, 5040, 0x2f));
    queue.push(queued(9, 5040, 0x12));
    queue.push(queued(8, 0, 0x2f));
    EXPECT_EQ(queue.channelBytes(0), 2.0) << "the new start alone";
    EXPECT_EQ(pops(0, DirectQueue::kAnyTime), (std::vector<std::string>{"0/2"}));
    EXPECT_EQ(pops(1, DirectQueue::kAnyTime), (std::vector<std::string>{"5040/1"})) << "the other channel stays";
}

TEST_F(DirectQueueTest, LateDisposableFramesGiveWayToADueFrame)
{
    const struct {
        std::vector<std::pair<uint32_t, uint8_t>> queued;
        uint32_t time;
        std::vector<std::string> taken;
    } cases[] = {
        // Three overdue disposable frames, then a due inter frame: one pop.
        {{{0, 0x32}, {40, 0x32}, {80, 0x32}, {120, 0x22}}, 120, {"120/2"}},
        // An overdue disposable frame before one that is not due yet.
        {{{0, 0x32}, {200, 0x22}}, 100, {"0/3"}},
        // Nothing is due.
        {{{300, 0x12}}, 100, {}},
    };
    for (const auto& c : cases) {
        queue.flush();
        for (const auto& [time, first] : c.queued)
            queue.push(queued(9, time, first));
        EXPECT_EQ(pops(1, c.time), c.taken) << c.time;
    }
    queue.flush();
    queue.push(queued(9, 0, 0x32));
    queue.push(queued(9, 40, 0x32));
    MediaMessage* first = queue.popDue(1, 40);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->timestamp(), 40u) << "the last due disposable frame";
    first->release();
}

TEST_F(DirectQueueTest, MeasuresAndTheTimeSinceTheLastPush)
{
    EXPECT_EQ(queue.duration(), 0u);
    EXPECT_EQ(queue.sinceLastPush(), 0u);
    queue.push(queued(9, 1, 0x52));
    queue.push(queued(9, 400, 0x12));
    EXPECT_EQ(queue.duration(), 399u);
    EXPECT_EQ(queue.channelDuration(1), 1.0) << "the time-1 command frame is not counted";
    queue.push(queued(8, 100, 0x2f));
    queue.push(queued(8, 700, 0x2f));
    EXPECT_EQ(queue.channelDuration(0), 600.0);
    EXPECT_EQ(queue.duration(), 699u);
    owner.now = 1250;
    EXPECT_EQ(queue.sinceLastPush(), 250u);
    queue.flush();
    EXPECT_EQ(queue.sinceLastPush(), 0u);
    EXPECT_EQ(queue.duration(), 0u);

    owner.refusing = true;
    queue.push(queued(8, 800, 0x2f));
    EXPECT_EQ(queue.sinceLastPush(), 0u);
    EXPECT_EQ(queue.popDue(0, DirectQueue::kAnyTime), nullptr);
}

} // namespace
} // namespace nstest
