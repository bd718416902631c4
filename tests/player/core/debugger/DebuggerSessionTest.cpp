/*
 * Drives a player's debugging session against a test client over a loopback socket and compares
 * the frames that come out byte for byte. Settings go in through the link, grantDebugging makes
 * the session connect or listen, and the client then reads the opening. Tests that need a working
 * session call openAndAnswer first, since requests other than option messages are refused until
 * the challenge is answered. Message numbers are separate for each direction: 25 from the client
 * carries a u64 and a name, while 25 from the player ends a frame. Time is read from a virtual
 * clock, so waits are checked to the exact millisecond.
 */
#include "DebuggerSessionFixture.h"

#include "host/alert/AlertSink.h"
#include "player/core/debugger/DataRecorder.h"

namespace coreplayer::debugger_test {
namespace {

class DebuggerSession : public DebuggerSessionFixture {};

TEST_F(DebuggerSession, ConnectModeOpensWithVersionMovieChallengeAndEnd)
{
    connectToClient();
    const std::vector<Frame> opening = readOpening();
    std::vector<uint32_t> types;
    for (const Frame& frame : opening)
        types.push_back(frame.type);
    // The prefix names the main isolate, 1, before the first message.
    EXPECT_EQ(types, (std::vector<uint32_t>{62, 26, 12, 12, 12, 15}));
    // Integers are little-endian, so isolate 1 is the four bytes 01 00 00 00.
    EXPECT_EQ(opening[0].payload, Payload().u32(1).bytes());
    EXPECT_EQ(opening[1].payload, Payload().u32(10).u8(8).bytes());
    EXPECT_EQ(optionOf(opening, "movie"), "file:///movies/debugged.swf");
    EXPECT_EQ(optionOf(opening, "auth_salt"), "salty");
    // Only the length can be checked here, because the nonce changes with each renewal.
    EXPECT_EQ(optionOf(opening, "auth_nonce").size(), 32u);
    // The stored hash never goes to the peer.
    for (const Frame& frame : opening) {
        // The string is built from the full byte range, zero bytes included, so the search also
        // covers text that follows a terminator.
        const std::string bytes(frame.payload.begin(), frame.payload.end());
        EXPECT_EQ(bytes.find("hashhash"), std::string::npos);
        EXPECT_EQ(optionOf({frame}, "password"), "<none>");
    }
    EXPECT_EQ(link.stopRequests, 1);
    // A second grant of the same password does nothing.
    session->grantDebugging(kStoredHash);
    // The count stays at the one attempt made by connectToClient, so the repeated grant did not
    // reach the socket.
    EXPECT_EQ(session->agent()->remote()->connectAttempts(), 1);
}

TEST_F(DebuggerSession, ChallengeAnswersAreHmacSha256OfTheNonceKeyedWithTheStoredHash)
{
    // From hmac_judge.py (Python's hmac module).
    struct Case {
        const char* key;
        const char* nonce;
        const char* answer;
    };
    // The key is the whole stored string with its "$1$salty$" prefix, not just the part after the
    // salt. The second row shows that an empty key still gives a defined answer.
    const Case cases[] = {
        {"$1$salty$hashhash", "00112233445566778899aabbccddeeff", "6724452f2177a9c946f99a5010c795de1aa9acc8a2278c99ee23b4faf64fc4a2"},
        {"", "x", "4cbc96099a6467ce002461f10549b4898265ebe6188b45efacc44293516e62c4"},
        {"plain-hash-without-salt", "0123456789abcdef0123456789abcdef", "071c85cb0a5db6d7a5ba9473a586a4c2b383af73fcbc1af53021e54d2c6d1a0a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebuggerChallenge::answerFor(c.key, c.nonce), c.answer) << c.key;
    // The salt is the text between the second and third dollar signs. Without any dollar sign, or
    // without the closing one as in "$1$unterminated", it is empty.
    EXPECT_EQ(DebuggerChallenge("$1$salty$hashhash").salt(), "salty");
    EXPECT_EQ(DebuggerChallenge("plain-hash-without-salt").salt(), "");
    EXPECT_EQ(DebuggerChallenge("$1$unterminated").salt(), "");
    DebuggerChallenge challenge(kStoredHash);
    // No nonce has been issued yet, so even an empty answer must be refused.
    EXPECT_FALSE(challenge.accepts(""));
    const std::string nonce = challenge.renewNonce();
    EXPECT_TRUE(challenge.accepts(DebuggerChallenge::answerFor(kStoredHash, nonce)));
    // Renewing replaces the nonce, so the answer accepted just above is refused afterwards. An
    // answer is good for one nonce only.
    EXPECT_NE(challenge.renewNonce(), nonce);
    EXPECT_FALSE(challenge.accepts(DebuggerChallenge::answerFor(kStoredHash, nonce)));
}

TEST_F(DebuggerSession, OnlyOptionRequestsComeBeforeTheRightAnswer)
{
    connectToClient();
    readOpening();
    // Option queries are served before the answer.
    const std::optional<Frame> option = requestAndReply(27, Payload().text("wide_line_player").bytes());
    ASSERT_TRUE(option);
    // The reply repeats the option name and then gives its value, each as zero-terminated text.
    EXPECT_EQ(option->payload, Payload().text("wide_line_player").text("true").bytes());
    // A wrong answer closes the connection and ends the session.
    client.send(28, Payload().text("auth").text(std::string(64, '0')).bytes());
    EXPECT_TRUE(serveUntil([&] { return !session->isConnected(); }));
    EXPECT_TRUE(client.peerClosed());
}

TEST_F(DebuggerSession, AnyOtherRequestBeforeTheAnswerClosesTheConnection)
{
    connectToClient();
    readOpening();
    // The request is well formed and differs from the option query of the previous test only in
    // its type and fields. Being sent before the answer is what ends the session.
    client.send(25, Payload().u64(0).text("this").bytes());
    EXPECT_TRUE(serveUntil([&] { return !session->isConnected(); }));
    EXPECT_TRUE(client.peerClosed());
    EXPECT_FALSE(session->agent()->connected());
}

TEST_F(DebuggerSession, AnsweredSessionServesRequests)
{
    openAndAnswer();
    const std::optional<Frame> isolates = requestAndReply(53, {});
    ASSERT_TRUE(isolates);
    EXPECT_EQ(isolates->type, 60u);
    EXPECT_EQ(isolates->payload, Payload().u32(1).bytes());
    // The reply to 24 comes back as type 29 with the same u32, and the session's own flag has to
    // agree with it.
    const std::optional<Frame> squelch = requestAndReply(24, Payload().u32(0).bytes());
    ASSERT_TRUE(squelch);
    EXPECT_EQ(squelch->type, 29u);
    EXPECT_EQ(squelch->payload, Payload().u32(0).bytes());
    EXPECT_FALSE(session->squelched());
}

// Each row gives the settings, the expected number of connection attempts and the virtual time
// they take. Four attempts have three gaps of ten milliseconds between them, hence 30. With local
// host off and no machine named there is nothing to try, so both numbers are 0.
TEST_F(DebuggerSession, LocalHostIsTriedOnceAndAMachineFourTimesTenMillisecondsApart)
{
    struct Case {
        bool localHost;
        const char* machine;
        int32_t attempts;
        uint64_t elapsedMs;
    };
    const Case cases[] = {{true, "", 1, 0}, {false, "127.0.0.1", 4, 30}, {false, "", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        // Each row gets its own link and session, so attempts and stop clears count from zero. The
        // link is declared first and is therefore destroyed after the session built on it.
        TestPlayerLink caseLink;
        caseLink.settings.localHostOnly = c.localHost;
        caseLink.settings.machine = c.machine;
        // This keeps the prompt out of the way, so only the configured address is tried.
        caseLink.settings.doNotShow = true;
        PlayerDebugger caseSession(caseLink);
        caseSession.setPlayer(nullptr);
        caseSession.agent()->setConnectPortForTesting(unusedPort());
        caseSession.setTryLocalConnection();
        const uint64_t before = clock.nowMs();
        caseSession.grantDebugging(kStoredHash);
        EXPECT_FALSE(caseSession.isConnected());
        EXPECT_EQ(caseSession.agent()->remote()->connectAttempts(), c.attempts);
        EXPECT_EQ(clock.nowMs() - before, c.elapsedMs);
        // A failed attempt must still clear the stop, or the movie would stay held for a debugger
        // that never came.
        EXPECT_GE(caseLink.stopClears, 1);
        // Without a prompt, a session that tried does not try again.
        EXPECT_FALSE(caseSession.connect(false));
    }
}

TEST_F(DebuggerSession, PromptAnswersAreTriedAndTheOneThatConnectsIsRemembered)
{
    host::ScriptedDebuggerUi ui;
    host::DebuggerUi::install(&ui);
    // The client listens before the grant. The system completes a connection to a listening socket
    // by itself, so isConnected can be true before acceptPlayer runs.
    session->agent()->setConnectPortForTesting(client.listen());
    // With local host off and no machine set, the address typed into the prompt is the only one
    // left to try.
    link.settings.localHostOnly = false;
    link.settings.doNotShow = false;
    ui.answerWith("127.0.0.1");
    session->grantDebugging(kStoredHash);
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(ui.prompts(), 1);
    EXPECT_EQ(link.remembered, (std::vector<std::string>{"127.0.0.1"}));
    ASSERT_TRUE(client.acceptPlayer());
    EXPECT_EQ(readOpening().back().type, 15u);
}

TEST_F(DebuggerSession, NoPromptByDefault)
{
    link.settings.localHostOnly = false;
    link.settings.doNotShow = false;
    // Unlike the previous test, no UI is installed here. Allowing the prompt in the settings is
    // not enough to get an answer, so no address is ever tried.
    session->grantDebugging(kStoredHash);
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(session->agent()->remote()->connectAttempts(), 0);
}

// Connects the test's debugger when the countdown reaches a given second.
class ConnectingUi : public host::DebuggerUi {
public:
    // Runs inside the player's countdown, when its listening socket is already open. That is why
    // connecting from here works although the player has not accepted yet. Returning true lets the
    // countdown go on.
    bool showWaiting(int32_t secondsLeft) override
    {
        told.push_back(secondsLeft);
        if (secondsLeft == connectAt)
            client->connectTo(port);
        return true;
    }
    void showNotConnected() override { ++notConnected; }
    void showListenError(int32_t refused) override { listenErrors.push_back(refused); }

    DebuggerTestClient* client = nullptr;
    uint16_t port = 0;
    // The countdown never shows a negative number, so -1 means never connecting, and client may
    // then stay null.
    int32_t connectAt = -1;
    std::vector<int32_t> told;
    int notConnected = 0;
    std::vector<int32_t> listenErrors;
};

TEST_F(DebuggerSession, ListenModeCountsDownOnTheVirtualClockUntilTheDebuggerConnects)
{
    ConnectingUi ui;
    host::DebuggerUi::install(&ui);
    ui.client = &client;
    ui.port = unusedPort();
    ui.connectAt = 57;
    link.settings.listenForConnection = true;
    link.settings.port = ui.port;
    // The countdown starts at 60 and the client connects at 57. Four numbers are shown, but only
    // three whole seconds pass between them, which gives 3000 milliseconds.
    const uint64_t before = clock.nowMs();
    session->grantDebugging(kStoredHash);
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(ui.told, (std::vector<int32_t>{60, 59, 58, 57}));
    EXPECT_EQ(clock.nowMs() - before, 3000u);
    EXPECT_EQ(ui.notConnected, 0);
    EXPECT_EQ(readOpening().back().type, 15u);
}

TEST_F(DebuggerSession, ListenModeGivesUpAfterSixtySecondsAndSaysSo)
{
    host::AlertSink sink;
    host::AlertSink::install(&sink);
    // With no test UI installed, the countdown arrives in the sink as log lines and the final
    // failure as an alert.
    link.settings.listenForConnection = true;
    link.settings.port = unusedPort();
    const uint64_t before = clock.nowMs();
    session->grantDebugging(kStoredHash);
    // The sink is a local object, so it is detached before the first ASSERT below, which could
    // leave the function early.
    host::AlertSink::install(nullptr);
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(clock.nowMs() - before, 60000u);
    const std::vector<std::string> lines = sink.logLines();
    // One line per second from 60 down to 1 makes sixty lines; zero is never announced. The size
    // check also guards front and back against an empty list.
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_NE(lines.front().find("This may take upto 60 seconds."), std::string::npos);
    EXPECT_NE(lines.back().find("This may take upto 1 seconds."), std::string::npos);
    ASSERT_EQ(sink.alerts().size(), 1u);
    EXPECT_EQ(sink.alerts()[0].message, "Unable to connect to the debugger.");
}

TEST_F(DebuggerSession, ListenModeOnATakenPortShowsTheListenError)
{
    ConnectingUi ui;
    host::DebuggerUi::install(&ui);
    link.settings.listenForConnection = true;
    // The client already holds this port, so the player's own attempt to listen on it fails. The
    // error reports the port number, and the countdown does not begin.
    link.settings.port = client.listen();
    session->grantDebugging(kStoredHash);
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(ui.listenErrors, (std::vector<int32_t>{link.settings.port}));
    EXPECT_TRUE(ui.told.empty());
}

TEST_F(DebuggerSession, AfterFrameProcessedTheMovieWaitsForProcessed)
{
    openAndAnswer();
    // The trace is what makes this frame count as having sent something. Without it, afterFrame
    // would not hold the movie.
    session->sendTrace("frame 1");
    session->afterFrame();
    EXPECT_EQ(client.next()->type, 5u);
    EXPECT_EQ(client.next()->type, 25u);
    // While poll returns true the movie is held. Several rounds show that passing ticks alone do
    // not release it; only message 23 from the client does.
    for (int tick = 0; tick < 5; ++tick) {
        session->processEventsAfterSleep();
        EXPECT_TRUE(session->poll());
    }
    client.send(23);
    EXPECT_TRUE(serveUntil([&] { return !session->stopped(); }));
    EXPECT_FALSE(session->poll());
    // A frame that sent nothing does not wait.
    session->afterFrame();
    EXPECT_FALSE(session->poll());
    session->sendTrace("frame 3");
    session->afterFrame();
    EXPECT_TRUE(session->poll());
}

TEST_F(DebuggerSession, WorkersSpeakOnlyWithConcurrentDebuggerAndUnderTheirOwnPrefix)
{
    openAndAnswer();
    workerLink.worker = true;
    workerSession = std::make_unique<PlayerDebugger>(workerLink);
    // A worker is given the main session's agent and shares its connection, which is why the
    // attempt count below stays at 1.
    workerSession->setPlayer(session->agent());
    EXPECT_EQ(workerSession->isolate(), 2u);
    // Attached at once, without a connect of its own, but not heard.
    EXPECT_TRUE(workerSession->connect(false));
    EXPECT_EQ(session->agent()->remote()->connectAttempts(), 1);
    // The worker's trace is sent first, yet the first frame read is "main". Frames arrive in
    // order, so the worker's was dropped and not merely late. No prefix comes either, because the
    // main isolate was already the one speaking.
    workerSession->sendTrace("unheard");
    session->sendTrace("main");
    std::optional<Frame> trace = client.next();
    EXPECT_EQ(trace->type, 5u);
    EXPECT_EQ(trace->payload, Payload().text("main").bytes());

    // Options set now reach a worker that attaches later.
    ASSERT_TRUE(requestAndReply(28, Payload().text("concurrent_debugger").text("on").bytes()));
    ASSERT_TRUE(requestAndReply(28, Payload().text("Console_Errors").text("TRUE").bytes()));
    TestPlayerLink laterLink;
    laterLink.worker = true;
    PlayerDebugger later(laterLink);
    later.setPlayer(session->agent());
    EXPECT_TRUE(later.connect(false));
    EXPECT_TRUE(later.options().consoleErrors);
    std::vector<Frame> opening = readOpening();
    std::vector<uint32_t> types;
    for (const Frame& frame : opening)
        types.push_back(frame.type);
    // A worker's opening differs from the main one: it adds message 58 with its isolate number and
    // has a single option message in place of three. This worker is number 3, after the main
    // isolate and the first worker.
    EXPECT_EQ(types, (std::vector<uint32_t>{62, 26, 58, 12, 15}));
    EXPECT_EQ(opening[0].payload, Payload().u32(3).bytes());
    EXPECT_EQ(opening[2].payload, Payload().u32(3).bytes());

    workerSession->sendTrace("heard");
    workerSession->sendTrace("again");
    session->sendTrace("main again");
    // Message 62 is sent only when the speaker changes. Isolate 3 spoke last, so "heard" needs a
    // prefix for 2, "again" needs none, and "main again" needs one for 1. The second column
    // matters only in rows of type 62.
    const uint32_t expected[][2] = {{62, 2}, {5, 0}, {5, 0}, {62, 1}, {5, 0}};
    for (const auto& want : expected) {
        std::optional<Frame> frame = client.next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->type, want[0]);
        if (want[0] == 62)
            EXPECT_EQ(frame->payload, Payload().u32(want[1]).bytes());
    }

    // Selecting the worker sends its requests to its session, which answers.
    client.send(54, Payload().u32(2).bytes());
    std::optional<Frame> selected;
    // Each probe waits just one millisecond, so the loop soon goes back to serving the session.
    // Frames of other types read on the way are dropped.
    ASSERT_TRUE(serveUntil([&] { return (selected = client.next(1)).has_value() && selected->type == 61; }));
    EXPECT_EQ(selected->payload, Payload().u32(2).u8(1).bytes());
    EXPECT_EQ(session->agent()->currentSession(), workerSession.get());

    // A current worker that exits hands the debugger back to the main one.
    workerSession->teardown();
    // The exit notice must come before the new selection, so the debugger learns that 2 is gone
    // before it is told that 1 is current.
    const std::optional<Frame> exit = client.next();
    EXPECT_EQ(exit->type, 59u);
    EXPECT_EQ(exit->payload, Payload().u32(2).bytes());
    const std::optional<Frame> back = client.next();
    EXPECT_EQ(back->type, 61u);
    EXPECT_EQ(back->payload, Payload().u32(1).u8(1).bytes());
    EXPECT_EQ(session->agent()->currentSession(), session.get());
    later.teardown();
}

TEST_F(DebuggerSession, FaultReportsSendTheirMessagesAndStopUnderBreakOnFault)
{
    openAndAnswer();
    DataRecorder payload;
    // These nine recorded bytes reappear only at the end of the frame for kind 5, after a byte of
    // 1.
    payload.appendByte(0);
    payload.appendU64(0);
    struct Case {
        int32_t kind;
        const char* text;
        uint32_t type;
        Bytes bytes;
        bool stops;
    };
    // Each row gives a fault kind, its text, the message expected for it and whether it may stop
    // the player. Kind 0 builds its text from the target and the base path, and kind 9 loses its
    // trailing line break. Kinds 4 and 6 are reported but do not stop, even with break_on_fault
    // on.
    const Case cases[] = {
        {0, "clip", 6, Payload().text("Target not found: Target=\"clip\" Base=\"_level0.a\"").bytes(), true},
        {1, "", 7, {}, true},
        {2, "", 8, {}, true},
        {3, "", 9, {}, true},
        {4, "http://example.invalid/a", 24, Payload().text("http://example.invalid/a").bytes(), false},
        {5, "Error: x", 36, Payload().u32(0).text("Error: x").u8(1).u8(0).u64(0).bytes(), true},
        {6, "", 37, Payload().u32(0).bytes(), false},
        {7, "", 38, Payload().u32(0).bytes(), true},
        {8, "", 39, {}, true},
        {9, "console text\r\n", 44, Payload().text("console text").bytes(), true},
    };
    for (bool breakOnFault : {false, true}) {
        session->options().breakOnFault = breakOnFault;
        // Kind 9 is sent only with this option on; without it the read for that row would find no
        // frame.
        session->options().consoleErrors = true;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.kind << " " << breakOnFault);
            const int before = link.faultStops;
            session->reportError(c.kind, c.text, &payload, "_level0.a");
            const std::optional<Frame> frame = client.next();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->type, c.type);
            EXPECT_EQ(frame->payload, c.bytes);
            // The condition groups as (breakOnFault && c.stops) ? 1 : 0, so the first pass expects
            // no stops at all.
            EXPECT_EQ(link.faultStops - before, breakOnFault && c.stops ? 1 : 0);
        }
    }
    EXPECT_EQ(session->stopReason(), PlayerDebugger::kStopForFault);
    // Console errors are sent only when asked for; the stop still comes.
    session->options().consoleErrors = false;
    session->reportError(9, "unsent", nullptr);
    // The trace serves as a marker: if the console error had been sent, it would be read first and
    // its type would be 44, not 5.
    session->sendTrace("next");
    EXPECT_EQ(client.next()->type, 5u);
    // An evaluation of the debugger's own does not stop for faults.
    session->setInsideEvaluation(true);
    // The count is taken again because the console report above may have added a stop. The loop
    // left breakOnFault on, so kind 1 would stop here if no evaluation were running.
    const int before = link.faultStops;
    session->reportError(1, "", nullptr);
    EXPECT_EQ(link.faultStops, before);
}

TEST_F(DebuggerSession, OptionNamesAndWordsIgnoreCaseAndYesIsOff)
{
    openAndAnswer();
    struct Case {
        const char* name;
        const char* value;
        const char* reply;
    };
    // The rows share one session and run in order: break_on_fault is turned on first, so the
    // "false" after "yes" shows a real change. The reply keeps the spelling of the name as sent.
    // can_call_functions answers "true" even when set to false, and an unknown name answers
    // "undefined".
    const Case cases[] = {
        {"BREAK_ON_FAULT", "On", "true"},
        {"break_on_fault", "yes", "false"},
        {"wide_line_debugger", "1", "true"},
        {"notify_on_failure", "TRUE", "true"},
        {"can_call_functions", "false", "true"},
        {"no_such_option", "on", "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Frame> reply = requestAndReply(28, Payload().text(c.name).text(c.value).bytes());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->type, 32u);
        EXPECT_EQ(reply->payload, Payload().text(c.name).text(c.reply).bytes());
    }
    EXPECT_TRUE(session->options().wideLineDebugger);
}

TEST_F(DebuggerSession, FrameOverTheLimitClosesTheConnection)
{
    openAndAnswer();
    // The header announces 16777217 bytes, one more than 16 MiB, and no payload follows. The
    // session must refuse on the length alone. sendRaw is needed because send would write the true
    // length.
    client.sendRaw(Payload().u32((16u << 20) + 1).u32(25).bytes());
    EXPECT_TRUE(serveUntil([&] { return !session->isConnected(); }));
    EXPECT_TRUE(client.peerClosed());
}

TEST_F(DebuggerSession, ExitRequestEndsTheSessionAndMayEndTheApplication)
{
    openAndAnswer();
    // The payload byte is 1, and with it the player's link is asked to exit exactly once.
    client.send(13, Payload().u8(1).bytes());
    EXPECT_TRUE(serveUntil([&] { return !session->isConnected(); }));
    EXPECT_EQ(link.exits, 1);
    EXPECT_TRUE(client.peerClosed());
}

TEST_F(DebuggerSession, TeardownOfTheMainPlayerSaysSoAndCloses)
{
    openAndAnswer();
    session->teardown();
    // The farewell has to be sent before the socket closes, otherwise the client would see only
    // the end of the stream. A worker's teardown sends 59 with its isolate number instead and
    // leaves the connection open.
    const std::optional<Frame> exit = client.next();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->type, 2u);
    EXPECT_TRUE(exit->payload.empty());
    EXPECT_TRUE(client.peerClosed());
    EXPECT_FALSE(session->isConnected());
}

} // namespace
} // namespace coreplayer::debugger_test
