/*
 * Runs a ThreadedSocketConnection against a loopback peer and checks, by an ordered journal, which
 * mode changes and events it reports. connect() only starts the work; its outcome is taken up by a
 * later pump() on the test's thread, so the tests wait for the connect step to end, pump, and then
 * compare the journal. Reads and writes go through pump() in the same way, and bytes are waited
 * for first where one pump has to find them all. The connections are made with new on a task list
 * and are not deleted by the tests. A second fixture keeps a connect from completing, to test the
 * time limit and destruction.
 */
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/runloop/VirtualClock.h"
#include "platform/ios/system/ThreadedSocketConnection.h"
#include "player/core/PlayerFixture.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "tests/Eventually.h"
#include "tests/platform/ios/system/LoopbackPeer.h"

namespace vyr {
namespace {

using ConnectionJournal = std::vector<std::string>;

// A connection that writes what it reports to a journal.
class JournalConnection : public ThreadedSocketConnection {
public:
    JournalConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player, ConnectionJournal& journal)
        : ThreadedSocketConnection(list, player), journal(journal)
    {
    }
    JournalConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player, ConnectionJournal& journal,
                      int fd)
        : ThreadedSocketConnection(list, player, fd), journal(journal)
    {
    }

    void setMode(int32_t mode, bool closedLocally) override
    {
        // Only a change is written, so setting the same mode again leaves no entry. The comparison
        // needs the old mode, so it has to come before the base class call below.
        if (mode != this->mode())
            journal.push_back("mode " + std::to_string(mode));
        // Called after the entry is written, so "mode 0" stands in the journal ahead of anything
        // the base class reports while it changes the mode.
        ThreadedSocketConnection::setMode(mode, closedLocally);
    }
    void onConnectResult(bool failed) override { journal.push_back(failed ? "connect failed" : "connected"); }
    void onClosed() override { journal.push_back("closed"); }
    void onOutputProgress(uint32_t left, uint32_t sent) override
    {
        journal.push_back("progress " + std::to_string(left) + " " + std::to_string(sent));
    }
    void onIncomingData(int32_t kind, const uint8_t* data, int32_t length) override
    {
        if (kind == kData)
            received.append(reinterpret_cast<const char*>(data), size_t(length));
        // A report of another kind is kept as -1, so a check of a read's size also fails when the
        // kind was not data.
        reads.push_back(kind == kData ? length : -1);
    }

    // Refers to the fixture's journal, so the tests can clear it between the set-up and the part
    // they judge.
    ConnectionJournal& journal;
    std::string received;
    std::vector<int32_t> reads;
};

class ThreadedSocketConnectionTest : public coreplayer::PlayerFixture {
protected:
    JournalConnection& makeConnection()
    {
        // Returned as a reference because the caller must not delete it; the connection belongs
        // with the player's task list.
        return *new JournalConnection(globals->asyncTasks(), player, journal);
    }

    static void waitForConnectStep(const ThreadedSocketConnection& connection)
    {
        // Waits for the connect work alone. The mode and the journal show its outcome only after a
        // pump() that follows.
        EXPECT_TRUE(eventually([&] { return !connection.connectRunning(); }));
    }

    // Waits until the socket has the bytes to read.
    static void waitForBytes(const ThreadedSocketConnection& connection, int count)
    {
        EXPECT_TRUE(eventually([&] {
            int queued = 0;
            // A failing ioctl also ends the wait, so a socket that is already closed does not hold
            // the test until the time runs out; the checks after it then fail instead.
            return ioctl(connection.socket().fd(), FIONREAD, &queued) != 0 || queued >= count;
        }));
    }

    // Gives a connection that is already open, with an empty journal, so a test sees only what
    // happens afterwards. The checks are EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    JournalConnection& connectedTo(LoopbackPeer& peer)
    {
        JournalConnection& connection = makeConnection();
        EXPECT_TRUE(connection.connect(peer.host(), peer.port()));
        EXPECT_NE(peer.accept(), -1);
        waitForConnectStep(connection);
        connection.pump();
        EXPECT_EQ(connection.mode(), coreplayer::BufferedConnection::kOpen);
        journal.clear();
        return connection;
    }

