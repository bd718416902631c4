// A game controller's sample of four controls into a full cache of the most
// rows script may ask for (1000), against a plain memcpy ring of the same
// rows: the cost of one sample, as the 1 ms sample timer pays it. The
// controls' values are read from four separate control records, as the
// device's sample step reads them.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>

#include "BenchSupport.h"
#include "platform/ios/devices/GameInputSampleCache.h"

namespace {

constexpr uint32_t kControls = 4;
constexpr uint32_t kRows = vyr::GameInputSampleCache::kMaxBufferBytes / (8 * kControls);

// What a sample reads of each control.
struct ControlRecord {
    double value;
    double pendingValue;
    char otherFields[48];
};

std::array<std::unique_ptr<ControlRecord>, kControls> makeControls()
{
    std::array<std::unique_ptr<ControlRecord>, kControls> controls;
    for (uint32_t i = 0; i < kControls; ++i) {
        controls[i] = std::make_unique<ControlRecord>();
        controls[i]->pendingValue = 0.25 * i;
    }
    return controls;
}

void sampleIntoTheCache(benchmark::State& state)
{
    const auto controls = makeControls();
    vyr::GameInputSampleCache cache;
    cache.start(kControls, kRows);
    for (uint32_t i = 0; i < kRows; ++i)
        cache.nextRow();
    for (auto _ : state) {
        double* row = cache.nextRow();
        for (uint32_t column = 0; column < kControls; ++column)
            row[column] = controls[column]->pendingValue;
        benchmark::DoNotOptimize(row);
        benchmark::ClobberMemory();
    }
}

void sampleIntoAMemcpyRing(benchmark::State& state)
{
    const auto controls = makeControls();
    auto ring = std::make_unique<double[]>(size_t(kRows) * kControls);
    uint32_t next = 0;
    for (auto _ : state) {
        double values[kControls];
        for (uint32_t column = 0; column < kControls; ++column)
            values[column] = controls[column]->pendingValue;
        double* row = &ring[size_t(next) * kControls];
        std::memcpy(row, values, sizeof values);
        next = next + 1 == kRows ? 0 : next + 1;
        benchmark::DoNotOptimize(row);
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::registerPair("sample/cache", sampleIntoTheCache, "sample/memcpy", sampleIntoAMemcpyRing, 0);
    bench::runWithRatios({"/cache", "/memcpy", "Per-sample cost, cache / memcpy ring (goal at most 2):", false, 16,
                          nullptr});
    return 0;
}
