/*
 * Checks which texts arrive at the player's trace hook. The fixture builds a HookedPlayer that
 * collects them, silences the console and prepares a debugger without attaching it. Each test
 * attaches the debugger where it needs message texts, then compares the collected string.
 */
#include <optional>
#include <string>

#include "player/core/player/PlatformGlobals.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/core/TextSink.h"
#include "vm/exec/VmDebugger.h"

namespace coreplayer {
namespace {

// A main player whose platform trace hook keeps what it is given.
class HookedPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // Texts are joined without a separator, so the line breaks in the expected strings come from
    // the caller.
    void traceHook(const char* text) override { hooked += text; }

    std::string hooked;
};

class QuietConsole : public razuvez::TextSink {
public:
    void write(const char*) override {}
    void write(const char*, size_t) override {}
    // False tells the collector that there is nothing more to trace; the sink holds no references.
    bool gcTrace(TVgc::GC*, size_t) override { return false; }
};

class TextsDebugger : public razuvez::VmDebugger {
public:
    using razuvez::VmDebugger::VmDebugger;

    bool filterException(razuvez::ExceptionRecord*, bool) override { return false; }
};

class TraceHookTest : public PlayerVmCoreFixture {
protected:
    // The casts to HookedPlayer in the tests rely on this override.
    CorePlayer* makePlayer() override { return new HookedPlayer(globals.get(), gc, nullptr); }

    void SetUp() override
    {
        // The base has to run first, because it provides the core that the sink and the debugger
        // are attached to.
        PlayerVmCoreFixture::SetUp();
        core->setConsoleStream(new (gc) QuietConsole);
        debugger.emplace(core);
    }

    void TearDown() override
    {
        // The core lets go of the debugger before reset destroys it, and both go before the base
        // takes the core down.
        core->setDebugger(nullptr);
        debugger.reset();
        core->setConsoleStream(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    // What the hook heard of one trace and one uncaught report.
    std::string traceAndReport()
    {
        auto* hooked = static_cast<HookedPlayer*>(player);
        // Clearing first lets one test call this several times and see just the latest pair of
        // texts.
        hooked->hooked.clear();
        core->trace(core->internCString("traced"));
        core->reportUncaughtError(razuvez::ExceptionRecord::create(core, core->internCString("thrown")->toAtom()),
                                  toplevel);
        return hooked->hooked;
    }

    // Made with the core and gone before it.
    std::optional<TextsDebugger> debugger;
};

TEST_F(TraceHookTest, TheHookHearsTracesAndUncaughtErrorsOnlyWithMessageTexts)
{
    // Without a debugger neither the trace nor the report gets to the hook.
    EXPECT_EQ(traceAndReport(), "");
    core->setDebugger(&*debugger);
    EXPECT_EQ(traceAndReport(), "traced\nthrown\n");
    player->globals()->suppressDebuggerExceptionDialogs = true;
    EXPECT_EQ(traceAndReport(), "") << "the settings suppress it";
}

TEST_F(TraceHookTest, ARecordTheDebuggerHeardOfStillReachesTheHook)
{
    core->setDebugger(&*debugger);
    razuvez::ExceptionRecord* heard = razuvez::ExceptionRecord::create(core, core->internCString("heard")->toAtom());
    // The flag marks the record as already shown to the debugger, which must not keep it from the
    // hook.
    heard->setFlag(razuvez::ExceptionRecord::kSeenByDebugger);
    core->reportUncaughtError(heard, toplevel);
    EXPECT_EQ(static_cast<HookedPlayer*>(player)->hooked, "heard\n");
}

TEST_F(TraceHookTest, AWorkersCoreKeepsItsTracesOffTheHook)
{
    // The third argument is the main player, where makePlayer passes null.
    auto* worker = new HookedPlayer(globals.get(), gc, player);
    auto* workerCore = new PlayerVmCore(worker, true);
    workerCore->setConsoleStream(new (gc) QuietConsole);
    workerCore->trace(workerCore->internCString("from a worker"));
    EXPECT_EQ(worker->hooked, "");
    workerCore->setConsoleStream(nullptr);
    // The core was built on the worker player, so it is deleted first.
    delete workerCore;
    delete worker;
}

} // namespace
} // namespace coreplayer
