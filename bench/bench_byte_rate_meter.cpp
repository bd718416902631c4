// A stream's byte meter: adding a sample, and the info's rates with all
// eight meters full, against a plain 512-slot ring summed in the same
// program.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "player/net/rtmp/RtmpClock.h"
#include "player/net/stream/ByteRateMeter.h"

namespace {

using coreplayer::ByteRateMeter;

class StepClock final : public coreplayer::RtmpClock {
public:
    uint32_t nowMs() override { return m_now += 1; }

private:
    uint32_t m_now = 1000;
};

// The comparison: a ring of 512 byte counts and its sum.
struct PlainRing {
    std::array<uint64_t, 512> slots{};
    uint32_t counter = 0;
    void add(uint64_t bytes) { slots[++counter & 511] = bytes; }
    uint64_t sum() const
    {
        uint64_t total = 0;
        for (uint64_t slot : slots)
            total += slot;
        return total;
    }
};

void BM_AddSample(benchmark::State& state)
{
    StepClock clock;
    ByteRateMeter meter;
    meter.setClock(&clock);
    for (auto _ : state)
        meter.addSample(1400, 9);
    benchmark::DoNotOptimize(meter.total());
}
BENCHMARK(BM_AddSample);

void BM_PlainRingAdd(benchmark::State& state)
{
    PlainRing ring;
    for (auto _ : state) {
        ring.add(1400);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(ring.counter);
}
BENCHMARK(BM_PlainRingAdd);

// The info's rates: current and average of all messages, current of audio,
// video and data, timed of the two encoded meters, all rings full.
void BM_InfoRatesFull(benchmark::State& state)
{
    StepClock clock;
    std::array<ByteRateMeter, 8> meters;
    for (ByteRateMeter& meter : meters) {
        meter.setClock(&clock);
        for (int32_t i = 0; i < 512; ++i)
            meter.addSample(1400, 9);
    }
    for (auto _ : state) {
        double sum = meters[3].currentRate() + meters[3].averageRate() + meters[1].currentRate()
                     + meters[0].currentRate() + meters[2].currentRate() + meters[5].timedRate()
                     + meters[6].timedRate();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_InfoRatesFull);

// The same number of ring walks over plain rings.
void BM_PlainRingSums(benchmark::State& state)
{
    std::array<PlainRing, 7> rings;
    for (PlainRing& ring : rings)
        for (int32_t i = 0; i < 512; ++i)
            ring.add(1400);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const PlainRing& ring : rings)
            sum += ring.sum();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainRingSums);

} // namespace

BENCHMARK_MAIN();
