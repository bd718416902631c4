// The memory telemetry's cost per allocation. One allocation loop (a
// collector block made, told as a string's creation, freed) under the
// collector's observer: the memory telemetry tracking objects (with eight
// script stacks of ten frames taken in turn, and with no script frame),
// the memory telemetry attached but not tracking, against the VM's
// call-stack sampler recording the same allocations in the same program
// (goal: at most 1.5 times its time). Also reported: the stack-id table's
// hit rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BenchCore.h"
#include "BenchSupport.h"
#include "player/core/telemetry/MemoryTelemetrySampler.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/telemetry/TelemetryTransport.h"
#include "vm/core/Sampler.h"
#include "vm/gc/GC.h"
#include "vm/gc/MemoryObserver.h"

namespace {

using Case = std::function<void(benchmark::State&)>;

constexpr int kBlockSize = 32;
constexpr int kStacks = 8;
constexpr int kFrames = 10;
// The call-stack sampler's buffer is emptied this often, outside the timing.
constexpr int64_t kSamplerClearInterval = 100000;

TVgc::GC* g_gc = nullptr;
razuvez::VmCore* g_core = nullptr;

class DiscardingTransport final : public coreplayer::TelemetryTransport {
public:
    void setListener(coreplayer::TransportListener*) override {}
    bool connect() override { return true; }
    void disconnect() override {}
    bool isConnected() const override { return true; }
    void write(const uint8_t*, size_t length) override { written += length; }
    void flush() override {}
    size_t memorySize() const override { return 0; }
    uint64_t takeTransmitTime() override { return 0; }
    size_t written = 0;
};

// Script stacks the benchmark chooses: stack k of the turn is methods k..k+9.
class SteppedStackSampler final : public coreplayer::MemoryTelemetrySampler {
public:
    SteppedStackSampler(razuvez::VmCore* core, bool withStacks) : MemoryTelemetrySampler(core), m_withStacks(withStacks)
    {
    }
    void nextStack() { m_turn = (m_turn + 1) % kStacks; }

protected:
    int32_t captureStack(razuvez::MethodInfo** methods, int32_t capacity) override
    {
        if (!m_withStacks)
            return 0;
        for (int32_t i = 0; i < kFrames && i < capacity; ++i)
            methods[i] = reinterpret_cast<razuvez::MethodInfo*>(uintptr_t(m_turn + i + 1) << 4);
        return kFrames;
    }
    std::string methodName(razuvez::MethodInfo* method) override
    {
        return "method" + std::to_string(reinterpret_cast<uintptr_t>(method) >> 4);
    }

private:
    bool m_withStacks;
    int m_turn = 0;
};

inline void allocationOnce()
{
    void* block = g_gc->allocate(kBlockSize, 0);
    TVgc::reportScriptObjectCreated(block, TVgc::kStringTypeWord);
    TVgc::GC::freeObject(block);
}

void memoryTelemetry(benchmark::State& state, bool tracking, bool withStacks)
{
    DiscardingTransport transport;
    coreplayer::Telemetry session(transport);
    session.start();
    SteppedStackSampler sampler(g_core, withStacks);
    if (tracking)
        sampler.startObjectTracking(&session);
    for (auto _ : state) {
        sampler.nextStack();
        allocationOnce();
    }
    sampler.flushEvents();
    const double found = double(sampler.stackHits());
    const double stored = double(sampler.storedStacks());
    if (tracking && withStacks)
        state.counters["stack_hit_rate"] = found + stored > 0 ? found / (found + stored) : 0;
    session.stop();
}

void callStackSampler(benchmark::State& state)
{
    razuvez::Sampler sampler(g_core);
    sampler.startSampling();
    int64_t count = 0;
    for (auto _ : state) {
        allocationOnce();
        if (++count % kSamplerClearInterval == 0) {
            state.PauseTiming();
            sampler.clearSamples();
            state.ResumeTiming();
        }
    }
    sampler.stopSampling();
}

void noObserver(benchmark::State& state)
{
    for (auto _ : state)
        allocationOnce();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::BenchCollector collector;
    g_gc = collector.gc();
    g_core = new bench::BenchCore(g_gc);
    const Case sampler(callStackSampler);
    bench::registerPair("allocation/telemetry-stacks", Case([](benchmark::State& s) { memoryTelemetry(s, true, true); }),
                        "allocation/sampler-stacks", sampler, 0);
    bench::registerPair("allocation/telemetry-nostack",
                        Case([](benchmark::State& s) { memoryTelemetry(s, true, false); }),
                        "allocation/sampler-nostack", sampler, 0);
    bench::registerPair("allocation/telemetry-off", Case([](benchmark::State& s) { memoryTelemetry(s, false, false); }),
                        "allocation/sampler-off", sampler, 0);
    benchmark::RegisterBenchmark("allocation/unobserved", noObserver)->Repetitions(3)->DisplayAggregatesOnly(true);
    bench::runWithRatios({"/telemetry", "/sampler",
                          "Time per allocation of the memory telemetry over the call-stack sampler (goal: 1.50 or less):",
                          false, 34, nullptr});
    benchmark::Shutdown();
    return 0;
}
