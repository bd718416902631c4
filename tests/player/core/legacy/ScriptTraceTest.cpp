/*
 * Checks that one trace call reaches the platform log, the telemetry connection and the debugger
 * hook independently of each other. Fakes for all three append prefixed lines to the shared
 * g_lines, so a single comparison covers both the texts and the order in which the destinations
 * were served. The fixture swaps in globals that build the logging player, and the test then
 * installs or removes the other two fakes on that player.
 */
#include "../PlayerFixture.h"

#include <string>
#include <vector>

#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/ScriptTrace.h"

namespace coreplayer {
namespace {

// Global because the player that writes to it is built inside the globals object, where a test
// cannot hand it a list. It outlives each test, so SetUp empties it.
std::vector<std::string> g_lines;

// A player whose platform log the test reads.
class LoggingPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    void logLine(const char* text) override { g_lines.push_back(std::string("log ") + text); }
};

class LoggingGlobals : public TestGlobals {
public:
    CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override { return new LoggingPlayer(this, gc, nullptr); }
};

class RecordingTelemetry : public TraceTelemetry {
public:
    bool isConnected() const override { return connected; }
    void sendString(const char* name, const char* text) override
    {
        g_lines.push_back(std::string("telemetry ") + name + " " + text);
    }
    bool connected = true;
};

class RecordingDebugger : public LegacyDebuggerHook {
public:
    void objectCreated(ScriptObject*) override {}
    void objectRemoved(const void*) override {}
    void variableSet(const void*, ScriptAtom, ScriptAtom, uint32_t) override {}
    void variableDeleted(const void*, ScriptAtom) override {}
    void warning(int32_t) override {}
    void trace(const char* text) override { g_lines.push_back(std::string("debugger ") + text); }
    void globalCreated(ScriptObject*) override {}
};

class ScriptTraceTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override
    {
        loggingGlobals = std::make_unique<LoggingGlobals>();
        return loggingGlobals->createPlatformPlayer(gc);
    }
    void SetUp() override
    {
        g_lines.clear();
        PlayerFixture::SetUp();
    }
    void TearDown() override
    {
        // The hooks point at locals of the test body, which are already destroyed here, so the
        // player has to drop them before its own teardown.
        player->legacy().setDebuggerHook(nullptr);
        player->legacy().setTraceTelemetry(nullptr);
        PlayerFixture::TearDown();
        // Goes last, because the player was constructed with a pointer to these globals.
        loggingGlobals.reset();
    }
    std::unique_ptr<LoggingGlobals> loggingGlobals;
};

TEST_F(ScriptTraceTest, EachDestinationMayBeAbsent)
{
    ScriptTrace::trace(*player, "nobody");
    EXPECT_TRUE(g_lines.empty());

    loggingGlobals->logSettings.traceOutputFile = true;
    RecordingTelemetry telemetry;
    RecordingDebugger debugger;
    player->legacy().setTraceTelemetry(&telemetry);
    player->legacy().setDebuggerHook(&debugger);
    ScriptTrace::trace(*player, "all");
    // Log first, then telemetry, then debugger; only the log text gains a line feed.
    EXPECT_EQ(g_lines, (std::vector<std::string>{"log all\n", "telemetry .trace all", "debugger all"}));

    g_lines.clear();
    loggingGlobals->logSettings.traceOutputFile = false;
    loggingGlobals->logSettings.errorReporting = true;
    // Telemetry stays installed but reports no connection, and errorReporting alone is enough to
    // keep the log open.
    telemetry.connected = false;
    player->legacy().setDebuggerHook(nullptr);
    ScriptTrace::trace(*player, "log only");
    EXPECT_EQ(g_lines, (std::vector<std::string>{"log log only\n"}));
}

TEST_F(ScriptTraceTest, TheSafePointWithoutADebuggerReturnsAtOnce)
{
    EXPECT_EQ(player->debuggerSafePoint(1), 0);
    EXPECT_EQ(player->debuggerSafePoint(0), 0);
}

} // namespace
} // namespace coreplayer
