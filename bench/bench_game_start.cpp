// The game's start on the virtual clock: a player tick on the loading
// frame (the frame advance, enterFrame, the two loading tweens, the launch
// interval's check) against the idle tick of the same player stopped on
// that frame once the tweens have ended (goal: at most 1.5); and, reported
// alone, the start-up to the first frame shown, the first lookup of
// FullTween, and a store flush against a write and fsync of the same bytes.
// Each compared tick repaints the whole stage in both cases alike. Beside
// them, the main program's own start: `vyr --headless` over the game's
// bundle to its first frame, the processor time of the whole process
// (start-up, the first tick and the exit) and its peak resident memory
// (goals: at most 0.12 s and 90 MB).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "ProgramRun.h"
#include "tests/game/GameFixture.h"

namespace {

using razuvez::Atom;

// The loading screen hands over to "home" after 150 ticks; a game runs this
// many loading ticks before the next one starts.
constexpr int64_t kLoadingTicks = 120;
// Past the loading tweens' 3 s.
constexpr int64_t kTweensEnd = 200;

class GameScene : public vyr::game::test::GameFixture {
public:
    // The frames are painted, as the program paints them.
    GameScene() { paintsFrames = true; }
    void TestBody() override {}

    bool start()
    {
        SetUp();
        if (HasFailure())
            return false;
        startGame();
        return !HasFailure();
    }
    void stop() { TearDown(); }
    // The two halves of start() for a run that times only the second.
    void prepare() { SetUp(); }
    void launch() { startGame(); }

    // Every compared tick repaints the whole stage, the idle one too, whose
    // frame changes nothing: the ratio is then the frame's script and tween
    // work over the same painting, not over how much of the stage moved.
    void tick()
    {
        stage->displayList()->invalidateStage();
        runFrames(1);
    }

    // The loading frame with its tweens running.
    bool onTheLoadingFrame()
    {
        tick();
        return get("currentFrame") == "2";
    }

    // Stopped on the loading frame, its tweens ended, the launch never
    // moving on.
    bool idleOnTheLoadingFrame()
    {
        if (!onTheLoadingFrame())
            return false;
        set("delayFunctionActive", razuvez::falseAtom);
        runFrames(kTweensEnd);
        return get("currentFrame") == "2";
    }

    bool lookUpFullTween()
    {
        bool found = false;
        inCore([&] {
            coreplayer::MovieScriptEnv* env = core->movieScriptEnv(&stage->displayList()->rootMovie()->scriptSide());
            found = razuvez::isObjectAtom(core->playerToplevel()->getDefinition(
                env->codeContext(), core->internCString("com.glidekit::FullTween")));
        });
        return found;
    }

    // The store made dirty by a changed key, then flushed.
    bool flushStore(int32_t change)
    {
        store("benchCounter", razuvez::intAtom(change));
        return callOn("mySharedObject", "flush") == "flushed";
    }

    // The bytes of the store's file as its last flush left them.
    std::string storeBytes()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().filename() == "trelbowCuriova.sol") {
                std::ifstream file(entry.path(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(file), {});
            }
        return {};
    }

    std::filesystem::path scratch() const { return folder / "bytes.bin"; }
};

std::unique_ptr<GameScene> startedScene(benchmark::State& state)
{
    auto scene = std::make_unique<GameScene>();
    if (!scene->start()) {
        state.SkipWithError("the game did not start");
        return nullptr;
    }
    return scene;
}

void loadingTick(benchmark::State& state)
{
    std::unique_ptr<GameScene> scene;
    int64_t left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            if (scene)
                scene->stop();
            scene = startedScene(state);
            if (!scene || !scene->onTheLoadingFrame()) {
                state.SkipWithError("no loading frame");
                break;
            }
            left = kLoadingTicks;
            state.ResumeTiming();
        }
        scene->tick();
        --left;
    }
    if (scene)
        scene->stop();
}

