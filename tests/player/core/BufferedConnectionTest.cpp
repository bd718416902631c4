/*
 * Checks how queued output reaches a socket and which notices go with it, by running
 * BufferedConnection over a scripted socket. A test creates a connection in a chosen mode, writes
 * to it, may limit how many bytes the socket takes, and calls flush or setMode; the connection
 * calls back into the overrides, which append to a journal shared by the whole fixture. Journals
 * are compared as complete lists, so a missing, extra or misplaced notice fails a test just as a
 * wrong number does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/core/player/BufferedConnection.h"
#include "player/core/player/PlayerAsyncTaskList.h"

namespace coreplayer {
namespace {

// A connection whose socket takes at most `accepts` bytes per send (-1:
// the send fails) and whose notices go to a journal.
class ScriptedConnection : public BufferedConnection {
public:
    ScriptedConnection(PlayerAsyncTaskList& list, std::vector<std::string>& journal, int32_t mode)
        : BufferedConnection(list, nullptr, mode), journal(journal)
    {
    }

    bool connect(const char*, int32_t) override { return false; }
    void onConnectResult(bool failed) override { journal.push_back(failed ? "connect failed" : "connected"); }
    void onClosed() override { journal.push_back("closed"); }
    void onOutputProgress(uint32_t left, uint32_t sent) override
    {
        journal.push_back("progress " + std::to_string(left) + " " + std::to_string(sent));
    }
    void onIncomingData(int32_t, const uint8_t*, int32_t) override {}
    void onCancel() override { journal.push_back("cancel"); }
    const char* requestedHost() const override { return ""; }
    int32_t requestedPort() const override { return 0; }
    int32_t send(const uint8_t* data, int32_t count) override
    {
        // A limit of 4 against 10 offered bytes takes 4, a limit above the count takes them all,
        // and a negative limit hands back -1 as a failed send.
        const int32_t taken = accepts < 0 ? -1 : std::min(count, accepts);
        journal.push_back("send " + std::to_string(count));
        if (taken > 0)
            received.insert(received.end(), data, data + taken);
        return taken;
    }
    void closeSocket() override { journal.push_back("closeSocket"); }
    bool localAddress(char*, int32_t) override { return false; }
    bool remoteAddress(char*, int32_t) override { return false; }
    int32_t localPort() override { return 0; }
    int32_t remotePort() override { return 0; }

    // A reference to the fixture's journal, so connections made in one test write to the same
    // list. Tests that go through several connections or flushes clear it in between.
    std::vector<std::string>& journal;
    int32_t accepts = 1 << 30;
    std::vector<uint8_t> received;
};

class BufferedConnectionTest : public testing::Test {
protected:
    ScriptedConnection& connection(int32_t mode)
    {
        return *new ScriptedConnection(tasks, journal, mode);
    }

    PlayerAsyncTaskList tasks;
    std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

TEST_F(BufferedConnectionTest, AFlushThatThePeerTakesPartOfSkipsWhatWasTakenAndStops)
{
    ScriptedConnection& open = connection(BufferedConnection::kOpen);
    open.writeString("0123456789");
    open.accepts = 4;
    open.flush();
    // One send offers all 10 bytes, 4 are taken, and the flush ends there: the 6 left over are not
    // offered again until the next flush.
    EXPECT_EQ(journal, (Journal{"send 10", "progress 6 4"}));
    EXPECT_EQ(open.output().available(), 6u);

    journal.clear();
    open.accepts = 100;
    open.flush();
    // The second figure is the running total of the connection, 4 + 6 = 10, and not the 6 bytes of
    // this flush.
    EXPECT_EQ(journal, (Journal{"send 6", "progress 0 10"}));
    EXPECT_EQ(std::string(open.received.begin(), open.received.end()), "0123456789");
}

TEST_F(BufferedConnectionTest, AFlushGoesBlockByBlockAndReportsOnce)
{
    ScriptedConnection& open = connection(BufferedConnection::kOpen);
    std::vector<uint8_t> bytes(140000, 0x5A);
    // The odd byte sits at the first position of the second block, so a byte lost or doubled at
    // the seam would move it and break the comparison below.
    bytes[131060] = 0xA5;
    open.writeBytes(bytes.data(), 70000);
    // The first write gets a block of 131060 bytes and fills 70000 of it. This one fills the other
    // 61060 and puts its last 8940 bytes in a second block, which gives the two sends expected
    // below.
    open.writeBytes(bytes.data() + 70000, 70000);
    open.flush();
    EXPECT_EQ(journal, (Journal{"send 131060", "send 8940", "progress 0 140000"}));
    EXPECT_EQ(open.received, bytes);
    EXPECT_EQ(open.bytesSent(), 140000u);
}

TEST_F(BufferedConnectionTest, ASocketThatTakesNothingLeavesTheQueueAndReportsNothing)
{
    for (int32_t accepts : {0, -1}) {
        journal.clear();
        // Each round needs a fresh connection, because the refused byte stays queued in the old
        // one.
        ScriptedConnection& open = connection(BufferedConnection::kOpen);
        open.writeByte('x');
        open.accepts = accepts;
        open.flush();
        EXPECT_EQ(journal, (Journal{"send 1"})) << accepts;
        EXPECT_EQ(open.output().available(), 1u);
        EXPECT_EQ(open.bytesSent(), 0u);
    }
}

TEST_F(BufferedConnectionTest, OnlyAnOpenConnectionSendsAndOnlyAClosedOneDropsWrites)
{
    ScriptedConnection& closed = connection(BufferedConnection::kClosed);
    // A closed connection drops the text at the write itself, whereas a connecting one queues it
    // and merely holds back the send.
    closed.writeString("dropped");
    EXPECT_TRUE(closed.output().isEmpty());

    ScriptedConnection& connecting = connection(BufferedConnection::kConnecting);
    connecting.writeString("kept");
    connecting.flush();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(connecting.output().available(), 4u);
}

TEST_F(BufferedConnectionTest, ACancelledConnectionReportsNothingLeft)
{
    ScriptedConnection& open = connection(BufferedConnection::kOpen);
    open.writeString("abcdef");
    open.cancel();
    open.accepts = 2;
    // Cancelling leaves the mode open, so the flush still offers all 6 bytes. The socket takes 2,
    // and the notice gives 0 left although 4 were not taken.
    open.flush();
    EXPECT_EQ(journal, (Journal{"cancel", "send 6", "progress 0 2"}));
}

TEST_F(BufferedConnectionTest, ModeChangesReportByWhereTheyComeFrom)
{
    struct Case {
        int32_t from;
        int32_t to;
        // Suppresses the "closed" notice and nothing else: an open connection closed locally goes
        // straight to closeSocket, while one still connecting reports "connect failed" either way.
        bool closedLocally;
        Journal notices;
        bool cancelled;
    };
    // Mode 0 is closed and 3 is open, with 1 and 2 on the way there. Dropping to 0 from any other
    // mode closes the socket before it cancels, and setting the mode already held does nothing.
    const Case cases[] = {
        {0, 1, false, {}, false},
        {1, 2, false, {}, false},
        {2, 3, false, {"connected"}, false},
        {3, 3, false, {}, false},
        {3, 0, false, {"closed", "closeSocket", "cancel"}, true},
        {3, 0, true, {"closeSocket", "cancel"}, true},
        {1, 0, false, {"connect failed", "closeSocket", "cancel"}, true},
        {2, 0, true, {"connect failed", "closeSocket", "cancel"}, true},
        {0, 0, false, {}, false},
    };
    for (const Case& c : cases) {
        journal.clear();
        ScriptedConnection& subject = connection(c.from);
        subject.setMode(c.to, c.closedLocally);
        EXPECT_EQ(journal, c.notices) << c.from << " to " << c.to;
        EXPECT_EQ(subject.mode(), c.to);
        EXPECT_EQ(subject.cancelled(), c.cancelled);
    }
}

TEST_F(BufferedConnectionTest, LeavingClosedStartsTheSentCountAgain)
{
    ScriptedConnection& subject = connection(BufferedConnection::kOpen);
    subject.writeString("abc");
    subject.flush();
    subject.setMode(BufferedConnection::kClosed, true);
    // Closing keeps the count, so the 3 bytes can still be read afterwards. It goes back to zero
    // on the step out of closed.
    EXPECT_EQ(subject.bytesSent(), 3u);
    subject.setMode(BufferedConnection::kResolving);
    EXPECT_EQ(subject.bytesSent(), 0u);
}

} // namespace
} // namespace coreplayer
