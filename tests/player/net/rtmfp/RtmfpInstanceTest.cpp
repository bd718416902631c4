// The instance: session ids and their reuse, where short and odd datagrams
// go before any decryption, the session limits and their defaults, the
// host's timer wait, the start-up packet's limit, the idle check, and
// closing with nothing open.

#include <gtest/gtest.h>

#include <vector>

#include "tests/player/net/rtmfp/InstanceFixture.h"

namespace coreplayer::rtmfp {
namespace {

// Records which key context each decryption was asked with.
class CountingAdapter : public DefaultCryptoAdapter {
public:
    explicit CountingAdapter(RandomSource* random) : DefaultCryptoAdapter(false, nullptr, random) {}
    bool decryptPacket(SessionCrypto* crypto, const uint8_t* packet, uint32_t length, uint8_t* output,
                       uint32_t* outLength) override
    {
        // Recorded before the base class runs, so a decryption that fails is counted too. The
        // pointer is kept as given: null in a record means the instance had no session context to
        // decrypt with.
        calls.push_back({crypto, length});
        return DefaultCryptoAdapter::decryptPacket(crypto, packet, length, output, outLength);
    }
    struct Call {
        SessionCrypto* crypto;
        uint32_t length;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

class RtmfpInstanceTest : public InstanceFixture {};

TEST_F(RtmfpInstanceTest, SessionIdsStartAtTwoAndComeBackOnlyAfterTheOtherFreeSlots)
{
    Peer* a = addPeer("10.0.0.1", 1);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(a->instance->newSession()->id());
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 3, 4}));
    // The table is checked without running the network, so an abort has to take the session out at
    // once: of 2, 3 and 4 two remain.
    a->instance->session(3)->close(Session::kAbort);
    EXPECT_EQ(a->instance->session(3), nullptr);
    EXPECT_EQ(a->instance->sessionCount(), 2);
    std::vector<uint32_t> next;
    // With 2 and 4 still open, 14 more ids begin at 5. Id 3 has to turn up once among them: reuse
    // must come within these 14, but not first.
    for (int i = 0; i < 14; ++i)
        next.push_back(a->instance->newSession()->id());
    EXPECT_EQ(next.front(), 5u) << "a freed id waits behind the slots never used";
    EXPECT_EQ(std::count(next.begin(), next.end(), 3u), 1);
    EXPECT_NE(next[0], 3u);
    EXPECT_EQ(a->instance->session(0), nullptr) << "0 is the start-up session's";
    EXPECT_EQ(a->instance->session(1), nullptr);
}

TEST_F(RtmfpInstanceTest, ShortAndOddDatagramsGoWhereTheirWordsSayBeforeAnyDecryption)
{
    RtmfpTestHost* host = network.addHost("10.0.0.1");
    RtmfpTestHost* far = network.addHost("10.0.0.2");
    auto* random = new FallbackRandomSource;
    auto* adapter = new CountingAdapter(random);
    auto* codec = new FlowSignatureCodec;
    auto* listener = new RecordingListener;
    auto* instance = new RtmfpInstance(host, listener, adapter, codec);
    const int32_t handle = instance->addInterface(1);
    Session* session = instance->newSession();
    ASSERT_EQ(session->id(), 2u);
    sockaddr_storage from;
    const socklen_t fromLength = far->copySockaddr(&from);
    struct Case {
        const char* name;
        Bytes datagram;
        std::vector<CountingAdapter::Call> calls;
    };
    // The words are read low byte first and XORed, an absent word or byte counting as zero, and
    // the result names the session. 1, 2, 3 give 1 ^ 2 ^ 3 = 0, the start-up session; 1, 2, 1 give
    // 2, the session made above; 9 names none, so no decryption is asked for. The length expected
    // is the datagram's less the first word: 12 bytes give 8, 11 give 7. The context is null for
    // session 2 as well, since it has not been keyed.
    const Case cases[] = {
        {"3 bytes: dropped unread", Bytes(3, 0), {}},
        {"4 zero bytes: the start-up session", Bytes(4, 0), {{nullptr, 0}}},
        {"4 bytes naming session 2", bytesFromHex("02000000"), {{nullptr, 0}}},
        {"4 bytes naming no session", bytesFromHex("09000000"), {}},
        {"8 bytes whose words cancel", bytesFromHex("0102030401020304"), {{nullptr, 4}}},
        {"11 bytes, the missing byte zero", bytesFromHex("0100000001000000000000"), {{nullptr, 7}}},
        {"12 bytes: w0 ^ w1 == w2", bytesFromHex("010000000200000003000000"), {{nullptr, 8}}},
        {"12 bytes: w0 ^ w1 ^ w2 == 2", bytesFromHex("010000000200000001000000"), {{nullptr, 8}}},
    };
    for (const Case& test : cases) {
        adapter->calls.clear();
        instance->receivePacket(test.datagram.data(), uint32_t(test.datagram.size()),
                                reinterpret_cast<sockaddr*>(&from), fromLength, handle);
        EXPECT_EQ(adapter->calls, test.calls) << test.name;
    }
    // The instance goes before what it was built from, and the random source last, after the
    // adapter that was given it.
    instance->release();
    listener->release();
    static_cast<RefObject*>(codec)->release();
    adapter->release();
    random->release();
}

TEST_F(RtmfpInstanceTest, SessionLimitsGoToNewSessionsAndZeroRestoresTheDefaults)
{
    Peer* a = addPeer("10.0.0.1", 1);
    RtmfpInstance* instance = a->instance;
    EXPECT_EQ(instance->limits().noAckLimit, 120000u);
    EXPECT_EQ(instance->limits().keepalive, 3600000u);
    instance->setNoAckLimit(45000);
    instance->setKeepalivePeriod(20000);
    EXPECT_EQ(instance->limits().noAckLimit, 45000u);
    EXPECT_EQ(instance->limits().keepalive, 20000u);
    // Zero puts the default back and is not a limit of no time; the two close limits have no part
    // in this and keep their values.
    instance->setNoAckLimit(0);
    instance->setKeepalivePeriod(0);
    EXPECT_EQ(instance->limits().noAckLimit, 120000u);
    EXPECT_EQ(instance->limits().keepalive, 3600000u);
    EXPECT_EQ(instance->limits().idleClose, 300000u);
    EXPECT_EQ(instance->limits().nearClose, 90000u);
}

TEST_F(RtmfpInstanceTest, TheHostWaitsAtMostFiveSecondsAndNotAtAllForAnOverdueTimer)
{
    Peer* a = addPeer("10.0.0.1", 1);
    RtmfpInstance* instance = a->instance;
    EXPECT_EQ(instance->timeUntilNextTimer(false), 1000u) << "the seconds tick";
    int fired = 0;
    // Captures nothing, so the counter comes back through the context pointer, which is cast to
    // the int it really is.
    auto count = [](Timer*, uint32_t, RefObject* context) { ++*reinterpret_cast<int*>(context); };
    // The context is no object of the library here: the timer does not own it.
    Timer* timer = instance->addTimer(300, 0, count, reinterpret_cast<RefObject*>(&fired), false);
    ASSERT_NE(timer, nullptr);
    // Asking with true records 300 as the time the host waits for and turns notify on. The timer
    // for 100 is earlier and so is announced; the one for 50 is earlier still, but comes after
    // serviceTimers.
    EXPECT_EQ(instance->timeUntilNextTimer(true), 300u);
    EXPECT_EQ(instance->addTimer(10, 0, nullptr, nullptr, false), nullptr) << "no callback, no timer";
    const int changesBefore = a->host->timersChangedCount;
    instance->addTimer(100, 0, count, reinterpret_cast<RefObject*>(&fired), false);
    EXPECT_EQ(a->host->timersChangedCount, changesBefore + 1) << "earlier than recorded, with notify on";
    instance->serviceTimers();
    instance->addTimer(50, 0, count, reinterpret_cast<RefObject*>(&fired), false);
    EXPECT_EQ(a->host->timersChangedCount, changesBefore + 1) << "notify turned off by serviceTimers";
    // The timers for 300, 100 and 50 all fall within 400, and each fires once: three in all.
    network.runFor(400);
    EXPECT_EQ(fired, 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_LE(instance->timeUntilNextTimer(false), 5000u);
        network.runFor(2000);
    }
    // Nothing but the repeating timers: the cap holds even with the idle
    // check an hour away.
    instance->addTimer(0, 0, count, reinterpret_cast<RefObject*>(&fired), false);
    EXPECT_EQ(instance->timeUntilNextTimer(false), 0u) << "due now";
}

TEST_F(RtmfpInstanceTest, AStartupPacketHoldsAtMost5000BytesWhateverTheLimitAsked)
{
    Peer* a = addPeer("10.0.0.1", 1);
    // Room is read straight after the packet begins, so it is the whole limit: 8000 is cut to 5000
    // for a start-up packet and stands as it is for another.
    a->instance->beginPacket(8000, true);
    EXPECT_EQ(a->instance->packet().room(), 5000u);
    a->instance->beginPacket(8000, false);
    EXPECT_EQ(a->instance->packet().room(), 8000u);
}

TEST_F(RtmfpInstanceTest, ClosingWithNoSessionsPostsClosedAtOnce)
{
    Peer* a = addPeer("10.0.0.1", 1);
    // Closing is marked at once, but the host hears of it through a posted event, which is
    // delivered when the network runs; hence the runFor(1) before closedCount is checked.
    a->instance->close();
    EXPECT_TRUE(a->instance->isClosing());
    EXPECT_EQ(a->instance->newSession(), nullptr) << "refused while closing";
    network.runFor(1);
    EXPECT_EQ(a->host->closedCount, 1);
    EXPECT_EQ(a->host->deliveredEvents, std::vector<int32_t>{kEventClosed});
    a->instance->close();
    network.runFor(1);
    EXPECT_EQ(a->host->closedCount, 1) << "once";
}

} // namespace
} // namespace coreplayer::rtmfp