void idleTick(benchmark::State& state)
{
    std::unique_ptr<GameScene> scene = startedScene(state);
    if (!scene || !scene->idleOnTheLoadingFrame()) {
        state.SkipWithError("no idle loading frame");
        return;
    }
    for (auto _ : state)
        scene->tick();
    scene->stop();
}

void startUpToTheFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        auto scene = std::make_unique<GameScene>();
        state.PauseTiming();
        scene->prepare();
        state.ResumeTiming();
        scene->launch();
        state.PauseTiming();
        const bool shown = !scene->HasFailure();
        scene->stop();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the game did not start");
            break;
        }
    }
}

void firstFullTweenLookup(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<GameScene> scene = startedScene(state);
        if (!scene)
            break;
        state.ResumeTiming();
        const bool found = scene->lookUpFullTween();
        state.PauseTiming();
        scene->stop();
        state.ResumeTiming();
        if (!found) {
            state.SkipWithError("no FullTween");
            break;
        }
    }
}

void storeFlush(benchmark::State& state)
{
    std::unique_ptr<GameScene> scene = startedScene(state);
    if (!scene)
        return;
    int32_t change = 0;
    for (auto _ : state) {
        if (!scene->flushStore(++change)) {
            state.SkipWithError("the store was not flushed");
            break;
        }
    }
    scene->stop();
}

void writeAndFsync(benchmark::State& state)
{
    std::unique_ptr<GameScene> scene = startedScene(state);
    if (!scene || !scene->flushStore(1)) {
        state.SkipWithError("the store was not flushed");
        return;
    }
    const std::string bytes = scene->storeBytes();
    const std::string path = scene->scratch().string();
    for (auto _ : state) {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const bool written = descriptor >= 0
                             && ::write(descriptor, bytes.data(), bytes.size()) == ssize_t(bytes.size())
                             && ::fsync(descriptor) == 0;
        if (descriptor < 0 || ::close(descriptor) != 0 || !written) {
            state.SkipWithError("the bytes were not written");
            break;
        }
    }
    scene->stop();
}

void programToTheFirstFrame(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-game-start-" + std::to_string(getpid()));
    double cpu = 0;
    double peak = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const benchprogram::ProgramRun run = benchprogram::runProgram(
            {VYR_PROGRAM, "--headless", "--screen", "768x1024", "--frames", "1", "--bundle",
             std::string(GAME_MOVIE_DIR) + "/bundle", "app:/game.swf"},
            {"XDG_DATA_HOME=" + (folder / "device").string()}, folder / "run.txt");
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        cpu += run.cpuSeconds;
        peak = std::max(peak, run.peakMegabytes);
        state.SetIterationTime(run.cpuSeconds);
    }
    std::filesystem::remove_all(folder);
    state.counters["cpu_s"] = state.iterations() ? cpu / double(state.iterations()) : 0;
    state.counters["cpu_goal_s"] = 0.12;
    state.counters["peak_MB"] = peak;
    state.counters["peak_goal_MB"] = 90;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::registerPair("game_tick/loading", loadingTick, "game_tick/idle", idleTick, 0);
    bench::registerPair("store/flush", storeFlush, "store/write_fsync", writeAndFsync, 0);
    benchmark::RegisterBenchmark("start_up_to_first_frame", startUpToTheFirstFrame)->Iterations(5);
    benchmark::RegisterBenchmark("first_full_tween_lookup", firstFullTweenLookup)->Iterations(5);
    benchmark::RegisterBenchmark("program_to_first_frame", programToTheFirstFrame)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    bench::runWithRatios({{"/loading", "/idle",
                           "A loading tick over the idle tick of the same frame (goal: at most 1.5)", false, 24,
                           nullptr},
                          {"/flush", "/write_fsync", "A store flush over a write and fsync of its bytes", false, 24,
                           nullptr}});
    benchmark::Shutdown();
    return 0;
}
