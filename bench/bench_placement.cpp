// Timelines over the display list, against the frame of a 60 Hz display
// (16.7 ms). One frame of a 500-object animation: 500 PlaceObject2 moves
// with matrices and colour transforms; and a backward goto over a
// 1,000-frame movie, which replays every frame before the target. Goal:
// each below a third of the display frame (5.5 ms) in Release; the
// "budget" counter is the share of the 16.7 ms a run takes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace {

// 1000 / 60 gives 16.67 ms. reportBudget measures both benchmarks against this one value.
constexpr double kDisplayFrameMs = 1000.0 / 60;
constexpr int kAnimatedObjects = 500;
constexpr int kAnimationFrames = 30;
constexpr int kLongMovieFrames = 1000;

// A player without a script core: code tags load nothing.
class PlacementHost : public coreplayer::TagDispatchHost {
public:
    using TagDispatchHost::TagDispatchHost;
    // The three overrides cut the script side out of the measurement. Code blocks and pending
    // scripts are dropped, and bindSymbolClass returns true, so a class binding is reported as
    // done.
    void handleAbcBlock(const uint8_t*, int32_t, coreplayer::ScriptPlayer*, bool) override {}
    bool bindSymbolClass(coreplayer::ScriptPlayer*, uint16_t, const char*) override { return true; }
    void runPendingScripts() override {}
};

// Benchmark functions receive nothing but their State, so the player and the host reach loadMovie
// through these two globals. main fills both before it runs the benchmarks.
coreplayer::CorePlayer* g_player = nullptr;
PlacementHost* g_host = nullptr;

// Both movies start with this shape. Its id is 1, the number the "place 1" lines refer to, so it
// has to come before them.
const char* const kSquare = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 40px\n  to 0 0\nend\n";

std::string animationText()
{
    std::string text = std::string("movie version 10\n") + kSquare;
    for (int i = 1; i <= kAnimatedObjects; ++i)
        text += "place 1 depth " + std::to_string(i) + " matrix translate " + std::to_string(i) + "px 0\n";
    text += "frame\n";
    // Frame 0 did the placing, so this loop starts at 1 and writes the 29 frames that only move.
    // The offset follows f, so no two successive frames carry the same matrix: object 10 stands at
    // 12px 2px in frame 2 and at 13px 3px in frame 3.
    for (int f = 1; f < kAnimationFrames; ++f) {
        for (int i = 1; i <= kAnimatedObjects; ++i)
            text += "place depth " + std::to_string(i) + " move matrix translate " + std::to_string(i + f) + "px " + std::to_string(f)
                + "px scale 1.5 1 rotate 0.1 0.1 cxform mult 200 100 50 256 add 10 20 30 0\n";
        text += "frame\n";
    }
    return text;
}

std::string longMovieText()
{
    std::string text = std::string("movie version 10\n") + kSquare;
    for (int i = 1; i <= 20; ++i)
        text += "place 1 depth " + std::to_string(i) + "\n";
    text += "frame\n";
    // Each later frame moves one object. f % 20 + 1 stays within the depths 1 to 20 filled above:
    // f = 19 moves depth 20, f = 20 moves depth 1.
    for (int f = 1; f < kLongMovieFrames; ++f)
        text += "place depth " + std::to_string(f % 20 + 1) + " move matrix translate " + std::to_string(f) + " 0\nframe\n";
    return text;
}

std::vector<uint8_t> build(const std::string& text)
{
    return swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("bench.swfd", text, ".").movie);
}

coreplayer::ScriptPlayer* loadMovie(const std::vector<uint8_t>& bytes)
{
    auto* movie = new (g_player->gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(g_player);
    // The host is set before the bytes arrive, so that it is in place for any tag met from then
    // on.
    movie->setTagHost(g_host);
    movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    movie->setDisplayList(coreplayer::DisplayList::create(g_player));
    movie->setLevel(1);
    movie->seekToFrame(0, false);
    return movie;
}

// Seconds per run over the seconds of a display frame.
void reportBudget(benchmark::State& state)
{
    // kIsRate divides this value by the measured seconds and kInvert turns the quotient over. 100
    // runs stand for 1.667 s of display time; if they take 0.5 s, the counter shows 0.3, or 5 ms a
    // run.
    const double displayFrames = static_cast<double>(state.iterations()) * kDisplayFrameMs / 1000;
    state.counters["budget"] = benchmark::Counter(displayFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AnimationFrame(benchmark::State& state)
{
    // The library may call this function several times to settle the iteration count. The static
    // keeps the bytes from being rebuilt, while each call gets a new movie.
    static const std::vector<uint8_t> bytes = build(animationText());
    coreplayer::ScriptPlayer* movie = loadMovie(bytes);
    for (auto _ : state)
        movie->advanceFrame(1);
    if (movie->displayNode()->firstChild() == nullptr)
        state.SkipWithError("nothing was placed");
    reportBudget(state);
}

void BM_BackwardGoto(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = build(longMovieText());
    coreplayer::ScriptPlayer* movie = loadMovie(bytes);
    for (auto _ : state) {
        // Going forward to the last frame, 999, only sets up the next run and stays off the clock.
        // The timed goto to 998 is the longest one backward that this movie allows.
        state.PauseTiming();
        movie->gotoFrame(kLongMovieFrames - 1);
        state.ResumeTiming();
        movie->gotoFrame(kLongMovieFrames - 2);
    }
    if (movie->currentFrame() != kLongMovieFrames - 2)
        state.SkipWithError("the goto did not arrive");
    reportBudget(state);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        g_player = globals.createPlatformPlayer(collector.gc());
        g_host = new PlacementHost(g_player);
        benchmark::RegisterBenchmark("BM_AnimationFrame", BM_AnimationFrame)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_BackwardGoto", BM_BackwardGoto)->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        // The host was made with the player, so it goes first.
        delete g_host;
        delete g_player;
        return 0;
    });
}
