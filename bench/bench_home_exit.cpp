// The home screen on the virtual clock, rendering off, while it leaves for
// the weapons: one frame with the eighteen exit tweens, the banner's fade
// and the slideshow all running (the tween clock's enterFrame, the tweens'
// writes and the screen's script), against the same frame with every tween
// and delayed call paused plus, per exit tween, the writes it makes done
// directly on the clips' natives (goal: at most 2). The collector's and the
// heap's allocations per frame are counted outside the timing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "HeapAllocationCount.h"
#include "api/display/DisplayObjectObject.h"
#include "tests/game/menus/HomeMenuFixture.h"
#include "vm/gc/MemoryObserver.h"

namespace {

using coreplayer::CorePlayer;
using coreplayer::api::DisplayObjectObject;
using razuvez::Atom;

constexpr int kTicksPerSecond = 60;
// The banner's fade waits 0.1 s after the press; the lower red bar's second
// tween, the shortest, ends at 0.2 s. Between them every exit tween runs.
constexpr int kBannerFadeRuns = kTicksPerSecond / 10 + 1;
constexpr int kExitTweensRun = kTicksPerSecond / 5 - kBannerFadeRuns;

// What an exit tween writes on its clip each frame.
struct ExitWrites {
    const char* clip;
    bool x;
    bool alpha;
};

// One row per tween the weapons button starts, the lower red bar twice.
constexpr ExitWrites kExitTweens[] = {
    {"homeSelectTrelbow", true, false},
    {"homeBarRed01", true, true},
    {"homeBarRed02", true, true},
    {"homeScreenSlideShowAll", false, true},
    {"settings_Menu_All_Home", false, true},
    {"homeBarBlack01", true, true},
    {"homeBarRed02", true, true},
    {"homeFacebook", true, false},
    {"homeTwitter", true, false},
    {"homeRate", true, false},
    {"homeTwitterType", false, true},
    {"homeFacebookType", false, true},
    {"homeRateType", false, true},
    {"homeLogoTrelbow", false, true},
    {"gear_Settings", true, true},
    {"sound_Settings", true, true},
    {"home_Quit", true, true},
    {"homeMsg01", false, true},
};
static_assert(std::size(kExitTweens) == 18);

// The collector's and the heap's allocations of the frames run between
// begin and end, however many times.
class FrameAllocations : public TVgc::MemoryObserver {
public:
    explicit FrameAllocations(TVgc::GC* gc) : m_gc(gc) {}

    void begin()
    {
        m_gc->setMemoryObserver(this);
        m_mallocsBefore = bench::heapAllocations();
    }
    void end()
    {
        m_mallocs += bench::heapAllocations() - m_mallocsBefore;
        m_gc->setMemoryObserver(nullptr);
    }
    void report(benchmark::State& state, int32_t frames) const
    {
        state.counters["gcAllocations"] = double(m_allocations) / frames;
        state.counters["mallocs"] = double(m_mallocs) / frames;
    }

    bool samplesCallStack() const override { return false; }
    void objectAllocated(const void*, size_t) override { ++m_allocations; }
    void objectFreed(const void*, size_t) override {}
    void scriptObjectCreated(const void*, uintptr_t) override {}

private:
    TVgc::GC* m_gc;
    uint64_t m_allocations = 0;
    uint64_t m_mallocsBefore = 0;
    uint64_t m_mallocs = 0;
};

// One visit of home for every case: the exit is started again and again
// from the screen as its entry left it, its clips put back and the weapons
// button pressed anew: leaving for the selection screen and coming back
// would cost thirty times a measured frame.
class HomeExitScene : public vyr::game::test::HomeMenuFixture {
public:
    void TestBody() override {}

    // Home entered over a store an earlier visit left, its entry played.
    bool start()
    {
        SetUp();
        if (HasFailure())
            return false;
        enterHome();
        player->display().noRender = true;
        for (const ExitWrites& writes : kExitTweens) {
            const Atom clip = value(writes.clip);
            m_clips.push_back(static_cast<DisplayObjectObject*>(razuvez::atomObject(clip)));
            m_rest.push_back({number(std::string(writes.clip) + ".x"), number(std::string(writes.clip) + ".alpha")});
        }
        return !HasFailure();
    }
    void stop() { TearDown(); }

    // The weapons button pressed on the screen at rest, and the exit run to
    // the banner's fade: every exit tween and the slideshow running.
    bool startExit()
    {
        const Atom basicTween = definitionOf("com.glidekit::BasicTween");
        for (size_t index = 0; index < m_clips.size(); ++index) {
            const Atom clip = m_clips[index]->toAtom();
            invoke(basicTween, "killTweensOf", {clip});
            inCore([&] {
                write(clip, "x", core->atomFromDouble(m_rest[index].x));
                write(clip, "alpha", core->atomFromDouble(m_rest[index].alpha));
            });
        }
        collectIfLarge();
        if (!clickTheWeaponsButton())
            return false;
        runFrames(kBannerFadeRuns);
        m_ticksLeft = kExitTweensRun;
        takeTraces();
        return !HasFailure() && exitUnderWay();
    }

    void tick() { runFrames(1); }
    void exitTick()
    {
        tick();
        --m_ticksLeft;
    }
    // The exit's ticks left before its first tween ends.
    int ticksLeft() const { return m_ticksLeft; }

