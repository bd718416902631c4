/*
 * Checks what becomes of an uncaught error: whether it is written to the console, offered to
 * listeners, remembered as a verify error or made to stop the player. The fixture installs a sink
 * that appends to its lines string, and each test reports records through the core and compares
 * that string. The sink can also run a callback during a write, which lets a test report from
 * inside a report.
 */
#include <functional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "player/core/vm/UncaughtErrorDispatch.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/StackTrace.h"
#include "vm/core/TextSink.h"
#include "vm/core/VmObject.h"
#include "vm/exec/VmDebugger.h"

namespace coreplayer {
namespace {

// Collector memory: the text goes to a string the test owns; each write may
// run a hook, as a listener that reports again would.
class ReportConsole : public razuvez::TextSink {
public:
    ReportConsole(std::string* lines, std::function<void()>* onWrite) : m_lines(lines), m_onWrite(onWrite) {}
    // Forwards to the sized overload, so the text is stored and the hook runs in one place.
    void write(const char* text) override { write(text, std::char_traits<char>::length(text)); }
    void write(const char* text, size_t length) override
    {
        m_lines->append(text, length);
        // The text is appended before the hook runs, so an inner report would show up after the
        // outer one.
        if (*m_onWrite)
            (*m_onWrite)();
    }
    bool gcTrace(TVgc::GC*, size_t) override { return false; }

private:
    // Both pointers lead into the fixture, so the hook can be set or cleared after the sink is
    // made.
    std::string* m_lines;
    std::function<void()>* m_onWrite;
};

class ReportingDebugger : public razuvez::VmDebugger {
public:
    using razuvez::VmDebugger::VmDebugger;

    bool filterException(razuvez::ExceptionRecord*, bool) override { return true; }
};

// Stands for the events API: keeps what it heard and may take it over.
class ListeningDispatch : public UncaughtErrorDispatch {
public:
    bool dispatchUncaughtError(razuvez::Atom value, razuvez::Toplevel*) override
    {
        heard.push_back(value);
        // True takes the error over, so the core does nothing more with it.
        return prevent;
    }

    std::vector<razuvez::Atom> heard;
    bool prevent = false;
};

class UncaughtErrorReportTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        core->setConsoleStream(new (gc) ReportConsole(&lines, &onWrite));
    }

