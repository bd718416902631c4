#pragma once

// A debugger session over a player link whose state the test sets, on the
// virtual clock, and the debugger's side that opens and answers it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DebuggerTestClient.h"
#include "host/alert/DebuggerUi.h"
#include "host/runloop/VirtualClock.h"
#include "player/core/debugger/DebuggerChallenge.h"
#include "player/core/debugger/DebuggerListen.h"
#include "player/core/debugger/DebuggerPlayerLink.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/debugger/PlayerDebuggerAgent.h"
#include "player/core/debugger/RemoteDebugger.h"

namespace coreplayer::debugger_test {

// Answers the session's questions from public fields and records the calls that would act on a
// player. Tests set the fields before a step and read the lists and counters after it.
class TestPlayerLink : public DebuggerPlayerLink {
public:
    int32_t scriptSwfVersion() const override { return version; }
    std::string movieUrl() const override { return url; }
    bool isWorker() const override { return worker; }
    DebuggerSettings readSettings() override { return settings; }
    void rememberDebuggerMachine(const std::string& host) override { remembered.push_back(host); }
    // Goes to the real listening code with whatever debugger UI is installed at that moment, so a
    // test can install its own.
    int listenForDebugger(int32_t port) override { return coreplayer::listenForDebugger(port, host::DebuggerUi::current()); }
    bool stoppedInDebugger() const override { return false; }
    // Count and flag are separate: the flag tells whether a stop is pending now, the count how
    // often one was asked for, even after it was cleared.
    void requestDebuggerStop() override
    {
        ++stopRequests;
        stopRequested = true;
    }
    bool debuggerStopRequested() const override { return stopRequested; }
    void clearDebuggerStop() override
    {
        ++stopClears;
        stopRequested = false;
    }
    void stopForFault() override { ++faultStops; }
    bool exitApplication() override
    {
        ++exits;
        return true;
    }
    bool canTerminate() const override { return true; }

    // Three characters of the number are kept, so 0.5, printed as "0.500000", is recorded as "zoom
    // 0.5".
    void zoomView(double factor) override { commands.push_back("zoom " + std::to_string(factor).substr(0, 3)); }
    void zoom100() override { commands.push_back("zoom100"); }
    void showAll() override { commands.push_back("showAll"); }
    void setQualityByName(const std::string& name) override { commands.push_back("quality " + name); }
    void toggleHighQuality() override { commands.push_back("toggleHighQuality"); }
    void togglePlay() override { commands.push_back("togglePlay"); }
    void toggleLoop() override { commands.push_back("toggleLoop"); }
    int32_t currentFrame() const override { return frame; }
    void gotoFrame(int32_t target) override { commands.push_back("goto " + std::to_string(target)); }
    bool useCodePage() const override { return false; }

    // The player's rule: a positive limit, else the default; a fixed one wins.
    int32_t scriptTimeLimitMs() override { return fixedTimeLimitMs > 0 ? fixedTimeLimitMs : timeLimitMs; }
    // The list records the value that was asked for, the field the one that results: -3 is
    // recorded as "limit -3" while the limit becomes 15000.
    void setScriptTimeLimitMs(int32_t milliseconds) override
    {
        timeLimitMs = milliseconds > 0 ? milliseconds : kDefaultTimeLimitMs;
        settingChanges.push_back("limit " + std::to_string(milliseconds));
    }
    bool scriptStuckCheckDisabled() const override { return stuckCheckDisabled; }
    void setScriptStuckCheckDisabled(bool disabled) override
    {
        stuckCheckDisabled = disabled;
        settingChanges.push_back(std::string("check ") + (disabled ? "off" : "on"));
    }
    bool scriptStuckDialogDisabled() const override { return stuckDialogDisabled; }
    void setScriptStuckDialogDisabled(bool disabled) override
    {
        stuckDialogDisabled = disabled;
        settingChanges.push_back(std::string("dialog ") + (disabled ? "off" : "on"));
    }
    void beginEvaluationRun() override { settingChanges.push_back("run begins"); }
    void endEvaluationRun() override { settingChanges.push_back("run ends"); }
    // Text that does not begin with a number gives 0, which the time limit's setter then turns
    // into the default.
    int32_t textToInteger(const std::string& text) override { return int32_t(std::strtol(text.c_str(), nullptr, 10)); }

    static constexpr int32_t kDefaultTimeLimitMs = 15000;
    int32_t version = 10;
    std::string url = "file:///movies/debugged.swf";
    bool worker = false;
    DebuggerSettings settings;
    std::vector<std::string> remembered;
    int stopRequests = 0;
    bool stopRequested = false;
    int stopClears = 0;
    int faultStops = 0;
    int exits = 0;
    std::vector<std::string> commands;
    // The script settings as they were changed, in order.
    std::vector<std::string> settingChanges;
    // Stays at 4 unless a test sets it; gotoFrame records its target and leaves this alone.
    int32_t frame = 4;
    int32_t timeLimitMs = kDefaultTimeLimitMs;
    int32_t fixedTimeLimitMs = 0;
    bool stuckCheckDisabled = true;
    bool stuckDialogDisabled = false;
};

// A loopback port that nothing listens on (the system gave it and took it
// back).
inline uint16_t unusedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0, which asks the system to choose a free one; getsockname then tells
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    return ntohs(address.sin_port);
}