    bool pauseEveryTween(bool pause)
    {
        const Atom fullTween = definitionOf("com.glidekit::FullTween");
        return invoke(fullTween, pause ? "pauseAll" : "resumeAll", {razuvez::trueAtom, razuvez::trueAtom})
               == "undefined";
    }

    // The tweens and delayed calls the tween library holds.
    double heldTweens()
    {
        const Atom all = callOnValue(definitionOf("com.glidekit::FullTween"), "getAllTweens");
        return std::stod(text(propertyOf(all, "length")));
    }

    // Each exit tween's writes made on its clip's natives, with values
    // that change every frame as the tweens' do.
    int32_t writeDirectly()
    {
        m_step = 1 - m_step;
        const double moved = 10 + m_step;
        const double faded = 0.5 + 0.25 * m_step;
        int32_t writes = 0;
        for (size_t index = 0; index < m_clips.size(); ++index) {
            if (kExitTweens[index].x) {
                DisplayObjectObject::setNumber<CorePlayer::kPropertyX>(m_clips[index], moved, nullptr);
                ++writes;
            }
            if (kExitTweens[index].alpha) {
                DisplayObjectObject::setScale<CorePlayer::kPropertyAlpha>(m_clips[index], faded, nullptr);
                ++writes;
            }
        }
        return writes;
    }

    TVgc::GC* collector() { return gc; }

private:
    // The tests' collector runs only when asked, so that the atoms the
    // fixture holds in C++ between its calls stay alive; the garbage of the
    // exits is collected here, outside the timing, once it has grown large.
    void collectIfLarge()
    {
        if (gc->allocatorBytesInUse() > bench::kCollectAbove) {
            gc->collect(false, true);
            gc->finishLazySweep();
        }
    }

    // The click made with its event and arguments on this stack: the
    // reference counts' reaping keeps alive only what the stack holds.
    bool clickTheWeaponsButton()
    {
        return inCore([&] {
            const Atom button = value("homeSelectTrelbow");
            Atom made[2] = {razuvez::nullObjectAtom, string("click")};
            Atom argv[2] = {button, razuvez::atomObject(lookUp("zephyl.events::MouseEvent"))->construct(1, made)};
            razuvez::atomObject(read(button, "dispatchEvent"))->call(1, argv);
            benchmark::DoNotOptimize(argv);
        });
    }

    bool exitUnderWay()
    {
        return get("currentFrameLabel") == "home" && number("homeMsg01.alpha") < 1
               && number("homeScreenSlideShowAll.alpha") > 0;
    }

    struct Rest {
        double x;
        double alpha;
    };

    std::vector<DisplayObjectObject*> m_clips;
    std::vector<Rest> m_rest;
    int m_ticksLeft = 0;
    int m_step = 0;
};

HomeExitScene* g_scene = nullptr;

// A frame of the exit; the exit gives the frames before its first tween
// ends, and is started again outside the timing.
bool timedExitTick(benchmark::State& state)
{
    if (g_scene->ticksLeft() == 0) {
        state.PauseTiming();
        const bool started = g_scene->startExit();
        state.ResumeTiming();
        if (!started)
            return false;
    }
    g_scene->exitTick();
    return true;
}

void runningExit(benchmark::State& state)
{
    if (!g_scene->startExit()) {
        state.SkipWithError("the home screen's exit did not start");
        return;
    }
    state.counters["heldTweens"] = g_scene->heldTweens();
    for (auto _ : state) {
        if (!timedExitTick(state)) {
            state.SkipWithError("the exit did not start again");
            return;
        }
    }
    constexpr int32_t kCountedExits = 20;
    FrameAllocations counted(g_scene->collector());
    for (int32_t exit = 0; exit < kCountedExits; ++exit) {
        g_scene->startExit();
        counted.begin();
        while (g_scene->ticksLeft() > 0)
            g_scene->exitTick();
        counted.end();
    }
    counted.report(state, kCountedExits * kExitTweensRun);
}

void pausedExit(benchmark::State& state)
{
    if (!g_scene->startExit() || !g_scene->pauseEveryTween(true)) {
        state.SkipWithError("the exit's tweens were not paused");
        return;
    }
    state.counters["heldTweens"] = g_scene->heldTweens();
    state.counters["directWrites"] = g_scene->writeDirectly();
    auto frame = [] {
        g_scene->tick();
        g_scene->writeDirectly();
    };
    for (auto _ : state)
        frame();
    constexpr int32_t kCountedFrames = 100;
    FrameAllocations counted(g_scene->collector());
    counted.begin();
    for (int32_t i = 0; i < kCountedFrames; ++i)
        frame();
    counted.end();
    counted.report(state, kCountedFrames);
    g_scene->pauseEveryTween(false);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    HomeExitScene scene;
    if (!scene.start()) {
        std::fprintf(stderr, "the home screen did not come up\n");
        scene.stop();
        return 1;
    }
    g_scene = &scene;
    bench::registerPair("home_exit_tick/running", runningExit, "home_exit_tick/paused", pausedExit, 0);
    bench::runWithRatios({"/running", "/paused",
                          "A frame of home's exit over the same frame with its tweens paused and the exit tweens' "
                          "writes made directly (goal: at most 2)",
                          false, 32, nullptr});
    benchmark::Shutdown();
    g_scene = nullptr;
    scene.stop();
    return 0;
}
