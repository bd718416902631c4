// Timer and the interval functions on the virtual clock: each pass of the
// player's timer list is a frame dispatch after the clock moved.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "api/utils/TimerObject.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/MessageTexts.h"
#include "vm/core/MethodEnv.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

constexpr const char* kTimerProbeClasses = R"(
    script movie {
        import zephyl.events.Event;
        package {
            public class Listeners {
                public function Listeners();
                public function on(e:Event):void;
                public function called(...args):void;
                public function fails(...args):void;
                public function run(name:String, ...args):*;
            }
        }
    })";

// The arguments of each call, joined by commas, into the running test's journal.
Atom timerProbeCalled(razuvez::VmObject*, const Atom* rest, int32_t count, razuvez::MethodEnv* env)
{
    std::string line = "called(";
    for (int32_t i = 0; i < count; ++i)
        line += std::string(i ? "," : "") + razuvez::StringUtf8View(env->core()->convertToString(rest[i])).c_str();
    runningEventTest->journal.push_back(line + ")");
    return razuvez::undefinedAtom;
}

Atom timerProbeFails(razuvez::VmObject*, const Atom*, int32_t, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    runningEventTest->journal.push_back("fails");
    frame.throwError(razuvez::Toplevel::kErrorClass, 1009);
}

// The package function of zephyl.utils of that name, called with the arguments.
Atom timerProbeRun(razuvez::VmObject*, razuvez::String* name, const Atom* rest, int32_t count, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::StringUtf8View text(name);
    const Atom function = frame.getLex(frame.packageName("zephyl.utils", text.c_str()));
    Atom argv[8] = {razuvez::nullObjectAtom};
    for (int32_t i = 0; i < count; ++i)
        argv[i + 1] = rest[i];
    return razuvez::atomObject(function)->call(count, argv);
}

struct TimerProbeBlock : EventTestBlock {
    TimerProbeBlock() : TimerProbeBlock(abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kTimerProbeClasses)})) {}
    explicit TimerProbeBlock(const abcasm::Assembly& assembly) : EventTestBlock(assembly)
    {
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method || symbol.nameParts.empty())
                continue;
            if (symbol.nameParts.back() == "called")
                compiled[symbol.index] = reinterpret_cast<const void*>(&timerProbeCalled);
            if (symbol.nameParts.back() == "fails")
                compiled[symbol.index] = reinterpret_cast<const void*>(&timerProbeFails);
            if (symbol.nameParts.back() == "run")
                compiled[symbol.index] = reinterpret_cast<const void*>(&timerProbeRun);
        }
    }
};

class TimerApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        recordList = &probeBlock.record;
        player->setMovieFrameInterval(1000.0 / 30);
        loadMovie("abc data " + hexOperand(probeBlock.stub()) + "\nframe\nframe\n");
        ASSERT_NO_FATAL_FAILURE(showSecondFrame());
        movieCode = core->movieScriptEnv(&movie->scriptSide())->codeContext();
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    }

    // The body runs as the movie's code; its answer as text, or its error's.
    std::string asMovie(const std::function<Atom()>& body)
    {
        Atom answer = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, movieCode);
            answer = body();
        });
        return error.raised ? error.text : text(answer);
    }

    Atom classAtom(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }

    Atom newTimer(double delay, int32_t repeatCount = 0, const char* name = "t", bool held = true)
    {
        Atom made = razuvez::undefinedAtom;
        const std::string outcome = asMovie([&] {
            Atom argv[3] = {classAtom(classes::zephyl_utils_Timer), core->atomFromDouble(delay), razuvez::intAtom(repeatCount)};
            made = razuvez::atomObject(argv[0])->construct(2, argv);
            return made;
        });
        EXPECT_EQ(outcome, "[object Timer]");
        names[held ? hold(razuvez::atomObject(made)) : razuvez::atomObject(made)] = name;
        return made;
    }

    // Each "timer" and "timerComplete" heard, with the count its listener saw.
    void listen(Atom timer)
    {
        for (const char* type : {"timer", "timerComplete"}) {
            add(timer, type, listener(type, [this, timer](EventObject*) {
                journal.back() += " " + text(get(timer, "currentCount"));
            }));
        }
    }

    std::string act(Atom timer, const char* method, std::initializer_list<Atom> arguments = {})
    {
        return asMovie([&] { return call(timer, method, arguments); });
    }

    std::string set(Atom timer, const char* name, Atom value)
    {
        return asMovie([&] {
            toplevel->setPublicProperty(timer, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
    }

    // The clock moves, then the player's frame pass of its timers runs.
    void pass(double ms)
    {
        clock.advanceMs(uint64_t(ms));
        player->intervals().dispatchFrame();
    }

    void passes(int32_t count, double ms)
    {
        for (int32_t i = 0; i < count; ++i)
            pass(ms);
    }

    std::string joined()
    {
        std::string all;
        for (const std::string& line : journal)
            all += (all.empty() ? "" : "; ") + line;
        journal.clear();
        return all;
    }

    Atom probe()
    {
        Atom argv[1] = {listenersClassAtom};
        return hold(razuvez::atomObject(razuvez::atomObject(listenersClassAtom)->construct(0, argv)))->toAtom();
    }

    Atom str(const char* value) { return core->internCString(value)->toAtom(); }

    // The package function of zephyl.utils called from the movie's code.
    std::string callFunction(const char* name, std::initializer_list<Atom> arguments)
    {
        // Built before the call: a script error leaves the body by a long jump.
        Atom argv[8] = {probe(), str(name)};
        int32_t argc = 1;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        const Atom run = get(argv[0], "run");
        return asMovie([&] { return razuvez::atomObject(run)->call(argc, argv); });
    }

    TimerProbeBlock probeBlock;
    PlayerCodeContext* movieCode = nullptr;
    std::string console;
};

TEST_F(TimerApiTest, ATimerFiresItsCountOfTimesThenCompletesOnce)
{
    struct Case {
        int32_t repeatCount;
        int32_t passes;
        const char* heard;
        const char* countAfter;
    };
    const Case cases[] = {
        {3, 6, "timer:2@t 1; timer:2@t 2; timer:2@t 3; timerComplete:2@t 3", "3"},
        {-1, 3, "timer:2@t 1; timerComplete:2@t 1", "1"},
        {0, 4, "timer:2@t 1; timer:2@t 2; timer:2@t 3; timer:2@t 4", "4"},
    };
    for (const Case& c : cases) {
        const Atom timer = newTimer(100, c.repeatCount);
        listen(timer);
        EXPECT_EQ(text(get(timer, "running")), "false");
        EXPECT_EQ(act(timer, "start"), "undefined");
        EXPECT_EQ(text(get(timer, "running")), "true");
        passes(c.passes, 100);
        EXPECT_EQ(joined(), c.heard) << c.repeatCount;
        EXPECT_EQ(text(get(timer, "currentCount")), c.countAfter) << c.repeatCount;
        EXPECT_EQ(text(get(timer, "running")), c.repeatCount == 0 ? "true" : "false") << c.repeatCount;
        act(timer, "stop");
    }
}

TEST_F(TimerApiTest, StartingTwiceMakesOneEntryAndAStartAfterCompletionFiresOnceMore)
{
    const Atom timer = newTimer(100, 1);
    listen(timer);
    const int32_t before = player->intervals().count();
    act(timer, "start");
    act(timer, "start");
    EXPECT_EQ(player->intervals().count(), before + 1);
    passes(2, 100);
    EXPECT_EQ(joined(), "timer:2@t 1; timerComplete:2@t 1");
    EXPECT_EQ(act(timer, "stop"), "undefined");
    act(timer, "start");
    passes(2, 100);
    EXPECT_EQ(joined(), "timer:2@t 2; timerComplete:2@t 2");
    act(timer, "reset");
    EXPECT_EQ(text(get(timer, "currentCount")), "0");
    EXPECT_EQ(text(get(timer, "running")), "false");
}

TEST_F(TimerApiTest, LoweringTheRepeatCountToTheCountStopsWithoutCompleting)
{
    const Atom timer = newTimer(100);
    listen(timer);
    act(timer, "start");
    passes(5, 100);
    joined();
    EXPECT_EQ(set(timer, "repeatCount", razuvez::intAtom(2)), "undefined");
    EXPECT_EQ(text(get(timer, "running")), "false");
    passes(2, 100);
    EXPECT_EQ(joined(), "");
    EXPECT_EQ(text(get(timer, "currentCount")), "5");
    EXPECT_EQ(text(get(timer, "repeatCount")), "2");
}

TEST_F(TimerApiTest, ANewDelayRestartsThePeriodAndKeepsTheCount)
{
    const Atom timer = newTimer(100);
    listen(timer);
    act(timer, "start");
    pass(100);
    pass(60);
    EXPECT_EQ(set(timer, "delay", core->atomFromDouble(100)), "undefined");
    pass(60);
    EXPECT_EQ(joined(), "timer:2@t 1");
    pass(40);
    EXPECT_EQ(joined(), "timer:2@t 2");
    EXPECT_EQ(text(get(timer, "delay")), "100");
}

TEST_F(TimerApiTest, ADelayBelowZeroOrNotFiniteIsOutOfRangeEverywhere)
{
    const MessageTexts texts(core);
    const std::string refused = "RangeError: Error #2066: The Timer delay specified is out of range.";
    const Atom timer = newTimer(50);
    const int32_t entries = player->intervals().count();
    for (double delay : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        const Atom bad = core->atomFromDouble(delay);
        EXPECT_EQ(asMovie([&] {
                      Atom argv[2] = {classAtom(classes::zephyl_utils_Timer), bad};
                      return razuvez::atomObject(argv[0])->construct(1, argv);
                  }),
                  refused)
            << delay;
        EXPECT_EQ(set(timer, "delay", bad), refused) << delay;
        EXPECT_EQ(text(get(timer, "delay")), "50") << delay;
        EXPECT_EQ(callFunction("setTimeout", {get(probe(), "called"), bad}), refused) << delay;
        EXPECT_EQ(callFunction("setInterval", {get(probe(), "called"), bad}), refused) << delay;
    }
    EXPECT_EQ(player->intervals().count(), entries);
    EXPECT_EQ(joined(), "");
}

TEST_F(TimerApiTest, ADelayOfZeroFiresInEveryPass)
{
    const Atom timer = newTimer(0);
    listen(timer);
    act(timer, "start");
    passes(3, 17);
    EXPECT_EQ(joined(), "timer:2@t 1; timer:2@t 2; timer:2@t 3");
}

TEST_F(TimerApiTest, ARunningTimerNobodyHoldsFiresOnAfterACollectionUntilStopped)
{
    Atom timer = newTimer(100, 0, "t", false);
    TVgc::GCWeakRef* kept = hold(gc->weakRefFor(razuvez::atomObject(timer)));
    add(timer, "timer", listener("timer"));
    act(timer, "start");
    timer = razuvez::undefinedAtom;
    collectNow();
    pass(100);
    EXPECT_EQ(joined(), "timer:2@t");
    ASSERT_NE(kept->get(), nullptr);
    act(static_cast<razuvez::VmObject*>(kept->get())->toAtom(), "stop");
    pass(100);
    collectNow();
    EXPECT_EQ(kept->get(), nullptr);
}

TEST_F(TimerApiTest, IntervalFunctionsNumberTheirTimersFromOneAndNeverReuseAnId)
{
    const Atom prober = probe();
    const Atom called = get(prober, "called");
    EXPECT_EQ(callFunction("setTimeout", {called, core->atomFromDouble(100), str("a"), razuvez::intAtom(2)}), "1");
    EXPECT_EQ(callFunction("setInterval", {called, core->atomFromDouble(100), str("i")}), "2");
    EXPECT_EQ(callFunction("clearTimeout", {razuvez::intAtom(2)}), "undefined");
    EXPECT_EQ(callFunction("setTimeout", {called, core->atomFromDouble(100)}), "3");
    passes(3, 100);
    EXPECT_EQ(joined(), "called(a,2); called()");
    for (int32_t id : {0, 1, 2, 2, 3, 99})
        EXPECT_EQ(callFunction("clearInterval", {razuvez::intAtom(id)}), "undefined") << id;
    EXPECT_EQ(callFunction("setInterval", {called, core->atomFromDouble(100), str("x")}), "4");
    passes(2, 100);
    EXPECT_EQ(joined(), "called(x); called(x)");
    EXPECT_EQ(callFunction("clearInterval", {razuvez::intAtom(4)}), "undefined");
    passes(2, 100);
    EXPECT_EQ(joined(), "");
}

TEST_F(TimerApiTest, AThrowingCallbackIsReportedAndItsTimeoutStaysListed)
{
    const Atom prober = probe();
    EXPECT_EQ(callFunction("setTimeout", {get(prober, "fails"), core->atomFromDouble(100)}), "1");
    EXPECT_EQ(callFunction("setInterval", {get(prober, "fails"), core->atomFromDouble(100)}), "2");
    EXPECT_EQ(callFunction("setInterval", {razuvez::nullObjectAtom, core->atomFromDouble(100)}), "3");
    pass(100);
    EXPECT_EQ(joined(), "fails; fails");
    EXPECT_NE(console.find("Error #1009"), std::string::npos) << console;
    console.clear();
    pass(100);
    EXPECT_EQ(joined(), "fails");
    EXPECT_NE(console.find("Error #1009"), std::string::npos) << console;
    for (int32_t id : {1, 2, 3})
        EXPECT_EQ(callFunction("clearTimeout", {razuvez::intAtom(id)}), "undefined") << id;
    passes(2, 100);
    EXPECT_EQ(joined(), "");
}

TEST_F(TimerApiTest, TheTimersOfAnUnloadedMovieStop)
{
    const Atom timer = newTimer(100);
    listen(timer);
    act(timer, "start");
    EXPECT_EQ(callFunction("setInterval", {get(probe(), "called"), core->atomFromDouble(100)}), "1");
    player->intervals().removeMovieTimers(movieCode->movie());
    EXPECT_EQ(text(get(timer, "running")), "false");
    passes(2, 100);
    EXPECT_EQ(joined(), "");
}

TEST_F(TimerApiTest, StartingOutsideAMovieCodeHasNoSecurityContext)
{
    const MessageTexts texts(core);
    const Atom timer = newTimer(100);
    const RaisedError error = raised([&] { call(timer, "start", {}); });
    EXPECT_EQ(error.text, "SecurityError: Error #2000: No active security context.");
    EXPECT_EQ(text(get(timer, "running")), "false");
}

} // namespace
} // namespace coreplayer::api
