// The game's tick as the user pays for it: the main program run over the
// game's bundle in the default render mode, headless on its virtual clock
// and in a window on the display (an X server such as Xvfb; skipped without
// DISPLAY), on a 768 x 1024 and a 1024 x 768 screen. Two scenes: the home
// screen at rest, and the single-action revolver's screen while it is
// cocked and fired twice (its touch file, turned for the landscape screen).
// Each scene is run twice, to the start of its span and to its end; the
// difference of the two runs' processor time (user and system, every
// thread's) over the difference of their display-link ticks is the cost of
// a tick, start-up and exit left out. Goal: at most 4 ms a tick in every
// case; in a window also the display-link ticks a second, 60 on an idle
// machine.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

constexpr int kTicksPerSecond = 60;

struct Screen {
    int width;
    int height;
};
constexpr Screen kScreens[] = {{768, 1024}, {1024, 768}};

struct Scene {
    const char* name;
    // Empty for none.
    const char* touches;
    // The measured span, in seconds from the first frame.
    double from;
    double to;
};
// The home screen is at rest from 3 s; the revolver is cocked at 23.1 s and
// 24.7 s and fires at 23.8 s and 25.4 s.
const Scene kScenes[] = {{"home", "", 3, 9}, {"revolver shots", "tests/game/weapons/revolver.touches", 23, 26}};

struct Run {
    double cpuSeconds = 0;
    long ticks = 0;
    std::string error;
};

std::filesystem::path scratchFolder()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-game-tick-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// The touch file for the screen: the game's files are made for 768 x 1024,
// where the 1024 x 768 stage shows at three quarters from y 224; on the
// landscape screen the stage shows one to one.
std::string touchesFor(const Scene& scene, const Screen& screen)
{
    if (!*scene.touches)
        return {};
    const std::string source = std::string(VYR_SOURCE_DIR) + "/" + scene.touches;
    if (screen.width < screen.height)
        return source;
    std::ifstream in(source);
    const std::filesystem::path turned = scratchFolder() / "landscape.touches";
    std::ofstream out(turned);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long time = 0;
        std::string kind;
        int id = 0;
        double x = 0;
        double y = 0;
        if (line.empty() || line[0] == '#' || !(fields >> time >> kind >> id >> x >> y)) {
            out << line << '\n';
            continue;
        }
        out << time << ' ' << kind << ' ' << id << ' ' << long(x / 0.75 + 0.5) << ' ' << long((y - 224) / 0.75 + 0.5)
            << '\n';
    }
    return turned.string();
}

// The ticks the run reports: "main loop ended by ...: N display-link ticks".
long reportedTicks(const std::filesystem::path& log)
{
    std::ifstream in(log);
    std::string line;
    const std::string ended = "main loop ended by ";
    while (std::getline(in, line)) {
        if (line.rfind(ended, 0) != 0)
            continue;
        const size_t colon = line.find(": ");
        return colon == std::string::npos ? -1 : std::strtol(line.c_str() + colon + 2, nullptr, 10);
    }
    return -1;
}

// One run of the program to the given second, in a window or headless.
Run runTo(double seconds, const Scene& scene, const Screen& screen, bool window)
{
    Run run;
    const std::filesystem::path folder = scratchFolder();
    // A fresh device each run: the store would carry the visits along.
    std::filesystem::remove_all(folder / "device");
    const std::string data = "XDG_DATA_HOME=" + (folder / "device").string();
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    const long ticks = long(seconds * kTicksPerSecond);
    std::vector<std::string> args = {VYR_PROGRAM, window ? "--window" : "--headless", "--verbose", "--screen", size};
    if (window) {
        args.insert(args.end(), {"--seconds", std::to_string(long(seconds + 0.5))});
    } else {
        args.insert(args.end(), {"--frames", std::to_string(ticks)});
    }
    const std::string touches = touchesFor(scene, screen);
    if (!touches.empty())
        args.insert(args.end(), {"--touches", touches});
    args.insert(args.end(), {"--bundle", std::string(GAME_MOVIE_DIR) + "/bundle", "app:/game.swf"});
    const std::filesystem::path log = folder / "run.txt";
    const benchprogram::ProgramRun ran = benchprogram::runProgram(args, {data}, log);
    run.cpuSeconds = ran.cpuSeconds;
    if (!ran.error.empty()) {
        run.error = ran.error;
        return run;
    }
    run.ticks = reportedTicks(log);
    if (run.ticks <= 0)
        run.error = "the program reported no ticks; see " + log.string();
    return run;
}

void BM_GameTick(benchmark::State& state)
{
    const Scene& scene = kScenes[state.range(0)];
    const Screen& screen = kScreens[state.range(1)];
    const bool window = state.range(2) != 0;
    const char* display = std::getenv("DISPLAY");
    if (window && (!display || !*display)) {
        state.SkipWithError("no display for the window (DISPLAY)");
        return;
    }
    state.SetLabel(std::string(scene.name) + ", " + std::to_string(screen.width) + "x" +
                   std::to_string(screen.height) + (window ? ", window" : ", headless"));
    double msPerTick = 0;
    double ticksPerSecond = 0;
    for (auto _ : state) {
        const Run start = runTo(scene.from, scene, screen, window);
        const Run end = start.error.empty() ? runTo(scene.to, scene, screen, window) : Run{};
        const std::string& error = start.error.empty() ? end.error : start.error;
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        const long ticks = end.ticks - start.ticks;
        if (ticks <= 0) {
            state.SkipWithError("the longer run ticked no more than the shorter");
            return;
        }
        msPerTick = (end.cpuSeconds - start.cpuSeconds) * 1000 / double(ticks);
        ticksPerSecond = double(ticks) / (scene.to - scene.from);
        state.SetIterationTime(msPerTick / 1000);
    }
    state.counters["cpu_ms_per_tick"] = msPerTick;
    state.counters["goal_ms"] = 4;
    if (window)
        state.counters["ticks_per_second"] = ticksPerSecond;
}

void gameTickCases(benchmark::internal::Benchmark* bench)
{
    for (int window = 0; window < 2; ++window) {
        for (int screen = 0; screen < 2; ++screen) {
            for (int scene = 0; scene < 2; ++scene)
                bench->Args({scene, screen, window});
        }
    }
}
BENCHMARK(BM_GameTick)->Apply(gameTickCases)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratchFolder());
    return 0;
}
