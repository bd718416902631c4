/*
 * Drives a NetConnectionIO in two ways. Routing, budget and network change tests call
 * deliverMessage, connectProcedure or pumpPass on the test's own thread, so results are exact and
 * need no waiting. Lifetime and suspend tests call startConnection, which runs threads, and wait
 * with eventually. The lifetime tests hand the connection to an RtmpClosingList and keep only a
 * weak_ptr, which expires once the last thread has dropped its reference. The fakes for core,
 * stream and connector record what the connection did to them.
 */
#include <gtest/gtest.h>

#include "ChunkDoubles.h"
#include "ConnectorDoubles.h"
#include "Eventually.h"
#include "host/cfnetwork/SocketStreams.h"
#include "platform/ios/system/CFStreamRtmpConnector.h"
#include "tests/platform/ios/system/LoopbackPeer.h"

namespace {

using namespace rtmptest;

// Gives a test a connection with a recording connector and one stream of id 3, and starts no
// thread. The connector is declared ahead of the core, so it outlives the connection that the core
// holds. io is a plain pointer into core.connection: a test that moves the connection away must
// not use io afterwards.
class NetConnectionIOTest : public ::testing::Test {
protected:
    NetConnectionIOTest()
    {
        core.connection = NetConnectionIO::create(core, clock);
        io = core.connection.get();
        io->setConnector(&connector);
        io->setDefaultPorts(testPorts());
        core.streams.push_back(&stream);
    }

