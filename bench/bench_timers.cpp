// One pass of the player's timer list with 1,000 due Timers, each with one
// compiled listener for "timer", against a TimerEvent raised on the same
// 1,000 timers through the player's event raising, which the pass does for
// each of them besides scheduling the entry and running the Timer's tick.
// Goal: at most 1.5x.
//
// The scene is the event tests' movie set-up; the listeners are the method
// `on` of the tests' class Listeners, compiled here to a function that only
// counts its calls.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/events/EventRaising.h"
#include "api/utils/TimerObject.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr int32_t kTimers = 1000;
constexpr double kDelayMs = 50;
// Each pass moves the clock by this much, so that every timer is due.
constexpr uint64_t kPassMs = 100;

using Case = std::function<void(benchmark::State&)>;

uint64_t g_listenerCalls = 0;

razuvez::Atom countingListener(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    ++g_listenerCalls;
    return razuvez::undefinedAtom;
}

class TimerScene : public bench::ListenersMovieScene {
public:
    using ApiCallFixture::core;
    using ApiCallFixture::gc;
    using ApiCallFixture::player;
    using ApiCallFixture::raised;

    TimerScene() : ListenersMovieScene(&countingListener) {}

    bool start()
    {
        startScript();
        player->frameTimer().setMovieFrameInterval(1000.0 / 30);
        loadMovie("timers.swfd", "abc data " + swfbuild::hexOperand(block.stub()) + "\nframe\n");
        if (!showFirstFrame() || !razuvez::isObjectAtom(listenersClassAtom))
            return false;
        return !raised([&] { startTimers(); }).raised && int32_t(timers.size()) == kTimers;
    }

    void stop() { stopScript(); }

    // The virtual clock moves on, then the frame's pass fires every timer.
    void pass()
    {
        clock.advanceMs(kPassMs);
        player->intervals().dispatchFrame();
    }

    std::vector<TimerObject*> timers;

private:
    void startTimers()
    {
        CodeContextScope scope(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
        razuvez::VmObject* timerClass = toplevel->apiClass(classes::zephyl_utils_Timer);
        razuvez::VmObject* listenersClass = razuvez::atomObject(listenersClassAtom);
        const razuvez::Atom type = core->internCString("timer")->toAtom();
        for (int32_t i = 0; i < kTimers; ++i) {
            razuvez::Atom timerArgs[2] = {timerClass->toAtom(), core->atomFromDouble(kDelayMs)};
            const razuvez::Atom timer = timerClass->construct(1, timerArgs);
            razuvez::Atom listenerArgs[1] = {listenersClassAtom};
            const razuvez::Atom instance = listenersClass->construct(0, listenerArgs);
            hold(razuvez::atomObject(instance));
            razuvez::Atom addArgs[3] = {timer, type, get(instance, "on")};
            razuvez::atomObject(get(timer, "addEventListener"))->call(2, addArgs);
            razuvez::Atom startArgs[1] = {timer};
            razuvez::atomObject(get(timer, "start"))->call(0, startArgs);
            timers.push_back(static_cast<TimerObject*>(hold(razuvez::atomObject(timer))));
        }
    }
};

TimerScene* g_scene = nullptr;

// Listener calls per iteration, checked: a case that called fewer measured something else.
void checkCalls(benchmark::State& state, uint64_t callsBefore)
{
    if (g_listenerCalls - callsBefore != state.iterations() * uint64_t(kTimers))
        state.SkipWithError("the listeners were not all called");
}

void collectBetween(benchmark::State& state)
{
    state.PauseTiming();
    g_scene->collectIfLarge();
    state.ResumeTiming();
}

void registerTimerCases()
{
    razuvez::String* type = g_scene->core->internCString("timer");
    bench::registerPair(
        "timers1000/pass",
        Case([](benchmark::State& state) {
            const uint64_t calls = g_listenerCalls;
            for (auto _ : state) {
                g_scene->pass();
                collectBetween(state);
            }
            checkCalls(state, calls);
        }),
        "timers1000/raise",
        Case([type](benchmark::State& state) {
            const uint64_t calls = g_listenerCalls;
            for (auto _ : state) {
                for (TimerObject* timer : g_scene->timers)
                    EventRaising::dispatchTimerEvent(timer, type, false, false);
                collectBetween(state);
            }
            checkCalls(state, calls);
        }),
        0);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "timers", [] {
        registerTimerCases();
        bench::runWithRatios({{"/pass", "/raise",
                               "timer pass over the same TimerEvents raised (goal: at most 1.5)", false, 32,
                               nullptr}});
    });
}
