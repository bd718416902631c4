// How large the collector lets its heap grow over a steady workload: a live
// set of fixed size whose objects are replaced one by one, so that every
// replacement makes garbage. The figures are the pages the collector owns
// divided by the live bytes, at their peak and on average over the run, next
// to the load factor the policy aims at for that live size. Objects replaced
// while a mark runs were marked at its start and survive its sweep, so the
// policy's heap size after a sweep exceeds the live size, and the heap grows
// past the load factor by that much.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace {

using TVgc::GC;

constexpr size_t kPage = 4096;
// Object sizes of the workload, spread over small classes and one large size.
constexpr size_t kSizes[] = {16, 24, 40, 64, 96, 136, 200, 320, 480, 984, 3000};

// A tiny deterministic generator keeps runs comparable.
class Random {
public:
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }

private:
    uint64_t m_state = 0x9e3779b97f4a7c15ull;
};

class SteadyHeap {
public:
    SteadyHeap(size_t liveBytes, bool eagerSweeping)
    {
        TVgc::initEntryLock();
        TVgc::HeapSettings settings;
        settings.eagerSweeping = eagerSweeping;
        TVgc::GCHeap::init(settings);
        m_frame = new TVgc::HeapEntryFrame;
        m_gc = new GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings{});
        // The slots never move, so the root can cover them before they fill.
        m_slots.reserve(liveBytes / 128);
        m_root = new TVgc::GCRoot(m_gc, m_slots.data(), m_slots.capacity() * sizeof(void*));
        while (m_liveBytes < liveBytes && m_slots.size() < m_slots.capacity()) {
            m_slots.push_back(allocate());
            m_liveBytes += GC::sizeOf(m_slots.back());
        }
    }

    ~SteadyHeap()
    {
        delete m_root;
        delete m_gc;
        delete m_frame;
        TVgc::GCHeap::destroy();
    }

    // One replacement: the old object becomes garbage.
    void step()
    {
        void*& slot = m_slots[m_random.next() % m_slots.size()];
        m_liveBytes -= GC::sizeOf(slot);
        slot = allocate();
        m_liveBytes += GC::sizeOf(slot);
        const double ratio = double(m_gc->ownedPages() * kPage) / double(m_liveBytes);
        m_peak = std::max(m_peak, ratio);
        m_sum += ratio;
        ++m_samples;
    }

    double peak() const { return m_peak; }
    double average() const { return m_samples ? m_sum / double(m_samples) : 0; }
    double target() const { return m_gc->policy().targetLoadFactor(double(m_liveBytes)); }
    double loadFactor() const { return m_gc->policy().loadFactor(); }
    // The policy's heap size of the last sweep, which counts what survived it.
    double estimatePerLive() const { return m_gc->policy().heapEstimate() / double(m_liveBytes); }
    uint32_t sweeps() const { return m_gc->sweepCount(); }

private:
    void* allocate() { return m_gc->allocate(kSizes[m_random.next() % std::size(kSizes)], GC::ContainsPointers); }

    TVgc::HeapEntryFrame* m_frame;
    GC* m_gc;
    TVgc::GCRoot* m_root;
    std::vector<void*> m_slots;
    Random m_random;
    size_t m_liveBytes = 0;
    double m_peak = 0;
    double m_sum = 0;
    uint64_t m_samples = 0;
};

// Arguments: live MiB, eager sweeping.
void SteadyWorkload(benchmark::State& state)
{
    SteadyHeap heap(size_t(state.range(0)) << 20, state.range(1) != 0);
    for (auto _ : state)
        heap.step();
    state.counters["heap_per_live_peak"] = heap.peak();
    state.counters["heap_per_live_avg"] = heap.average();
    state.counters["target_load"] = heap.target();
    state.counters["load_factor"] = heap.loadFactor();
    state.counters["estimate_per_live"] = heap.estimatePerLive();
    state.counters["sweeps"] = heap.sweeps();
}

// Live sizes in MiB in three bands of the default load table, with lazy and
// eager sweeping; enough replacements for many collection cycles.
BENCHMARK(SteadyWorkload)
    ->ArgsProduct({{4, 30, 120}, {0, 1}})
    ->Iterations(5000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
