// Timer and the interval functions on the virtual clock: each pass of the
// player's timer list is a frame dispatch after the clock moved.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "api/utils/TimerObject.h"
#include "player/core/player/IntervalMgr.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Drives Timer objects and the interval functions through calls made as a movie, and compares the
// journal of heard events with expected text. A test builds a timer, attaches listeners, starts it
// and then makes passes, which move the virtual clock before the player's list is dispatched. The
// journal is shared by listeners and callbacks, and reading it through joined empties it, so an
// expectation covers only what was heard since the previous read. Listeners must be attached
// before the passes they are to record.
class TimerApiTest : public ScriptProbeFixture {
protected:
    Atom classAtom(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }

    Atom newTimer(double delay, int32_t repeatCount = 0, const char* name = "t", bool held = true)
    {
        Atom made = razuvez::undefinedAtom;
        const std::string outcome = asMovie([&] {
            // Slot 0 carries the class as receiver and is not counted, so construct gets 2 for
            // three slots.
            Atom argv[3] = {classAtom(classes::zephyl_utils_Timer), core->atomFromDouble(delay), razuvez::intAtom(repeatCount)};
            made = razuvez::atomObject(argv[0])->construct(2, argv);
            return made;
        });
        EXPECT_EQ(outcome, "[object Timer]");
        // The name registered here is what the journal prints after the @. With held false nothing
        // in the fixture keeps the timer alive, which the collection test depends on.
        names[held ? hold(razuvez::atomObject(made)) : razuvez::atomObject(made)] = name;
        return made;
    }

