// Marking speed of the collector on a heap of 256 MiB of linked objects, and
// the longest pause of an incremental mark on it. Exactly traced and
// conservatively scanned heaps are measured apart.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"
#include "vm/platform/VmClock.h"

namespace {

using TVgc::GC;

// Builds a heap of linked lists in MarkedHeap, then times marking it, either as a whole or step by
// step. Both benchmarks create their heap before the timing loop and drive the same cycle:
// startIncrementalMark, optional steps, finishIncrementalMark. The lists are not changed between
// cycles, so each iteration meets the same reachable objects. Results are reported as counters
// computed from the monotonic clock.
constexpr size_t kHeapBytes = size_t(256) << 20;
constexpr size_t kLists = 256;

// Reports its two references itself in gcTrace; the payload is plain data and is not reported. A
// new reference field has to be marked there too.
class Node : public TVgc::GCTraceableObject {
public:
    bool gcTrace(GC* gc, size_t) override
    {
        gc->markReference(next);
        gc->markReference(side);
        return false;
    }

    Node* next = nullptr;
    void* side = nullptr;
    uint64_t payload[4] = {};
};

// Carries the same fields as Node but has no gcTrace, so it is allocated with ContainsPointers for
// the collector to look through its words.
struct ConservativeNode {
    ConservativeNode* next;
    void* side;
    uint64_t payload[4];
};

double seconds(uint64_t ticks)
{
    return double(ticks) / double(razuvez::monotonicTicksPerSecond());
}

// One collector whose roots hold kLists linked lists filling kHeapBytes.
class MarkedHeap {
public:
    explicit MarkedHeap(bool exact)
    {
        TVgc::initEntryLock();
        TVgc::GCHeap::init(TVgc::HeapSettings{});
        TVgc::CollectorSettings settings;
        settings.threshold = 1u << 20;
        gc = new GC(TVgc::GCHeap::instance(), settings);
        // heads gets its full size from its member initializer before this body runs. It must not
        // be resized later, since the root covers the address of its storage.
        root = new TVgc::GCRoot(gc, heads.data(), heads.size() * sizeof(void*));
        size_t bytes = 0;
        // Nodes go round the lists in turn, each becoming the new head. Leaves take 24, 40, 56 or
        // 72 bytes; as 256 is a multiple of 4, one list always gets the same leaf size, for
        // example 40 in list 5.
        for (size_t i = 0; bytes < kHeapBytes; ++i) {
            void*& head = heads[i % kLists];
            void* leaf = gc->allocate(24 + (i % 4) * 16, 0);
            if (exact) {
                Node* node = new (gc) Node();
                node->next = static_cast<Node*>(head);
                node->side = leaf;
                head = node;
            } else {
                auto* node = static_cast<ConservativeNode*>(gc->allocate(sizeof(ConservativeNode), GC::ContainsPointers));
                node->next = static_cast<ConservativeNode*>(head);
                node->side = leaf;
                head = node;
            }
            bytes += GC::sizeOf(head) + GC::sizeOf(leaf);
        }
    }

    ~MarkedHeap()
    {
        // Teardown reverses construction: the root refers to the collector, and the collector
        // works on the heap.
        delete root;
        delete gc;
        TVgc::GCHeap::destroy();
    }

    GC* gc;
    TVgc::GCRoot* root;
    std::vector<void*> heads = std::vector<void*>(kLists, nullptr);
};

void markWholeHeap(benchmark::State& state, bool exact)
{
    MarkedHeap heap(exact);
    uint64_t markedBytes = 0;
    uint64_t markTicks = 0;
    for (auto _ : state) {
        const uint64_t start = razuvez::monotonicTicks();
        heap.gc->startIncrementalMark();
        heap.gc->finishIncrementalMark(false, true);
        // The interval spans both calls, so whatever finishing does besides marking lowers the
        // MiB/s figure.
        markTicks += razuvez::monotonicTicks() - start;
        markedBytes += heap.gc->markingCounters().bytes();
    }
    state.counters["MiB/s"] = double(markedBytes) / double(1 << 20) / seconds(markTicks);
    state.counters["heap_MiB"] = double(heap.gc->ownedPages()) * 4096 / double(1 << 20);
}

void incrementalPauses(benchmark::State& state, bool exact)
{
    MarkedHeap heap(exact);
    uint64_t longest = 0;
    uint64_t increments = 0;
    for (auto _ : state) {
        heap.gc->startIncrementalMark();
        // Steps run until no marking work is queued; the finish is then timed apart, so it does
        // not count as an increment.
        while (!heap.gc->markStack().isEmpty()) {
            const uint64_t start = razuvez::monotonicTicks();
            heap.gc->incrementalMarkStep();
            longest = std::max(longest, razuvez::monotonicTicks() - start);
            ++increments;
        }
        const uint64_t start = razuvez::monotonicTicks();
        heap.gc->finishIncrementalMark(false, true);
        // Overwritten on each pass, so the last iteration's value is reported, while longest
        // covers all iterations.
        state.counters["final_mark_and_sweep_ms"] = seconds(razuvez::monotonicTicks() - start) * 1000;
    }
    state.counters["longest_increment_ms"] = seconds(longest) * 1000;
    state.counters["increments"] = double(increments) / double(state.iterations());
}

void BM_Mark_Exact(benchmark::State& state) { markWholeHeap(state, true); }
void BM_Mark_Conservative(benchmark::State& state) { markWholeHeap(state, false); }
void BM_IncrementalPauses_Exact(benchmark::State& state) { incrementalPauses(state, true); }
void BM_IncrementalPauses_Conservative(benchmark::State& state) { incrementalPauses(state, false); }

// A fixed iteration count spares the library its trial runs, each of which would build the 256 MiB
// heap again.
BENCHMARK(BM_Mark_Exact)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Mark_Conservative)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncrementalPauses_Exact)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IncrementalPauses_Conservative)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
