// The older engine's Array sort, NUMERIC, of 100,000 numbers in random,
// sorted and reversed order, against std::sort of the same doubles. The
// array is refilled before every sort, outside the timing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "BenchPlayer.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/array/ArraySort.h"
#include "vm/gc/GCRoot.h"

namespace {

using coreplayer::ArraySort;
using coreplayer::CorePlayer;
using coreplayer::ScriptAtom;
using coreplayer::ScriptObject;

constexpr int32_t kCount = 100000;
CorePlayer* g_player = nullptr;

// Passed as the benchmark argument and read back through state.range(0).
enum Order : int { kRandom = 0, kSorted = 1, kReversed = 2 };

std::vector<double> valuesIn(int order)
{
    std::vector<double> values(kCount);
    // The fixed seed gives both benchmarks the same numbers on every run.
    uint32_t state = 12345;
    for (double& v : values) {
        state = state * 1664525u + 1013904223u;
        // Dropping 8 bits leaves 24, so the values are multiples of 1/16 below 1,048,576, which a
        // double holds exactly. A shifted state of 40 gives 2.5.
        v = double(state >> 8) / 16.0;
    }
    if (order == kSorted)
        std::sort(values.begin(), values.end());
    else if (order == kReversed)
        std::sort(values.begin(), values.end(), [](double a, double b) { return a > b; });
    return values;
}

void legacySort(benchmark::State& state)
{
    const std::vector<double> values = valuesIn(int(state.range(0)));
    ScriptAtom slot = ScriptAtom::undefined();
    slot.assign(ScriptAtom::newArray(*g_player));
    ScriptObject* array = slot.asObject();
    // The root covers this local word, so the collector sees the array for as long as the
    // benchmark runs.
    void* rootWord = array;
    TVgc::GCRoot root(g_player->gc(), &rootWord, sizeof rootWord);
    for (auto _ : state) {
        state.PauseTiming();
        // Without emptying it, the array would grow by kCount elements with every iteration.
        array->setLength(0, true);
        for (const double v : values)
            array->push(ScriptAtom::fromDouble(*g_player, v), 0);
        state.ResumeTiming();
        // Setting up the sorter is inside the timing, along with the sort.
        ArraySort sort(*g_player, array, ArraySort::kNumeric);
        benchmark::DoNotOptimize(sort.run());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
    slot.clear();
}

void stdSort(benchmark::State& state)
{
    const std::vector<double> values = valuesIn(int(state.range(0)));
    std::vector<double> copy;
    for (auto _ : state) {
        state.PauseTiming();
        // The last iteration left the copy sorted, so without this every order would soon measure
        // sorted input.
        copy = values;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

// Registered during static initialization, when g_player is still null; it is only used once main
// runs the benchmarks.
BENCHMARK(legacySort)->Arg(kRandom)->Arg(kSorted)->Arg(kReversed)->Unit(benchmark::kMillisecond);
BENCHMARK(stdSort)->Arg(kRandom)->Arg(kSorted)->Arg(kReversed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        // The benchmarks need the player, so it is created just before they run and deleted after
        // the last one.
        g_player = globals.createPlatformPlayer(collector.gc());
        benchmark::RunSpecifiedBenchmarks();
        delete g_player;
        return 0;
    });
}