    ConnectionJournal journal;
};

TEST_F(ThreadedSocketConnectionTest, AConnectByNameMovesThroughResolvingAndConnectingInOnePump)
{
    LoopbackPeer peer(AF_INET6);
    JournalConnection& connection = makeConnection();
    ASSERT_TRUE(connection.connect("[::1]", peer.port()));
    EXPECT_EQ(connection.mode(), coreplayer::BufferedConnection::kResolving);
    // A second connect during the first is refused and must leave no entry in the journal compared
    // below.
    EXPECT_FALSE(connection.connect("[::1]", peer.port()));
    waitForConnectStep(connection);
    connection.pump();
    // "mode 1" comes from connect() itself, which left the connection resolving. "connected" must
    // follow the change to the open mode, 3.
    EXPECT_EQ(journal, (ConnectionJournal{"mode 1", "mode 2", "mode 3", "connected"}));
    EXPECT_EQ(connection.address().family(), AF_INET6);
    EXPECT_STREQ(connection.requestedHost(), "[::1]");
    EXPECT_EQ(connection.requestedPort(), peer.port());
    EXPECT_EQ(connection.remotePort(), peer.port());
    EXPECT_FALSE(connection.isFinished());
}

TEST_F(ThreadedSocketConnectionTest, AHostThatCannotBeResolvedFailsOnceAtTheNextPump)
{
    JournalConnection& connection = makeConnection();
    // The bracket is not closed, so the name cannot be resolved. connect() still returns true, as
    // the failure is reported later.
    ASSERT_TRUE(connection.connect("[::1", 80));
    EXPECT_EQ(connection.mode(), coreplayer::BufferedConnection::kResolving);
    waitForConnectStep(connection);
    connection.pump();
    // The second pump would add another "connect failed" if the result were not used up by the
    // first.
    connection.pump();
    EXPECT_EQ(connection.mode(), coreplayer::BufferedConnection::kClosed);
    EXPECT_EQ(journal, (ConnectionJournal{"mode 1", "mode 0", "connect failed"}));
    EXPECT_TRUE(connection.isFinished());
}

TEST_F(ThreadedSocketConnectionTest, SendsQueuedBytesAndDeliversWhatThePeerSends)
{
    LoopbackPeer peer;
    JournalConnection& connection = connectedTo(peer);
    connection.writeString("request");
    peer.sendText("answer");
    // All 6 bytes of "answer" must be queued before the pump, because the test pumps once and
    // expects the whole text.
    waitForBytes(connection, 6);
    connection.pump();
    EXPECT_EQ(peer.receive(7), "request");
    EXPECT_EQ(connection.received, "answer");
    // Nothing is left and 7 bytes are sent, the length of "request".
    EXPECT_EQ(journal, (ConnectionJournal{"progress 0 7"}));
}

TEST_F(ThreadedSocketConnectionTest, APeerThatClosesEndsTheConnectionAtTheNextPump)
{
    LoopbackPeer peer;
    JournalConnection& connection = connectedTo(peer);
    peer.closeAccepted();
    connection.pump();
    // An open connection that ends reports "closed", where one that never opened reports "connect
    // failed".
    EXPECT_EQ(journal, (ConnectionJournal{"mode 0", "closed"}));
    EXPECT_FALSE(connection.socket().isOpen());
    EXPECT_TRUE(connection.cancelled());
}

TEST_F(ThreadedSocketConnectionTest, OldContentReadsInSmallPiecesAndNewerInLargeOnes)
{
    struct Case {
        int32_t version;
        int32_t firstRead;
    };
    for (const Case& c : {Case{8, 1024}, Case{9, 65536}}) {
        movie.version = c.version;
        LoopbackPeer peer;
        JournalConnection& connection = connectedTo(peer);
        // More than either read size, so the first read is limited by the connection and not by
        // what is there: 1024 of 70000 bytes for version 8, 65536 for version 9.
        peer.sendText(std::string(70000, 'v'));
        waitForBytes(connection, 70000);
        connection.pump();
        // One pump delivers one piece, although bytes are still waiting in both cases.
        ASSERT_EQ(connection.reads.size(), 1u);
        EXPECT_EQ(connection.reads[0], c.firstRead) << c.version;
    }
}

