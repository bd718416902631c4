// Allocation throughput of the collector against the Boehm collector and
// malloc on one workload: mixed small sizes (16 to 256 bytes) and large
// objects (4 to 64 KiB), each allocation replacing one of a fixed set of live
// objects, so every allocator also has to reclaim what is dropped.

#include <benchmark/benchmark.h>
#include <gc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "vm/gc/GCRoot.h"

namespace {

using TVgc::GC;

// Runs one replace loop, runWorkload, over three allocators that differ only in the allocate and
// drop callables passed to it. The sizes come from sequences built once and shared, so each
// allocator gets the same requests in the same order. The two collectors get an empty drop and
// find garbage through the table of live objects, which must therefore be visible to them; malloc
// frees explicitly. Throughput reaches RatioReporter as the items_per_second counter and is looked
// up there by benchmark name.
constexpr size_t kLiveObjects = 4096;
constexpr size_t kSequence = 1 << 16;

// Each size is drawn from smallest to largest inclusive, then rounded down to a multiple of 8. For
// 16 and 256 the first state is 3554416254; shifted right by 8 and taken modulo 241 it leaves 187,
// and 16 + 187 = 203 becomes 200. Rounding cannot fall below smallest as long as that is a
// multiple of 8 itself.
std::vector<size_t> makeSizes(size_t smallest, size_t largest)
{
    std::vector<size_t> sizes(kSequence);
    uint32_t state = 12345;
    for (size_t& size : sizes) {
        state = state * 1103515245 + 12345;
        size = (smallest + (state >> 8) % (largest - smallest + 1)) & ~size_t(7);
    }
    return sizes;
}

const std::vector<size_t>& smallSizes()
{
    static const std::vector<size_t> sizes = makeSizes(16, 256);
    return sizes;
}

const std::vector<size_t>& largeSizes()
{
    static const std::vector<size_t> sizes = makeSizes(4096, 65536);
    return sizes;
}

GC* collector()
{
    static GC* gc = [] {
        bench::initApplicationHeap();
        return new GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings{});
    }();
    return gc;
}

template <typename Allocate, typename Drop>
void runWorkload(benchmark::State& state, const std::vector<size_t>& sizes, void** live, Allocate allocate, Drop drop)
{
    size_t next = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < 1024; ++i, ++next) {
            void*& slot = live[next % kLiveObjects];
            // In a fresh table the first 4096 slots are null, which free() ignores. With an empty
            // drop the old pointer stays in the slot until the assignment below, so a collection
            // started inside allocate still finds the old object.
            drop(slot);
            const size_t size = sizes[next % kSequence];
            slot = allocate(size);
            static_cast<size_t*>(slot)[0] = size;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024);
}

void collectorWorkload(benchmark::State& state, const std::vector<size_t>& sizes)
{
    GC* gc = collector();
    static void* live[kLiveObjects];
    // Static like the table it covers, so the small and the large run share one registration with
    // the one collector.
    static TVgc::GCRoot root(gc, live, sizeof live);
    runWorkload(state, sizes, live, [gc](size_t size) { return gc->allocate(size, GC::ContainsPointers); }, [](void*) {});
    // The slots are emptied first; otherwise the root would keep the last live set through this
    // collection and into the next run.
    std::fill(std::begin(live), std::end(live), nullptr);
    gc->collect(false, true);
}

void boehmWorkload(benchmark::State& state, const std::vector<size_t>& sizes)
{
    // Boehm scans uncollectable memory for pointers but does not reclaim it, so objects held only
    // by this table stay alive.
    static void** live = static_cast<void**>(GC_MALLOC_UNCOLLECTABLE(kLiveObjects * sizeof(void*)));
    runWorkload(state, sizes, live, [](size_t size) { return GC_MALLOC(size); }, [](void*) {});
    std::fill(live, live + kLiveObjects, nullptr);
    GC_gcollect();
}

void mallocWorkload(benchmark::State& state, const std::vector<size_t>& sizes)
{
    std::vector<void*> live(kLiveObjects, nullptr);
    // calloc rather than malloc, because GC_MALLOC also returns zeroed memory.
    runWorkload(state, sizes, live.data(), [](size_t size) { return calloc(1, size); }, [](void* object) { free(object); });
    for (void* object : live)
        free(object);
}

void BM_Small_Collector(benchmark::State& state) { collectorWorkload(state, smallSizes()); }
void BM_Small_Boehm(benchmark::State& state) { boehmWorkload(state, smallSizes()); }
void BM_Small_Malloc(benchmark::State& state) { mallocWorkload(state, smallSizes()); }
void BM_Large_Collector(benchmark::State& state) { collectorWorkload(state, largeSizes()); }
void BM_Large_Boehm(benchmark::State& state) { boehmWorkload(state, largeSizes()); }
void BM_Large_Malloc(benchmark::State& state) { mallocWorkload(state, largeSizes()); }

// Finalize() rebuilds these names from "BM_", the workload and a suffix, so a renamed function
// drops out of the ratios.
BENCHMARK(BM_Small_Collector);
BENCHMARK(BM_Small_Boehm);
BENCHMARK(BM_Small_Malloc);
BENCHMARK(BM_Large_Collector);
BENCHMARK(BM_Large_Boehm);
BENCHMARK(BM_Large_Malloc);

// Prints, after the usual table, how many times faster the collector is.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end())
                m_rates[run.benchmark_name()] = items->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* workload : {"Small", "Large"}) {
            // operator[] gives 0 for a benchmark that did not run, for instance under a filter,
            // and the test below then skips the line instead of dividing by zero.
            const double ours = m_rates["BM_" + std::string(workload) + "_Collector"];
            const double boehm = m_rates["BM_" + std::string(workload) + "_Boehm"];
            const double libc = m_rates["BM_" + std::string(workload) + "_Malloc"];
            if (ours > 0 && boehm > 0 && libc > 0)
                printf("%s: collector/GC_MALLOC %.2fx, collector/malloc %.2fx\n", workload, ours / boehm, ours / libc);
        }
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv)
{
    GC_INIT();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
