// The tests' host and link: seeded faults repeat exactly and come near the
// shares asked, delays, reordering and duplicates arrive when they should,
// posted events come back in order, and interfaces are serviced until they
// have nothing queued.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/player/net/rtmfp/RtmfpTestHost.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

// Sends numbered one-byte datagrams to a peer when asked, and records what
// arrives with its time.
class NumberingLibrary : public HostedLibrary {
public:
    NumberingLibrary(VirtualNetwork* network, RtmfpTestHost* host) : network(network), host(host)
    {
        // The host calls back into this object from here on. Kind 1 and handle 7 differ, so a kind
        // passed where the handle belongs fails the checks below.
        host->attach(this);
        host->setInterface(1, 7);
    }
    uint32_t timeUntilNextTimer(bool) override
    {
        if (!timerArmed)
            return 5000;
        // The signed difference holds across the 32-bit wrap: due at 0x100 with the clock at
        // 0xFFFFFF00 leaves 0x200, 512 ms, and a time already past comes out negative and counts
        // as due. The timer has to be less than 2^31 ms away.
        const int32_t left = int32_t(timerAt - network->clock());
        return left > 0 ? uint32_t(left) : 0;
    }
    void serviceTimers() override
    {
        // Disarmed here, or timeUntilNextTimer would go on answering 0 and the hosts would never
        // become quiet.
        timerArmed = false;
        ++timerFirings;
    }
    void receivePacket(const uint8_t* bytes, uint32_t length, const sockaddr*, socklen_t, int32_t handle) override
    {
        received.push_back({network->time(), length ? bytes[0] : -1});
        EXPECT_EQ(handle, 7);
    }
    bool serviceInterface(int32_t handle) override
    {
        EXPECT_EQ(handle, 7);
        if (queued.empty())
            return false;
        sockaddr_storage to;
        const socklen_t length = peer->copySockaddr(&to);
        host->sendPacket(&queued.front(), 1, reinterpret_cast<sockaddr*>(&to), length, 1);
        // One datagram leaves per call, so the host has to come back while the answer is true. The
        // erase follows the send, which reads the byte through a pointer into the vector.
        queued.erase(queued.begin());
        return !queued.empty();
    }
    void deliverEvent(int32_t code, RefObject*) override
    {
        events.push_back(code);
        // Codes below 3 post another from inside the delivery, 0 giving 10 and 2 giving 12; those
        // are past 3, so the chain ends there.
        if (code < 3)
            host->postEvent(code + 10, nullptr, 0);
    }
    void queue(int count)
    {
        for (int i = 0; i < count; ++i)
            queued.push_back(uint8_t(i));
        host->interfaceWantsToSend(1);
    }

    struct Arrival {
        uint64_t time;
        int value;
        bool operator==(const Arrival&) const = default;
    };
    VirtualNetwork* network;
    RtmfpTestHost* host;
    RtmfpTestHost* peer = nullptr;
    std::vector<uint8_t> queued;
    std::vector<Arrival> received;
    std::vector<int32_t> events;
    bool timerArmed = false;
    uint32_t timerAt = 0;
    int timerFirings = 0;
};

class RtmfpTestHostTest : public TVgc::HeapFixture {
protected:
    struct Pair {
        explicit Pair(uint32_t seed, uint64_t start = 1000000)
            : network(seed, start), a(&network, network.addHost("10.0.0.1")), b(&network, network.addHost("10.0.0.2"))
        {
            a.peer = b.host;
            b.peer = a.host;
        }
        // Declared first, since the initializers of a and b add their hosts to it, and so
        // destroyed after both.
        VirtualNetwork network;
        NumberingLibrary a;
        NumberingLibrary b;
    };

    static std::vector<NumberingLibrary::Arrival> runWith(uint32_t seed, const LinkFaults& faults, int count)
    {
        Pair pair(seed);
        pair.network.setFaults(faults);
        pair.a.queue(count);
        pair.network.runFor(1000);
        return pair.b.received;
    }
};

