// Two instances on real UDP sockets of the loopback, IPv4 and IPv6,
// through the fault-injecting wrapper: messages of 0 B to 1 MiB in modes 0
// and 1 with 0 to 10 % loss and reordering arrive once each (in order in
// mode 0), within a few seconds of wall clock.

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <vector>

#include "tests/player/net/rtmfp/UdpTestHost.h"

namespace coreplayer::rtmfp {
namespace {

// The parameter is the address family, so the whole test runs once for IPv4 and once for IPv6.
class UdpTransferTest : public TVgc::HeapFixture, public testing::WithParamInterface<int32_t> {};

TEST_P(UdpTransferTest, MessagesArriveOnceAndInOrderThroughLossAndReordering)
{
    const int32_t family = GetParam();
    struct Run {
        uint32_t lossPerMille;
        int32_t mode;
        std::vector<size_t> sizes;
    };
    // The two-byte message comes right after the largest one. If it overtook that one in kInOrder
    // mode, it would turn up at the wrong index.
    const std::vector<size_t> small = {0, 1, 1164, 1165, 5000, 30000, 2};
    const Run runs[] = {
        {0, RecvFlow::kInOrder, {0, 1, 1165, 100000, 1 << 20}},
        {10, RecvFlow::kInOrder, small},
        {50, RecvFlow::kWhenComplete, small},
        {100, RecvFlow::kInOrder, small},
        {100, RecvFlow::kWhenComplete, small},
    };
    uint32_t seed = 11;
    for (const Run& run : runs) {
        SCOPED_TRACE(testing::Message() << "loss " << run.lossPerMille / 10 << "%, mode " << run.mode);
        // Each run has fresh peers and seeds: 11 and 12, then 13 and 14, and so on. No session or
        // fault state carries over.
        UdpPeer a(seed++, family), b(seed++, family);
        if (!a.isOpen() || !b.isOpen())
            GTEST_SKIP() << "no loopback of this family";
        b.m_listener->mode = run.mode;
        SendFlow* flow = a.openFlowTo(b, 1u << 30);
        ASSERT_NE(flow, nullptr);
        // The faults are set only once both sides have a session, so the handshake runs without
        // them.
        ASSERT_TRUE(runUdpPeers(a, b, [&] { return a.sessionWith(b) && b.sessionWith(a); }, 3000));
        // The rates are per thousand: 50 is 5 % loss, while 1 % duplicates and 3 % reordering
        // apply even to the run without loss.
        const LinkFaults faults{.lossPerMille = run.lossPerMille, .duplicatePerMille = 10, .reorderPerMille = 30};
        a.m_socket.setFaults(faults);
        b.m_socket.setFaults(faults);
        std::vector<Bytes> messages;
        SeededBytes random(seed);
        for (size_t size : run.sizes) {
            messages.push_back(random.next(size));
            ASSERT_TRUE(flow->write(messages.back().data(), uint32_t(size)));
        }
        // With >= a surplus message also ends the wait, and the exact count below then catches it.
        const bool all = runUdpPeers(a, b, [&] { return b.m_listener->messages.size() >= messages.size(); }, 8000);
        EXPECT_TRUE(all) << b.m_listener->messages.size() << " of " << messages.size();
        // A little longer, for a duplicate to show itself.
        runUdpPeers(a, b, [] { return false; }, 100);
        ASSERT_EQ(b.m_listener->messages.size(), messages.size());
        std::vector<bool> seen(messages.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            if (run.mode == RecvFlow::kInOrder) {
                EXPECT_EQ(b.m_listener->messages[i].bytes, messages[i]) << i;
                continue;
            }
            // Order is free in this mode, so each arrival claims one unclaimed message with equal
            // bytes. Skipping claimed ones stops a message that arrived twice from standing in for
            // a missing one.
            for (size_t j = 0; j < messages.size(); ++j) {
                if (!seen[j] && b.m_listener->messages[i].bytes == messages[j]) {
                    seen[j] = true;
                    break;
                }
            }
        }
        if (run.mode != RecvFlow::kInOrder)
            EXPECT_EQ(std::count(seen.begin(), seen.end(), true), long(messages.size()));
        // Deliberate drops are counted in dropped, so a value here means that the kernel refused
        // or shortened a real send.
        EXPECT_EQ(a.m_socket.failures + b.m_socket.failures, 0u);
        flow->release();
    }
}

INSTANTIATE_TEST_SUITE_P(Families, UdpTransferTest, testing::Values(AF_INET, AF_INET6),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return info.param == AF_INET ? std::string("IPv4") : std::string("IPv6");
                         });

} // namespace
} // namespace coreplayer::rtmfp