// The challenge is built on this stored form. Its middle part, "salty", is what the session sends
// out as auth_salt, and the test's debugger computes its answer from the same string.
constexpr const char* kStoredHash = "$1$salty$hashhash";

// The session and its debugger, for fixtures of their own kind.
class DebuggerSessionRig {
public:
    void setUpRig()
    {
        // The clock and the settings are in place before the session is made, so it never sees
        // real time or default settings.
        clock.install();
        link.settings.localHostOnly = true;
        link.settings.doNotShow = true;
        session = std::make_unique<PlayerDebugger>(link);
        // No player stands behind the session; what it needs comes through the link.
        session->setPlayer(nullptr);
    }

    void tearDownRig()
    {
        // The sessions hold references to the links and use the clock, so they go first, and the
        // clock is taken out last.
        workerSession.reset();
        session.reset();
        host::DebuggerUi::install(nullptr);
        clock.uninstall();
    }

    // Connect mode to the test's debugger on the local host.
    void connectToClient()
    {
        // The order matters: the client listens, the session learns the port and that it should
        // try the local host, and only then does the permission make it connect.
        session->agent()->setConnectPortForTesting(client.listen());
        session->setTryLocalConnection();
        session->grantDebugging(kStoredHash);
        ASSERT_TRUE(session->isConnected());
        ASSERT_TRUE(client.acceptPlayer());
    }

    // Reads the opening sequence up to message 15; the frames read.
    std::vector<Frame> readOpening()
    {
        std::vector<Frame> frames;
        // Also ends when the client has no further frame to give, so a broken opening returns
        // short instead of hanging.
        while (std::optional<Frame> frame = client.next()) {
            frames.push_back(*frame);
            if (frame->type == 15)
                break;
        }
        return frames;
    }

    static std::string optionOf(const std::vector<Frame>& frames, const std::string& name)
    {
        for (const Frame& frame : frames) {
            PayloadFields fields(frame.payload);
            // The two calls to text() read successive fields: the first takes the option's name,
            // the second its value. The type is tested first, so other messages are not read as
            // options.
            if (frame.type == 12 && fields.text() == name)
                return fields.text();
        }
        return "<none>";
    }

    // Lets the session handle what arrived until the predicate holds; the
    // wait is bounded on the real clock (the connection's thread is real).
    template <typename Done>
    bool serveUntil(Done done)
    {
        // The predicate may consume what it looks at: it is asked once a round.
        for (int i = 0; i < 500; ++i) {
            // Asked before waiting, so a condition that already holds returns without handling
            // anything further. With 500 rounds of at most 10 ms the wait is about 5 seconds.
            if (done())
                return true;
            session->eventQueue().waitForEvent(10);
            session->poll();
            // There is a worker session only in fixtures that make one. Its events are handled in
            // the same round, after the wait on the main session's queue.
            if (workerSession)
                workerSession->poll();
        }
        return false;
    }

    void answerChallenge(const std::vector<Frame>& opening)
    {
        const std::string answer = DebuggerChallenge::answerFor(kStoredHash, optionOf(opening, "auth_nonce"));
        ASSERT_TRUE(client.send(28, Payload().text("auth").text(answer).bytes()));
        std::optional<Frame> reply;
        // Asking the client for a frame takes it off the connection, so the predicate stores it in
        // reply, outside the lambda, for the checks below.
        ASSERT_TRUE(serveUntil([&] { return (reply = client.next(1)).has_value(); }));
        EXPECT_EQ(reply->type, 32u);
        EXPECT_EQ(reply->payload, Payload().text("auth").text("true").bytes());
    }

    // Leaves the session connected and its debugger accepted, with the opening and the reply to
    // the answer already read, so the next frame belongs to the test.
    void openAndAnswer()
    {
        connectToClient();
        answerChallenge(readOpening());
    }

    // The reply of the session to one request, bounded.
    std::optional<Frame> requestAndReply(uint32_t type, const Bytes& payload)
    {
        client.send(type, payload);
        std::optional<Frame> reply;
        // The next frame counts as the reply, whatever its type, so earlier messages must have
        // been read before. When the time runs out the result is empty, which callers have to
        // check.
        serveUntil([&] { return (reply = client.next(1)).has_value(); });
        return reply;
    }

    host::VirtualClock clock{1000};
    TestPlayerLink link;
    // Declared after the link it refers to, so it is destroyed before it even if tearDownRig has
    // not run.
    std::unique_ptr<PlayerDebugger> session;
    TestPlayerLink workerLink;
    std::unique_ptr<PlayerDebugger> workerSession;
    DebuggerTestClient client;
};

// The rig on its own has no tie to a test class; this joins it to one for tests that need nothing
// more.
class DebuggerSessionFixture : public testing::Test, public DebuggerSessionRig {
protected:
    void SetUp() override { setUpRig(); }
    void TearDown() override { tearDownRig(); }
};

} // namespace coreplayer::debugger_test