TEST_F(ThreadedSocketConnectionTest, AnAcceptedDescriptorIsOpenFromTheStart)
{
    LoopbackPeer peer;
    PlatformSocket client;
    ASSERT_TRUE(client.connectToHost(peer.host(), peer.port(), 0));
    // The connection gets a duplicate descriptor, so closing the peer's own one on the next line
    // leaves the socket open.
    auto& accepted = *new JournalConnection(globals->asyncTasks(), player, journal, dup(peer.accept()));
    peer.closeAccepted();
    EXPECT_EQ(accepted.mode(), coreplayer::BufferedConnection::kOpen);
    client.write("hi", 2);
    accepted.pump();
    // Pumps again each millisecond until the bytes arrive, and gives up after 5000 tries.
    for (int tries = 0; accepted.received.empty() && tries < 5000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        accepted.pump();
    }
    EXPECT_EQ(accepted.received, "hi");
    EXPECT_EQ(accepted.remotePort(), client.localPort());
}

// A result that arrives after the owner closed the connection reports nothing.
TEST_F(ThreadedSocketConnectionTest, AConnectThatEndsAfterALocalCloseIsNotReported)
{
    LoopbackPeer peer;
    JournalConnection& connection = makeConnection();
    ASSERT_TRUE(connection.connect(peer.host(), peer.port()));
    waitForConnectStep(connection);
    connection.setMode(coreplayer::BufferedConnection::kClosed, true);
    // Closing wrote "mode 0"; cleared, so that anything found after the pump comes from the late
    // result.
    journal.clear();
    connection.pump();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(connection.mode(), coreplayer::BufferedConnection::kClosed);
}

// The listener's queue is full, so the second connect hangs.
class HangingConnectTest : public ThreadedSocketConnectionTest {
protected:
    void SetUp() override
    {
        ThreadedSocketConnectionTest::SetUp();
        // This connection is never accepted and keeps its place in the queue for the whole test.
        ASSERT_TRUE(filler.connectToHost(peer.host(), peer.port(), 0));
    }

    LoopbackPeer peer{AF_INET, 0};
    PlatformSocket filler;
};

TEST_F(HangingConnectTest, AConnectThatTakesLongerThanFifteenSecondsFails)
{
    // With a clock of the test's own, the fifteen seconds pass without being waited for.
    host::VirtualClock clock(1000);
    clock.install();
    JournalConnection& connection = makeConnection();
    ASSERT_TRUE(connection.connect(peer.host(), peer.port()));
    // Real time, which lets the connect get under way; the virtual clock stands still meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(connection.connectToAddress(PlatformSocketAddress(), "", 0));
    // The limit itself is still allowed: at 15000 ms the connection is resolving, and at 15001 ms
    // it fails.
    clock.advanceMs(15000);
    connection.pump();
    EXPECT_EQ(connection.mode(), coreplayer::BufferedConnection::kResolving);
    clock.advanceMs(1);
    connection.pump();
    EXPECT_EQ(journal, (ConnectionJournal{"mode 1", "mode 0", "connect failed"}));
    // The connect work can outlast the reported failure. Once it ends, another pump must add no
    // fourth entry, and only then is the connection checked to be finished.
    waitForConnectStep(connection);
    connection.pump();
    EXPECT_EQ(journal.size(), 3u);
    EXPECT_TRUE(connection.isFinished());
}

TEST_F(HangingConnectTest, DestructionStopsAConnectInProgress)
{
    // A list of the test's own, so that it can be destroyed while the connect is running.
    auto tasks = std::make_unique<coreplayer::PlayerAsyncTaskList>();
    auto* connection = new JournalConnection(*tasks, player, journal);
    ASSERT_TRUE(connection->connect(peer.host(), peer.port()));
    // Waits for the socket to open, so the destruction meets a connect that has really begun.
    ASSERT_TRUE(eventually([&] { return connection->socket().isOpen(); }));
    EXPECT_FALSE(connection->isFinished());
    // Has to return although the connect is still hanging.
    tasks.reset();
}

} // namespace
} // namespace vyr