    void TearDown() override
    {
        // The sink writes through pointers into this fixture, so the core drops it before the base
        // teardown.
        core->setConsoleStream(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    razuvez::ExceptionRecord* recordOf(razuvez::Atom value)
    {
        return razuvez::ExceptionRecord::create(core, value);
    }

    razuvez::Atom errorOf(int32_t classId, const char* message)
    {
        // Slot 0 is the receiver and is not counted, so construct gets 1 for two atoms.
        razuvez::Atom argv[2] = {razuvez::nullObjectAtom, core->internCString(message)->toAtom()};
        return toplevel->builtinClass(uint32_t(classId))->construct(1, argv);
    }

    std::string lines;
    std::function<void()> onWrite;
};

TEST_F(UncaughtErrorReportTest, ACatchableValueIsWrittenAndAnUncatchableOneIsNot)
{
    core->reportUncaughtError(recordOf(errorOf(razuvez::Toplevel::kErrorClass, "boom")), toplevel);
    EXPECT_EQ(lines, "Error: boom\n");

    lines.clear();
    razuvez::ExceptionRecord* uncatchable = recordOf(errorOf(razuvez::Toplevel::kErrorClass, "stop"));
    // The flag alone makes the difference: the same class of error was written just before.
    uncatchable->setFlag(razuvez::ExceptionRecord::kNotCatchable);
    core->reportUncaughtError(uncatchable, toplevel);
    EXPECT_EQ(lines, "");
    EXPECT_FALSE(core->verifyErrorSeen());
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(UncaughtErrorReportTest, AVerifyErrorIsRememberedAndStopsThePlayerUnlessTheApplicationKeepsRunning)
{
    // The round that keeps running comes first, because nothing here clears the aborting state
    // that the other round sets.
    for (const bool keepsRunning : {true, false}) {
        SCOPED_TRACE(keepsRunning ? "keeps running" : "stops");
        lines.clear();
        core->setApplicationKeepsRunning(keepsRunning);
        core->reportUncaughtError(recordOf(errorOf(razuvez::Toplevel::kVerifyErrorClass, "bad code")), toplevel);
        EXPECT_EQ(lines, "VerifyError: bad code\n");
        EXPECT_TRUE(core->verifyErrorSeen());
        EXPECT_EQ(player->life().aborting, !keepsRunning);
    }
}

TEST_F(UncaughtErrorReportTest, AfterATerminationAScriptTimeoutErrorSaysNothing)
{
    // As in errorOf, slot 0 is not an argument: the message and the id make the count of 2.
    razuvez::Atom argv[3] = {razuvez::nullObjectAtom, core->internCString("late")->toAtom(), razuvez::intAtom(1502)};
    const razuvez::Atom timeout = toplevel->apiClass(api::classes::zephyl_errors_ScriptTimeoutError)->construct(2, argv);
    core->reportUncaughtError(recordOf(timeout), toplevel);
    EXPECT_EQ(lines, "ScriptTimeoutError: late\n");

    lines.clear();
    // terminateScript raises, and raised catches that so the test can go on. From then on the same
    // timeout value that was written above stays silent, while an ordinary error is still written.
    EXPECT_TRUE(raised([&] { core->terminateScript(toplevel); }).raised);
    core->reportUncaughtError(recordOf(timeout), toplevel);
    EXPECT_EQ(lines, "");
    core->reportUncaughtError(recordOf(errorOf(razuvez::Toplevel::kErrorClass, "other")), toplevel);
    EXPECT_EQ(lines, "Error: other\n");
}

TEST_F(UncaughtErrorReportTest, ListenersHearTheErrorFirstAndMayTakeItOver)
{
    ListeningDispatch dispatch;
    // Installing the dispatch is not enough: it is asked only once a listener is registered and a
    // toplevel is given.
    core->setUncaughtErrorDispatch(&dispatch);
    const razuvez::Atom thrown = core->internCString("thrown")->toAtom();
    core->reportUncaughtError(recordOf(thrown), toplevel);
    EXPECT_TRUE(dispatch.heard.empty()) << "no listener is registered";
    EXPECT_EQ(lines, "thrown\n");

    core->addUncaughtErrorListener();
    core->reportUncaughtError(recordOf(thrown), nullptr);
    EXPECT_TRUE(dispatch.heard.empty()) << "no toplevel to dispatch in";
    core->reportUncaughtError(recordOf(thrown), toplevel);
    // One entry after three reports shows that just the last one was dispatched, while all three
    // were written.
    EXPECT_EQ(dispatch.heard, std::vector<razuvez::Atom>{thrown});
    EXPECT_EQ(lines, "thrown\nthrown\nthrown\n") << "heard, not taken over";

    dispatch.prevent = true;
    lines.clear();
    // A verify error makes the takeover visible in full: besides the missing line, it is neither
    // remembered nor does it stop the player.
    core->reportUncaughtError(recordOf(errorOf(razuvez::Toplevel::kVerifyErrorClass, "bad code")), toplevel);
    EXPECT_EQ(lines, "");
    EXPECT_FALSE(core->verifyErrorSeen());
    EXPECT_FALSE(player->life().aborting);
    core->removeUncaughtErrorListener();
    // The dispatch is a local object, so the core must forget it before the test returns.
    core->setUncaughtErrorDispatch(nullptr);
}

TEST_F(UncaughtErrorReportTest, AReportDuringAReportIsDropped)
{
    razuvez::ExceptionRecord* inner = recordOf(core->internCString("inner")->toAtom());
    // The callback runs inside the write of the outer report. If the inner report were written
    // too, it would trigger the callback again, without end.
    onWrite = [&] { core->reportUncaughtError(inner, toplevel); };
    core->reportUncaughtError(recordOf(core->internCString("outer")->toAtom()), toplevel);
    onWrite = nullptr;
    EXPECT_EQ(lines, "outer\n");
    // The same record is written once the outer report is over, so nothing stays blocked.
    core->reportUncaughtError(inner, toplevel);
    EXPECT_EQ(lines, "outer\ninner\n");
}

TEST_F(UncaughtErrorReportTest, WithMessageTextsARecordTheDebuggerHeardOfIsNotWrittenAgain)
{
    ReportingDebugger debugger(core);
    core->setDebugger(&debugger);
    razuvez::ExceptionRecord* heard = recordOf(core->internCString("heard")->toAtom());
    heard->setFlag(razuvez::ExceptionRecord::kSeenByDebugger);
    core->reportUncaughtError(heard, toplevel);
    // The debugger is local and must be detached before it goes away. Without it the flag no
    // longer matters, and the same record is written.
    core->setDebugger(nullptr);
    EXPECT_EQ(lines, "");
    core->reportUncaughtError(heard, toplevel);
    EXPECT_EQ(lines, "heard\n");
}

TEST_F(UncaughtErrorReportTest, WithMessageTextsTheStackTraceFollowsTheValue)
{
    // Any two methods will do, since the expected text is formatted from the same trace.
    razuvez::MethodInfo* methods[] = {core->builtinPool()->methodAt(0), core->builtinPool()->methodAt(1)};
    razuvez::StackTrace* trace = razuvez::StackTrace::fromMethods(core, methods, 2);
    razuvez::ExceptionRecord* record = recordOf(core->internCString("thrown")->toAtom());
    record->setStackTrace(trace);
    core->reportUncaughtError(record, toplevel);
    // Without a debugger the record's stack trace is left out and the value stands alone.
    EXPECT_EQ(lines, "thrown\n");

    lines.clear();
    ReportingDebugger debugger(core);
    core->setDebugger(&debugger);
    core->reportUncaughtError(record, toplevel);
    core->setDebugger(nullptr);
    EXPECT_EQ(lines, "thrown\n" + std::string(razuvez::StringUtf8View(trace->format(core)).c_str()) + "\n");
}

} // namespace
} // namespace coreplayer
