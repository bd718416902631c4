// The cost of a counted store into a collector object (the common case of
// script code: a flag test, a count raised and one lowered, a table entry when
// a count reaches zero) and of reaping objects whose count fell to zero.

#include <benchmark/benchmark.h>

#include <vector>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/WriteBarrier.h"

namespace {

using TVgc::GC;

class Counted : public TVgc::RCObject {
public:
    Counted* link = nullptr;
};

class Collector {
public:
    Collector()
    {
        TVgc::initEntryLock();
        TVgc::GCHeap::init(TVgc::HeapSettings{});
        TVgc::CollectorSettings settings;
        settings.threshold = 1u << 20;
        gc = new GC(TVgc::GCHeap::instance(), settings);
    }
    ~Collector()
    {
        delete gc;
        TVgc::GCHeap::destroy();
    }

    GC* gc;
};

// Two objects take turns in one slot: every store drops one count to zero,
// which records that object in the table, and takes the other one out.
void BM_CountedStoreSwappingTargets(benchmark::State& state)
{
    Collector collector;
    GC* gc = collector.gc;
    Counted* holder = new (gc) Counted;
    Counted* targets[2] = {new (gc) Counted, new (gc) Counted};
    size_t i = 0;
    for (auto _ : state) {
        GC::writeBarrierRC(gc, holder, &holder->link, targets[i & 1]);
        ++i;
    }
    // Read-only on purpose: gcc miscompiles the in-out operand that
    // DoNotOptimize gives a writable value.
    Counted* const last = holder->link;
    benchmark::DoNotOptimize(last);
}
BENCHMARK(BM_CountedStoreSwappingTargets);

// Objects stored nowhere are all reaped by the next reap without stack scan;
// at most one block's worth, so that creating them never reaps.
void BM_ReapUnreferencedObjects(benchmark::State& state)
{
    Collector collector;
    GC* gc = collector.gc;
    const int64_t count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        for (int64_t i = 0; i < count; ++i)
            new (gc) Counted;
        state.ResumeTiming();
        gc->zeroCountTable().reap(false);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReapUnreferencedObjects)->Arg(64)->Arg(500);

} // namespace

BENCHMARK_MAIN();
