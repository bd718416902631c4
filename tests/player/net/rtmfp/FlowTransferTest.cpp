// Messages over flows between two instances on the virtual link: every
// message arrives once and in order, with and without seeded loss,
// reordering and duplication, and a fixed seed repeats the same delivery.

#include <gtest/gtest.h>

#include <vector>

#include "tests/player/net/rtmfp/InstanceFixture.h"

namespace coreplayer::rtmfp {
namespace {

// Each test builds its payloads with messagesOf, sends them through transfer and checks the Run it
// returns. transfer replaces the fixture's peers and network on entry, so one test can call it
// repeatedly, and nothing taken from an earlier call's peers may be used after the next.
class FlowTransferTest : public InstanceFixture {
protected:
    struct Run {
        std::vector<RecordingListener::Message> messages;
        uint64_t finishedAt = 0;
        // Compares payloads and timing only; firstSequence is left out, so the repeat test checks
        // it separately.
        bool operator==(const Run& other) const
        {
            if (messages.size() != other.messages.size() || finishedAt != other.finishedAt)
                return false;
            for (size_t i = 0; i < messages.size(); ++i) {
                if (messages[i].bytes != other.messages[i].bytes)
                    return false;
            }
            return true;
        }
    };

    static std::vector<Bytes> messagesOf(const std::vector<size_t>& sizes)
    {
        std::vector<Bytes> messages;
        // The seed is the number of sizes, so the same list gives the same bytes on each call.
        SeededBytes random(uint32_t(sizes.size()));
        for (size_t size : sizes)
            messages.push_back(random.next(size));
        return messages;
    }

    // On a network of its own.
    Run transfer(const LinkFaults& faults, const std::vector<Bytes>& messages, int32_t mode, uint32_t seed = 7)
    {
        // The peers go first, because a Peer's destructor still calls its host, which came from
        // the network replaced next.
        peers.clear();
        network = VirtualNetwork(seed);
        Peer* a = addPeer("10.0.0.1", 1);
        Peer* b = addPeer("10.0.0.2", 2);
        b->listener->mode = mode;
        // Must precede openFlowTo, which passes the limit on. All messages are written before the
        // network runs again, up to 1155910 bytes in these tests, far above the default 65536.
        a->sendBufferLimit = 1u << 30;
        SendFlow* flow = a->openFlowTo({b->host}, b->fingerprint());
        EXPECT_TRUE(openBetween(a, b));
        // Set only once the sessions are open, so these faults touch the transfer and not the
        // opening.
        network.setFaults(faults);
        const uint64_t start = network.time();
        for (const Bytes& message : messages)
            EXPECT_TRUE(flow->write(message.data(), uint32_t(message.size())));
        Run run;
        const bool all = network.runUntil([&] { return b->listener->messages.size() >= messages.size(); }, 600000);
        EXPECT_TRUE(all) << b->listener->messages.size() << " of " << messages.size();
        // Keeps running after the last expected message so that a late duplicate would still be
        // recorded and break the count. finishedAt includes this extra time.
        network.runFor(5000);
        run.messages = b->listener->messages;
        run.finishedAt = network.time() - start;
        flow->release();
        return run;
    }

    void expectDelivered(const Run& run, const std::vector<Bytes>& messages, bool inOrder)
    {
        // A fatal check, since the loops below index both lists by the same positions.
        ASSERT_EQ(run.messages.size(), messages.size()) << "each message once";
        std::vector<bool> seen(messages.size());
        for (size_t i = 0; i < run.messages.size(); ++i) {
            if (inOrder) {
                EXPECT_EQ(run.messages[i].bytes, messages[i]) << "message " << i;
                continue;
            }
            for (size_t j = 0; j < messages.size(); ++j) {
                // Each arrival claims one unclaimed equal message. If A and B were sent but A came
                // twice, the second A claims nothing and the count below is 1, not 2.
                if (!seen[j] && messages[j] == run.messages[i].bytes) {
                    seen[j] = true;
                    break;
                }
            }
        }
        if (!inOrder)
            EXPECT_EQ(std::count(seen.begin(), seen.end(), true), long(messages.size()));
    }
};

TEST_F(FlowTransferTest, MessagesOfEverySizeArriveOnceAndInOrder)
{
    const auto messages = messagesOf({0, 1, 1164, 1165, 5000, 1, 100000, 3, 1 << 20});
    const Run run = transfer({}, messages, RecvFlow::kInOrder);
    expectDelivered(run, messages, true);
}

TEST_F(FlowTransferTest, LossReorderingAndDuplicatesStillDeliverEachMessageOnce)
{
    const auto messages = messagesOf({0, 1, 1164, 1165, 5000, 30000, 2, 200000, 7});
    // Per mille: 10, 50 and 100 are 1%, 5% and 10%.
    for (uint32_t loss : {10u, 50u, 100u}) {
        for (int32_t mode : {RecvFlow::kInOrder, RecvFlow::kWhenComplete}) {
            SCOPED_TRACE(testing::Message() << "loss " << loss / 10 << "%, mode " << mode);
            const LinkFaults faults{.lossPerMille = loss, .duplicatePerMille = 20, .reorderPerMille = 50, .jitter = 3};
            const Run run = transfer(faults, messages, mode);
            expectDelivered(run, messages, mode == RecvFlow::kInOrder);
        }
    }
}

TEST_F(FlowTransferTest, AFixedSeedRepeatsTheSameDelivery)
{
    const auto messages = messagesOf({10, 5000, 40000, 3});
    const LinkFaults faults{.lossPerMille = 50, .duplicatePerMille = 20, .reorderPerMille = 50, .jitter = 3};
    const Run first = transfer(faults, messages, RecvFlow::kWhenComplete, 99);
    const Run second = transfer(faults, messages, RecvFlow::kWhenComplete, 99);
    EXPECT_TRUE(first == second);
    // Both bounds are tested because a failed comparison above does not end the test.
    for (size_t i = 0; i < first.messages.size() && i < second.messages.size(); ++i)
        EXPECT_EQ(first.messages[i].firstSequence, second.messages[i].firstSequence);
}

} // namespace
} // namespace coreplayer::rtmfp