    void userControl(std::vector<uint8_t> payload) { io->deliverMessage(makeMessage(kRtmpUserControl, payload), nullptr); }

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RecordingConnector connector;
    FakeCore core;
    FakeStream stream{core, 3};
    NetConnectionIO* io = nullptr;
};

TEST_F(NetConnectionIOTest, MediaIsRoutedByTheStreamsModeWithTheAvcAndShortAudioRules)
{
    // With bufferMode set, audio, video and data go to the one "buffer" input; without it they go
    // to "audio", "video" or "data" by kind. Type 20 goes to the channel in both modes. An AVC
    // packet (first byte 0x17) whose second byte is 0 arrives with 2 there, while 0x12 with the
    // same second byte keeps its 0. In buffer mode three bytes of codec 0 audio are dropped and
    // ten pass, but two bytes of codec 0xA pass.
    struct Case {
        bool bufferMode;
        uint8_t type;
        std::vector<uint8_t> payload;
        const char* input; // null: dropped; "channel": the stream's queue of its kind
        uint8_t secondByte;
    } cases[] = {
        {true, 9, {0x17, 0, 0, 0, 0}, "buffer", 2},
        {true, 9, {0x17, 1, 0, 0, 0, 0}, "buffer", 1},
        {true, 9, {0x12, 0, 0, 0, 0}, "buffer", 0},
        {true, 8, {0x0F, 1, 2}, nullptr, 0},
        {true, 8, {0x0F, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "buffer", 1},
        {true, 8, {0xAF, 1}, "buffer", 1},
        {true, 18, {2, 0}, "buffer", 0},
        {true, 20, {2, 0}, "channel", 0},
        {false, 18, {2, 0}, "data", 0},
        {false, 15, {0, 2}, "data", 2},
        {false, 8, {0x0F, 1}, "audio", 1},
        {false, 9, {0x17, 0, 0, 0, 0}, "video", 2},
        {false, 41, {0x17, 0, 0, 0, 0}, "video", 2},
        {false, 20, {2, 0}, "channel", 0},
    };
    for (const Case& c : cases) {
        stream.inputs.clear();
        stream.bufferMode = c.bufferMode;
        io->deliverMessage(makeMessage(c.type, c.payload, 0, 3), nullptr);
        if (!c.input) {
            EXPECT_TRUE(stream.inputs.empty()) << int(c.type);
            continue;
        }
        if (std::string(c.input) == "channel") {
            EXPECT_TRUE(stream.inputs.empty());
            // An input that went to the channel leaves no trace in inputs, so the message is taken
            // out of the queue itself. That also empties the queue for the next row.
            MessagePtr queued(stream.channel(kMessageKindOther).takeReceived(-1));
            ASSERT_TRUE(queued) << int(c.type);
            continue;
        }
        ASSERT_EQ(stream.inputs.size(), 1u) << int(c.type);
        EXPECT_EQ(stream.inputs[0].name, c.input) << int(c.type);
        EXPECT_EQ(stream.inputs[0].message->data()[1], c.secondByte) << int(c.type);
    }
    // received isn't cleared between rows, so it counts all 14 deliveries: the stream hears of a
    // message even when it is then dropped.
    EXPECT_EQ(stream.received.size(), std::size(cases));
}

TEST_F(NetConnectionIOTest, MessagesForAnUnknownStreamWaitUntilItAttachesAndItsAudioIsDropped)
{
    io->deliverMessage(makeMessage(18, {2, 1}, 0, 7), nullptr);
    io->deliverMessage(makeMessage(9, {0x17, 1}, 0, 7), nullptr);
    io->deliverMessage(makeMessage(8, {0xAF, 1}, 0, 7), nullptr);
    // Two, not three: the data and video messages wait, while the audio is dropped on arrival.
    EXPECT_EQ(io->pendingCount(), 2);
    FakeStream late(core, 7);
    // Attaching moves the waiting messages over at once. Both land in the channel of the other
    // kind, the video too, in the order they arrived.
    late.channel(kMessageKindOther).attachStreamId();
    EXPECT_EQ(io->pendingCount(), 0);
    MessagePtr first(late.channel(kMessageKindOther).takeReceived(-1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type(), 18);
    MessagePtr second(late.channel(kMessageKindOther).takeReceived(-1));
    EXPECT_EQ(second->type(), 9);
}

// The pending list grew without bound for ids no stream ever takes.
TEST_F(NetConnectionIOTest, ThePendingListIsBoundedByCountAndBytesDroppingTheOldest)
{
    // Ten messages more than the bound, each with its number as payload. Numbers 0 to 9 are pushed
    // out, so the oldest one left carries 10.
    for (int32_t i = 0; i < NetConnectionIO::kMaxPendingMessages + 10; ++i)
        io->deliverMessage(makeMessage(18, {uint8_t(i)}, 0, 9), nullptr);
    EXPECT_EQ(io->pendingCount(), NetConnectionIO::kMaxPendingMessages);
    MessagePtr oldest(io->takePendingForStream(9));
    EXPECT_EQ(oldest->data()[0], 10);

    const std::vector<uint8_t> large(1 << 20, 1);
    for (int i = 0; i < 6; ++i)
        io->deliverMessage(makeMessage(9, large, 0, 11), nullptr);
    int32_t largeCount = 0;
    while (MessagePtr message{io->takePendingForStream(11)})
        ++largeCount;
    // Six messages of 1 MiB pass the byte bound, so some of them must go. The range leaves room
    // for what else is counted against the bound.
    EXPECT_LE(largeCount, 4);
    EXPECT_GE(largeCount, 3);

    // One message over the whole bound is dropped, not kept in place of the rest.
    io->deliverMessage(makeMessage(18, {1}, 0, 12), nullptr);
    io->deliverMessage(makeMessage(9, std::vector<uint8_t>(NetConnectionIO::kMaxPendingBytes + 1, 1), 0, 13), nullptr);
    // Only the message for stream 12 is left. The small ones for stream 9 were older than the
    // large ones, so they went before any large one could be dropped.
    EXPECT_EQ(io->pendingCount(), 1);
    EXPECT_FALSE(MessagePtr(io->takePendingForStream(13)));
    EXPECT_TRUE(MessagePtr(io->takePendingForStream(12)));
}

TEST_F(NetConnectionIOTest, UserControlEventsReachTheStreamByTheirLengthRules)
{
    // Builds two bytes of type, four of stream id and four of the value 77, all big-endian, then
    // cuts the ten bytes to the wanted size. Size 9 thus leaves the value one byte short, 6 leaves
    // none, and 2 cuts the id away.
    auto event = [](int16_t type, uint32_t id, int32_t size) {
        std::vector<uint8_t> payload = {uint8_t(uint16_t(type) >> 8), uint8_t(type)};
        const std::vector<uint8_t> idBytes = bigEndian(id);
        payload.insert(payload.end(), idBytes.begin(), idBytes.end());
        const std::vector<uint8_t> value = bigEndian(77);
        payload.insert(payload.end(), value.begin(), value.end());
        payload.resize(size_t(size));
        return payload;
    };
    // allowed feeds the core's positionEventsAllowed and muted the stream's flag. Types 43 and 44
    // need all ten bytes for a position; with nine they only clear the flag, and 45 then does
    // nothing. When positions aren't allowed, type 44 doesn't even clear the flag.
    struct Case {
        int16_t type;
        int32_t size;
        bool allowed;
        bool muted;
        std::vector<std::string> events;
    } cases[] = {
        {0, 6, true, false, {"begin 1"}},
        {1, 6, true, false, {"end"}},
        {2, 6, true, false, {"end"}},
        {4, 6, true, false, {"begin 0", "recorded", "buffer time"}},
        {31, 6, true, false, {"buffer 31"}},
        {32, 6, true, false, {"buffer 32"}},
        {43, 10, true, false, {"position 77 0", "clear flag"}},
        {43, 9, true, false, {"clear flag"}},
        {44, 10, true, false, {"position 77 1", "store 77", "clear flag"}},
        {44, 9, true, false, {"clear flag"}},
        {44, 10, false, false, {}},
        {45, 10, true, false, {"position 77 0", "pending -1"}},
        {45, 9, true, false, {}},
        {3, 10, true, false, {}},
        {0, 6, true, true, {}},
        // Too short to name the stream: its id reads as zero, which none has.
        {0, 2, true, false, {}},
        {43, 1, true, false, {}},
    };
    for (const Case& c : cases) {
        stream.events.clear();
        stream.muted = c.muted;
        core.positionEventsAllowed = c.allowed;
        userControl(event(c.type, 3, c.size));
        EXPECT_EQ(stream.events, c.events) << c.type << " " << c.size;
    }
}

TEST_F(NetConnectionIOTest, APingRequestIsAnsweredWithSixBytes)
{
    userControl({0x00, 0x06, 1, 2, 3, 4});
    void* context = nullptr;
    MessagePtr reply(io->writer().takeWholeMessage(context));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type(), kRtmpUserControl);
    // Type 6 is answered with type 7, and the four bytes after it come back unchanged.
    EXPECT_EQ(bytesOf(*reply), (std::vector<uint8_t>{0x00, 0x07, 1, 2, 3, 4}));
}

TEST_F(NetConnectionIOTest, AServerOfVersionTwoIsShutDown)
{
    const uint8_t version = 2;
    // The first byte a server sends is its protocol version, so this single byte is enough to
    // close the connection.
    io->deliverBytes(&version, 1);
    EXPECT_EQ(io->closeReason(), 1);
}

TEST(NetConnectionPumpBudgetTest, TheBudgetFollowsThePeersRateAndTheAverageInterval)
{
    // An interval that counts is averaged with the old value: (10 + 40) / 2 = 25. In these rows
    // the budget is the rate times the larger of since and newAverage, divided by 1000. For 80 ms
    // against an average of 40 that is 250000 * 80 / 1000 = 20000, so a late pass may catch up
    // although its interval leaves the average alone.
    struct Case {
        uint32_t since;
        uint32_t average;
        uint32_t rate;
        uint32_t newAverage;
        uint64_t budget;
    } cases[] = {
        {10, 40, 250000, 25, 6250},
        {30, 40, 1000, 35, 35},
        {1, 40, 250000, 40, 10000},     // too soon to count
        {80, 40, 250000, 40, 20000},    // too late to count
        {5, 5, 250000, 5, 1250},        // the two under 12 ms together
        {200, 40, 250000, 40, 50000},
    };
    for (const Case& c : cases) {
        const PumpBudget budget = computePumpBudget(5000 + c.since, 5000, c.average, c.rate);
        EXPECT_EQ(budget.averageMs, c.newAverage) << c.since;
        EXPECT_EQ(budget.bytes, c.budget) << c.since;
    }
    // (30 + 40) / 2 = 35 ms at 1000 bytes a second gives 35 bytes, too little for a pass to write
    // anything.
    EXPECT_LT(computePumpBudget(5030, 5000, 40, 1000).bytes, NetConnectionIO::kMinimumBudget);
}

TEST_F(NetConnectionIOTest, ThePumpWritesWithinItsBudgetAndWaitsWhenItCannot)
{
    // Each row starts a new connection, whose average begins at 40 ms. With now = 10 the average
    // becomes 25 ms, and a window of 20000 gives 500 bytes. 1537 is the one byte of C0 and the
    // 1536 of C1.
    struct Case {
        uint32_t window;
        uint32_t now;
        int64_t written;
        uint32_t wait;
    } cases[] = {
        {1000, 30, 0, 25},         // a budget of 35 bytes: nothing is written
        {250000, 10, 1537, 0},     // 6250 bytes: C0 and C1 go, and the pump goes on
        {20000, 10, 1537, 25},     // 500 bytes: the first piece goes whole, then a pause
    };
    for (const Case& c : cases) {
        FakeCore local;
        RecordingConnector recorder;
        recorder.succeeds = {"socket media.example:1936"};
        local.connection = NetConnectionIO::create(local, clock);
        NetConnectionIO& connection = *local.connection;
        connection.setConnector(&recorder);
        connection.prepareConnection("media.example", 1936, kTransportRtmp);
        // connectProcedure runs here on the test's thread, so no read or write thread competes
        // with the pumpPass calls below.
        ASSERT_TRUE(connection.connectProcedure());
        // 250000 is the rate a connection starts with, so that row sets none.
        if (c.window != 250000)
            connection.writer().onSetPeerBandwidth(c.window, 0);
        EXPECT_EQ(connection.pumpPass(c.now), c.wait) << c.window;
        EXPECT_EQ(recorder.last->written.load(), c.written) << c.window;
        // Nothing is left half written, neither when the pass wrote nothing nor when its piece was
        // larger than the budget.
        EXPECT_EQ(connection.bufferedBytes(), 0);
    }
    // Waiting for the server's S1 with budget to spare: only a wake-up helps.
    FakeCore local;
    RecordingConnector recorder;
    recorder.succeeds = {"socket media.example:1936"};
    local.connection = NetConnectionIO::create(local, clock);
    local.connection->setConnector(&recorder);
    local.connection->prepareConnection("media.example", 1936, kTransportRtmp);
    ASSERT_TRUE(local.connection->connectProcedure());
    // The first pass writes C0 and C1 and asks to be called again at once. The second finds
    // nothing to send until S1 comes, so it asks for the longest wait.
    EXPECT_EQ(local.connection->pumpPass(10), 0u);
    EXPECT_EQ(local.connection->pumpPass(40), NetConnectionIO::kLongestWaitMs);
}

TEST(NetConnectionClosingTest, AConnectionWhoseReadThreadNeverStartedIsReapedAtOnce)
{
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RtmpConnector failing;
    std::weak_ptr<NetConnectionIO> watch;
    RtmpClosingList closing;
    {
        // The core ends with this block, so the closing list reaps a connection whose core is
        // already gone.
        FakeCore core;
        auto io = NetConnectionIO::create(core, clock);
        io->setConnector(&failing);
        io->setDefaultPorts(testPorts());
        watch = io;
        io->startConnection("media.invalid", 1936, kTransportRtmp);
        // The connect fails on its own thread. Only when the connection is idle again does it
        // count as finished, which reap(false) needs to let it go.
        ASSERT_TRUE(eventually([&] { return io->isIdle(); }));
        EXPECT_EQ(io->closeReason(), 1);
        closing.retire(std::move(io));
    }
    closing.reap(false);
    EXPECT_TRUE(closing.empty());
    EXPECT_TRUE(watch.expired());
}

TEST(NetConnectionClosingTest, ThePlayersNetworkTickReapsFinishedConnections)
{
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RtmpConnector failing;
    NetworkHandlerList handlers;
    RtmpClosingList closing;
    handlers.add(&closing);
    FakeCore core;
    core.connection = NetConnectionIO::create(core, clock);
    core.connection->setConnector(&failing);
    core.connection->prepareConnection("media.invalid", 1936, kTransportRtmp);
    EXPECT_FALSE(core.connection->connectProcedure());
    std::weak_ptr<NetConnectionIO> watch = core.connection;
    closing.retire(std::move(core.connection));
    EXPECT_EQ(closing.size(), 1u);
    // Polling the handlers is all the test does here: the list is registered as one of them and
    // reaps during the poll.
    EXPECT_FALSE(handlers.pollAll());
    EXPECT_TRUE(closing.empty());
    EXPECT_TRUE(watch.expired());
    // closing is declared after handlers and so is destroyed first; unregistering keeps the
    // handler list from pointing at it.
    handlers.remove(&closing);
}

TEST_F(NetConnectionIOTest, RunningThreadsKeepTheObjectUntilTheyEndAndShutdownNeverWaits)
{
    connector.succeeds = {"socket media.example:1936"};
    io->startConnection("media.example", 1936, kTransportRtmp);
    // Waits until the threads really run, or the test would retire a connection that nothing else
    // holds.
    ASSERT_TRUE(eventually([&] { return !io->isIdle(); }));
    std::weak_ptr<NetConnectionIO> watch = core.connection;
    RtmpClosingList closing;
    closing.retire(std::move(core.connection));
    // The test has given up its reference, so the threads may destroy the object at any moment
    // from here on.
    io = nullptr;
    closing.reap(true);
    EXPECT_TRUE(closing.empty());
    // Its threads see the close and let go of the last references themselves.
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
}

// A transport whose read hangs until the test lets it go, whatever closes it.
class HangingTransport : public QuietTransport {
public:
    explicit HangingTransport(std::atomic<bool>& release) : m_release(release) {}
    int32_t read(uint8_t*, int32_t) override
    {
        entered = true;
        // Looks only at m_release and never at closed, so closing the transport doesn't wake this
        // thread.
        while (!m_release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return -1;
    }
    // Static because the transport is made inside the connection, out of the test's reach. It
    // stays true once set.
    static inline std::atomic<bool> entered{false};

private:
    // Refers to the connector's flag, so the connector must outlive the transports it made.
    std::atomic<bool>& m_release;
};

class HangingConnector : public RtmpConnector {
public:
    std::unique_ptr<RtmpTransport> connectSocket(const std::string&, int32_t, bool) override
    {
        return std::make_unique<HangingTransport>(release);
    }
    std::atomic<bool> release{false};
};

// Shutdown cancelled threads after 1000 ms each and destroyed the object
// under them; now it waits for none and the stuck thread ends it itself.
TEST(NetConnectionClosingTest, ShutdownLeavesAStuckThreadItsObjectAndWaitsForNothing)
{
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    HangingConnector connector;
    std::weak_ptr<NetConnectionIO> watch;
    RtmpClosingList closing;
    {
        // The core is gone before the reap, while the thread still hangs in read: from then on the
        // connection lives without its core.
        FakeCore core;
        core.connection = NetConnectionIO::create(core, clock);
        core.connection->setConnector(&connector);
        core.connection->startConnection("media.example", 1936, kTransportRtmp);
        ASSERT_TRUE(eventually([] { return HangingTransport::entered.load(); }));
        watch = core.connection;
        closing.retire(std::move(core.connection));
    }
    closing.reap(true);
    EXPECT_TRUE(closing.empty());
    // The list is empty, yet the object still exists: the hanging thread's own reference keeps it.
    // Once read returns, the thread lets go and the object ends.
    EXPECT_FALSE(watch.expired());
    connector.release = true;
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
}

TEST_F(NetConnectionIOTest, ANetworkChangeKeepsLoopbackClosesALostAddressAndOnlyTellsTunnels)
{
    // queries counts how often the core was asked whether the local address is still usable.
    // Loopback and the link-local fe80::1 stay open without a question. An unknown address (empty
    // local) is asked about like a normal one, and the answer decides. A tunnel isn't asked about
    // and stays open.
    struct Case {
        int32_t kind;
        const char* success;
        const char* local;
        bool usable;
        bool staysOpen;
        int32_t queries;
    } cases[] = {
        {kTransportRtmp, "socket media.example:1936", "127.0.0.1", false, true, 0},
        {kTransportRtmp, "socket media.example:1936", "fe80::1", false, true, 0},
        {kTransportRtmp, "socket media.example:1936", "", false, false, 1},
        {kTransportRtmp, "socket media.example:1936", "192.0.2.7", true, true, 1},
        {kTransportRtmpt, "tunnel media.example:1936", "", false, true, 0},
    };
    for (const Case& c : cases) {
        FakeCore local;
        RecordingConnector recorder;
        recorder.succeeds = {c.success};
        // Set before the connect, as the transport takes its copy of the address when it is made.
        recorder.localAddress = c.local;
        local.addressUsable = c.usable;
        local.connection = NetConnectionIO::create(local, clock);
        NetConnectionIO& connection = *local.connection;
        connection.setConnector(&recorder);
        connection.prepareConnection("media.example", 1936, c.kind);
        ASSERT_TRUE(connection.connectProcedure()) << c.local;
        connection.onNetworkChange();
        // The core hears of the change once in every row, whether or not the connection closes.
        EXPECT_EQ(local.networkChanges, 1);
        EXPECT_EQ(connection.isOpen(), c.staysOpen) << c.local;
        EXPECT_EQ(local.usableQueries, c.queries) << c.local;
    }
}

} // namespace

namespace {

using namespace rtmptest;

// The threads read the clock after the player may have gone: the object
// keeps it until the last of them lets go.
TEST(NetConnectionClosingTest, TheConnectionKeepsItsClockUntilItsThreadsLetGo)
{
    HangingConnector connector;
    std::weak_ptr<TestClock> clockWatch;
    std::weak_ptr<NetConnectionIO> watch;
    RtmpClosingList closing;
    {
        auto clock = std::make_shared<TestClock>();
        clockWatch = clock;
        FakeCore core;
        // Moved in, so the test keeps only a weak pointer and can't itself be what holds the clock
        // alive.
        core.connection = NetConnectionIO::create(core, std::move(clock));
        core.connection->setConnector(&connector);
        // The flag is static and may still be true from an earlier test; the wait below would then
        // end before this connection's own read began.
        HangingTransport::entered = false;
        core.connection->startConnection("media.example", 1936, kTransportRtmp);
        ASSERT_TRUE(eventually([] { return HangingTransport::entered.load(); }));
        watch = core.connection;
        closing.retire(std::move(core.connection));
    }
    closing.reap(true);
    // The core and the test's own pointer are gone, so the clock is now held only through the
    // connection that the hanging thread keeps.
    EXPECT_FALSE(clockWatch.expired());
    connector.release = true;
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
    EXPECT_TRUE(clockWatch.expired());
}

} // namespace

namespace {

using namespace rtmptest;

// A secure connect to a peer that takes the connection and never answers
// the TLS hello kept its connect thread for good; a close now ends it.
TEST(NetConnectionClosingTest, AClosedSecureConnectToASilentPeerEndsItsThread)
{
    // Declared outside the block so the peer stays connected to the end. If it hung up, the
    // handshake would fail by itself and prove nothing about the close.
    vyr::LoopbackPeer silent;
    std::weak_ptr<NetConnectionIO> watch;
    RtmpClosingList closing;
    {
        FakeCore core;
        // "best" tries TLS over the socket first.
        core.setString("proxyType", "best");
        core.connection = NetConnectionIO::create(core, std::make_shared<TestClock>());
        core.connection->setConnector(&vyr::CFStreamRtmpConnector::instance());
        core.connection->startConnection("127.0.0.1", silent.port(), kTransportRtmps);
        ASSERT_NE(silent.accept(), -1);
        // The client's hello came: the connect thread waits on the handshake.
        ASSERT_FALSE(silent.receive(1).empty());
        watch = core.connection;
        closing.retire(std::move(core.connection));
    }
    closing.reap(true);
    EXPECT_TRUE(closing.empty());
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
}

} // namespace

namespace {

using namespace rtmptest;

// Starts a real connection with a second stream. Streams and succeeds are filled in before
// startConnection, because its threads may read them from then on.
class NetConnectionSuspendTest : public NetConnectionIOTest {
protected:
    NetConnectionSuspendTest()
    {
        core.streams.push_back(&second);
        connector.succeeds = {"socket media.example:1936"};
        io->startConnection("media.example", 1936, kTransportRtmp);
    }

    // Compares the whole lists, so a notice given twice fails the next comparison as well as a
    // missing one does.
    bool noticesAre(const std::vector<int32_t>& expected)
    {
        return eventually([&] { return stream.notices() == expected && second.notices() == expected; });
    }

    FakeStream second{core, 4};
};

TEST_F(NetConnectionSuspendTest, EveryStreamHearsThePauseOnceAndTheResumeEachTime)
{
    ASSERT_TRUE(eventually([&] { return !io->isIdle(); }));
    io->suspendReading();
    ASSERT_TRUE(noticesAre({kMediaClockPausing}));
    EXPECT_TRUE(io->isOpen());
    io->resumeReading();
    ASSERT_TRUE(noticesAre({kMediaClockPausing, kMediaClockResumed}));
    io->suspendReading();
    ASSERT_TRUE(noticesAre({kMediaClockPausing, kMediaClockResumed, kMediaClockPausing}));
    io->resumeReading();
    ASSERT_TRUE(noticesAre({kMediaClockPausing, kMediaClockResumed, kMediaClockPausing, kMediaClockResumed}));
    // Each notice entered the player once, for all its streams.
    EXPECT_EQ(core.playerEntries.load(), 4);
    EXPECT_TRUE(io->isOpen());
}

TEST_F(NetConnectionSuspendTest, ASuspendedConnectionStillClosesAndItsThreadsLetGo)
{
    io->suspendReading();
    ASSERT_TRUE(noticesAre({kMediaClockPausing}));
    std::weak_ptr<NetConnectionIO> watch = core.connection;
    RtmpClosingList closing;
    closing.retire(std::move(core.connection));
    io = nullptr;
    closing.reap(true);
    // Never resumed: the close alone ends the wait; the core let go, so no
    // stream hears of a resume.
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
    // The list still holds the one pause: the close woke the reading thread without a resume
    // notice.
    EXPECT_EQ(stream.notices(), std::vector<int32_t>{kMediaClockPausing});
}

TEST_F(NetConnectionSuspendTest, APlayerThatRefusesEntryEndsTheReadThread)
{
    // Without this wait, the isIdle below could be true just because the threads hadn't started.
    ASSERT_TRUE(eventually([&] { return !io->isIdle(); }));
    // Set before the suspend, since the read thread enters the player to pass on the pause and
    // must find it gone.
    core.playerGone = true;
    io->suspendReading();
    ASSERT_TRUE(eventually([&] { return io->isIdle(); }));
    EXPECT_EQ(io->closeReason(), 1);
    EXPECT_TRUE(stream.notices().empty());
}

} // namespace

namespace {

using namespace rtmptest;

// A platform that can make no TLS context tells the script so, once, and
// the secure connect fails without touching the network.
TEST(TransportSelectionTest, AnRtmpsConnectWithoutATlsContextReportsSslNotAvailable)
{
    // The text can't be parsed as a certificate, so no TLS context comes about and ready() is
    // false.
    host::SocketStreams broken("not a certificate");
    ASSERT_FALSE(broken.ready());
    int32_t port;
    {
        // The peer closes at the end of this block, leaving a loopback port where nothing listens.
        vyr::LoopbackPeer gone;
        port = gone.port();
    }
    // Installed for the whole process, so it is taken out again right after the connect. The check
    // between them is an EXPECT, which goes on after a failure and so can't skip the removal.
    host::SocketStreams::install(&broken);
    FakeCore core;
    // The TLS socket is tried first, then TLS through the proxy (silent).
    core.setString("proxyType", "CONNECT");
    core.connection = NetConnectionIO::create(core, std::make_shared<TestClock>());
    core.connection->setConnector(&vyr::CFStreamRtmpConnector::instance());
    core.connection->prepareConnection("127.0.0.1", port, kTransportRtmps);
    EXPECT_FALSE(core.connection->connectProcedure());
    host::SocketStreams::install(nullptr);
    EXPECT_FALSE(core.connection->secure());
    // Comparing the whole list also checks the count: two TLS attempts were made, but the script
    // gets a single status.
    EXPECT_EQ(core.statusCodes, std::vector<std::string>{"NetConnection.Connect.SSLNotAvailable"});
}

} // namespace