TEST_F(RtmfpTestHostTest, SeededFaultsRepeatAndComeNearTheirShares)
{
    const LinkFaults faults{.lossPerMille = 100, .duplicatePerMille = 50, .reorderPerMille = 100, .jitter = 5};
    const auto first = runWith(42, faults, 250);
    EXPECT_EQ(runWith(42, faults, 250), first) << "the same seed, the same run";
    EXPECT_NE(runWith(43, faults, 250), first);
    // 250 sent, a tenth lost, a twentieth of the rest twice.
    EXPECT_GT(first.size(), 200u);
    // About 250 * 0.9 = 225 get through, and a twentieth more makes some 236; the bounds leave
    // room for the spread of one seed.
    EXPECT_LT(first.size(), 250u);
    int outOfOrder = 0;
    // Counts neighbours that arrive in falling order. The whole queue leaves at one moment of the
    // virtual clock, so jitter mixes it up as well as the reordering.
    for (size_t i = 1; i < first.size(); ++i)
        outOfOrder += first[i].value < first[i - 1].value;
    EXPECT_GT(outOfOrder, 5);
}

TEST_F(RtmfpTestHostTest, DelaysReorderingAndDuplicatesArriveWhenDue)
{
    struct Case {
        const char* name;
        LinkFaults faults;
        std::vector<NumberingLibrary::Arrival> expected;
    };
    const uint64_t t = 1000000;
    // A duplicate arrives 1 ms after its first, so with delay 5 all three come at t + 5 and then
    // all three again at t + 6. A reordered one waits 5 + 30; when every one does, the order stays
    // as sent.
    const Case cases[] = {
        {"plain delay", {.delay = 25}, {{t + 25, 0}, {t + 25, 1}, {t + 25, 2}}},
        {"every one duplicated", {.duplicatePerMille = 1000, .delay = 5},
         {{t + 5, 0}, {t + 5, 1}, {t + 5, 2}, {t + 6, 0}, {t + 6, 1}, {t + 6, 2}}},
        {"every one reordered by 30", {.reorderPerMille = 1000, .delay = 5}, {{t + 35, 0}, {t + 35, 1}, {t + 35, 2}}},
        {"all lost", {.lossPerMille = 1000}, {}},
    };
    for (const Case& test : cases) {
        Pair pair(1);
        pair.network.setFaults(test.faults);
        pair.a.queue(3);
        pair.network.runFor(100);
        EXPECT_EQ(pair.b.received, test.expected) << test.name;
        EXPECT_EQ(pair.network.datagramsLost(), test.expected.empty() ? 3u : 0u) << test.name;
        EXPECT_EQ(pair.a.host->sent.size(), 3u) << test.name;
    }
}

TEST_F(RtmfpTestHostTest, TheFilterSeesAndDropsDatagramsBeforeTheFaults)
{
    Pair pair(1);
    pair.network.setFilter([&](const RtmfpTestHost& from, const LinkAddress& to, Datagram& bytes) {
        EXPECT_EQ(&from, pair.a.host);
        EXPECT_EQ(to, pair.b.host->linkAddress());
        // The filter may change the bytes, as the link delivers the copy it was shown. 0, 1 and 2
        // become 100, 101 and 102, and the middle one is dropped.
        bytes[0] = uint8_t(bytes[0] + 100);
        return bytes[0] != 101;
    });
    pair.a.queue(3);
    pair.network.runFor(100);
    EXPECT_EQ(pair.b.received, (std::vector<NumberingLibrary::Arrival>{{1000010, 100}, {1000010, 102}}));
}

TEST_F(RtmfpTestHostTest, EventsComeBackInOrderAndTimersFireOnTheVirtualClockAcrossTheWrap)
{
    // The clock starts 0x100 ms before the 32-bit wrap and the timer is due 0x100 after it, so 512
    // ms pass: 0xFFFFFF00 + 0x200 = 0x100000100.
    Pair pair(1, 0xFFFFFF00u);
    pair.a.host->postEvent(0, nullptr, 0);
    pair.a.host->postEvent(2, nullptr, 0);
    pair.a.host->postEvent(5, nullptr, 0);
    pair.a.timerArmed = true;
    pair.a.timerAt = 0x100;
    EXPECT_TRUE(pair.network.runUntil([&] { return pair.a.timerFirings == 1; }, 1000));
    EXPECT_EQ(pair.network.time(), 0x100000100u);
    EXPECT_EQ(pair.network.clock(), 0x100u);
    EXPECT_EQ(pair.a.events, (std::vector<int32_t>{0, 2, 5, 10, 12})) << "posted from delivery: after the rest";
    // The timer is not armed again, so the condition stays false and the whole 10000 ms go by, to
    // the millisecond.
    EXPECT_FALSE(pair.network.runUntil([&] { return pair.a.timerFirings == 2; }, 10000));
    EXPECT_EQ(pair.network.clock(), 0x100u + 10000);
}

} // namespace
} // namespace coreplayer::rtmfp