    // Each "timer" and "timerComplete" heard, with the count its listener saw.
    void listen(Atom timer)
    {
        for (const char* type : {"timer", "timerComplete"}) {
            add(timer, type, listener(type, [this, timer](EventObject*) {
                // The count is appended to the line already written for this event, so the journal
                // must have that line before this body runs.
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
        // The cast drops fractions, so pass whole, non-negative milliseconds: 0.5 would not move
        // the clock at all.
        clock.advanceMs(uint64_t(ms));
        player->intervals().dispatchFrame();
    }

    void passes(int32_t count, double ms)
    {
        // Each step gets its own dispatch: passes(3, 100) dispatches three times, while pass(300)
        // would dispatch once.
        for (int32_t i = 0; i < count; ++i)
            pass(ms);
    }

    std::string joined()
    {
        std::string all;
        for (const std::string& line : journal)
            all += (all.empty() ? "" : "; ") + line;
        // Without the clear, the next expectation would see these lines again.
        journal.clear();
        return all;
    }
};

TEST_F(TimerApiTest, ATimerFiresItsCountOfTimesThenCompletesOnce)
{
    struct Case {
        int32_t repeatCount;
        int32_t passes;
        const char* heard;
        const char* countAfter;
    };
    // A count of 3 gets six passes to show that the last three add nothing. A count of -1 behaves
    // like 1: one firing, then completion. A count of 0 has no end, so four passes give four
    // firings and no timerComplete.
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
        // The timers of all cases are named t, so one left running could not be told apart in a
        // later journal. Here only the count of 0 is still running.
        act(timer, "stop");
    }
}

TEST_F(TimerApiTest, StartingTwiceMakesOneEntryAndAStartAfterCompletionFiresOnceMore)
{
    const Atom timer = newTimer(100, 1);
    listen(timer);
    // Entries are compared with this starting number, so the test does not depend on what the list
    // already holds.
    const int32_t before = player->intervals().count();
    act(timer, "start");
    act(timer, "start");
    EXPECT_EQ(player->intervals().count(), before + 1);
    // The first pass fires and completes; the second shows that the doubled start left no extra
    // firing.
    passes(2, 100);
    EXPECT_EQ(joined(), "timer:2@t 1; timerComplete:2@t 1");
    EXPECT_EQ(act(timer, "stop"), "undefined");
    // Neither completion nor stop clears the count. It goes from 1 to 2, already past the repeat
    // count of 1, so the timer fires once and completes again. Only the reset below brings it back
    // to 0.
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
    // Drops the five firings so that the later check sees only what follows the change.
    joined();
    // The count is already 5, so a repeat count of 2 stops the timer inside the setter. No
    // timerComplete is sent, and the count stays at 5 rather than being cut to 2.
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
    // The value is the same, yet setting it restarts the period. The timer fired at 100 and the
    // clock is at 160, so the next firing moves from 200 to 260. The pass to 220 must therefore be
    // silent, and the one to 260 fires with count 2.
    EXPECT_EQ(set(timer, "delay", core->atomFromDouble(100)), "undefined");
    pass(60);
    EXPECT_EQ(joined(), "timer:2@t 1");
    pass(40);
    EXPECT_EQ(joined(), "timer:2@t 2");
    EXPECT_EQ(text(get(timer, "delay")), "100");
}

TEST_F(TimerApiTest, ADelayBelowZeroOrNotFiniteIsOutOfRangeEverywhere)
{
    // Kept alive for the whole test so that errors carry the full wording compared below.
    const MessageTexts texts(core);
    const std::string refused = "RangeError: Error #2066: The Timer delay specified is out of range.";
    const Atom timer = newTimer(50);
    const int32_t entries = player->intervals().count();
    // NaN needs its own case because it compares false with everything, so a plain check for below
    // zero would let it through.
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
        // A refused value must leave the earlier delay of 50 in place.
        EXPECT_EQ(text(get(timer, "delay")), "50") << delay;
        EXPECT_EQ(callFunction("zephyl.utils", "setTimeout", {get(probe(), "called"), bad}), refused) << delay;
        EXPECT_EQ(callFunction("zephyl.utils", "setInterval", {get(probe(), "called"), bad}), refused) << delay;
    }
    // Checked after all refusals: a rejected delay must not leave an entry in the player's list.
    EXPECT_EQ(player->intervals().count(), entries);
    EXPECT_EQ(joined(), "");
}

TEST_F(TimerApiTest, ADelayOfZeroFiresInEveryPass)
{
    const Atom timer = newTimer(0);
    listen(timer);
    act(timer, "start");
    // Three passes give exactly three firings: a zero delay is due again in the next pass, not
    // repeatedly within the same one.
    passes(3, 17);
    EXPECT_EQ(joined(), "timer:2@t 1; timer:2@t 2; timer:2@t 3");
}

TEST_F(TimerApiTest, ARunningTimerNobodyHoldsFiresOnAfterACollectionUntilStopped)
{
    Atom timer = newTimer(100, 0, "t", false);
    // The weak reference itself is held, not the timer, so it can report whether the timer was
    // collected.
    TVgc::GCWeakRef* kept = hold(gc->weakRefFor(razuvez::atomObject(timer)));
    // This listener has no body that captures the timer, which is why its journal line ends
    // without a count.
    add(timer, "timer", listener("timer"));
    act(timer, "start");
    // Drops the test's own copy before collecting, so that being started is what keeps the timer
    // alive.
    timer = razuvez::undefinedAtom;
    collectNow();
    pass(100);
    EXPECT_EQ(joined(), "timer:2@t");
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(kept->get(), nullptr);
    act(static_cast<razuvez::VmObject*>(kept->get())->toAtom(), "stop");
    pass(100);
    // Once stopped, the timer is no longer kept by the player, so this collection takes it and
    // clears the weak reference.
    collectNow();
    EXPECT_EQ(kept->get(), nullptr);
}

TEST_F(TimerApiTest, IntervalFunctionsNumberTheirTimersFromOneAndNeverReuseAnId)
{
    const Atom prober = probe();
    const Atom called = get(prober, "called");
    EXPECT_EQ(callFunction("zephyl.utils", "setTimeout", {called, core->atomFromDouble(100), str("a"), razuvez::intAtom(2)}), "1");
    EXPECT_EQ(callFunction("zephyl.utils", "setInterval", {called, core->atomFromDouble(100), str("i")}), "2");
    // Timeouts and intervals share one range of ids, so clearTimeout can end an interval. Id 2 is
    // now free, but the next call still gets 3.
    EXPECT_EQ(callFunction("zephyl.utils", "clearTimeout", {razuvez::intAtom(2)}), "undefined");
    EXPECT_EQ(callFunction("zephyl.utils", "setTimeout", {called, core->atomFromDouble(100)}), "3");
    passes(3, 100);
    EXPECT_EQ(joined(), "called(a,2); called()");
    // Covers ids that were not given out (0 and 99), spent timeouts (1 and 3) and a cleared
    // interval asked for twice (2). Each is ignored quietly.
    for (int32_t id : {0, 1, 2, 2, 3, 99})
        EXPECT_EQ(callFunction("zephyl.utils", "clearInterval", {razuvez::intAtom(id)}), "undefined") << id;
    EXPECT_EQ(callFunction("zephyl.utils", "setInterval", {called, core->atomFromDouble(100), str("x")}), "4");
    passes(2, 100);
    EXPECT_EQ(joined(), "called(x); called(x)");
    EXPECT_EQ(callFunction("zephyl.utils", "clearInterval", {razuvez::intAtom(4)}), "undefined");
    passes(2, 100);
    EXPECT_EQ(joined(), "");
}

TEST_F(TimerApiTest, AThrowingCallbackIsReportedAndItsTimeoutStaysListed)
{
    const Atom prober = probe();
    EXPECT_EQ(callFunction("zephyl.utils", "setTimeout", {get(prober, "fails"), core->atomFromDouble(100)}), "1");
    EXPECT_EQ(callFunction("zephyl.utils", "setInterval", {get(prober, "fails"), core->atomFromDouble(100)}), "2");
    EXPECT_EQ(callFunction("zephyl.utils", "setInterval", {razuvez::nullObjectAtom, core->atomFromDouble(100)}), "3");
    pass(100);
    // Two lines in one pass show that a throw from one callback does not keep the other from being
    // called. The null callback adds no line.
    EXPECT_EQ(joined(), "fails; fails");
    EXPECT_NE(console.find("Error #1009"), std::string::npos) << console;
    // Cleared so that the second search can only find errors reported by the next pass.
    console.clear();
    pass(100);
    // Just the interval calls again; the timeout had its one call even though that call threw.
    EXPECT_EQ(joined(), "fails");
    EXPECT_NE(console.find("Error #1009"), std::string::npos) << console;
    for (int32_t id : {1, 2, 3})
        EXPECT_EQ(callFunction("zephyl.utils", "clearTimeout", {razuvez::intAtom(id)}), "undefined") << id;
    passes(2, 100);
    EXPECT_EQ(joined(), "");
}

TEST_F(TimerApiTest, TheTimersOfAnUnloadedMovieStop)
{
    const Atom timer = newTimer(100);
    listen(timer);
    act(timer, "start");
    EXPECT_EQ(callFunction("zephyl.utils", "setInterval", {get(probe(), "called"), core->atomFromDouble(100)}), "1");
    // Removal works by movie and takes both kinds at once: the Timer reads as not running, and the
    // interval makes no more calls.
    player->intervals().removeMovieTimers(movieCode->movie());
    EXPECT_EQ(text(get(timer, "running")), "false");
    passes(2, 100);
    EXPECT_EQ(joined(), "");
}

TEST_F(TimerApiTest, StartingOutsideAMovieCodeHasNoSecurityContext)
{
    const MessageTexts texts(core);
    const Atom timer = newTimer(100);
    // The timer was built as a movie, but this call goes straight in without asMovie, so start
    // finds no security context and must leave the timer stopped.
    const RaisedError error = raised([&] { call(timer, "start", {}); });
    EXPECT_EQ(error.text, "SecurityError: Error #2000: No active security context.");
    EXPECT_EQ(text(get(timer, "running")), "false");
}

} // namespace
} // namespace coreplayer::api
