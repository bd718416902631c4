// FixedMalloc against the C library's malloc/free on one thread, over the size
// classes. Both allocators run the same patterns on a warm, fragmented heap:
// a background of live items with every other slot freed, so batches fill
// holes the way a long-running player does instead of fetching fresh pages.
// The last lines give glibc time / FixedMalloc time per case (above 1: FixedMalloc is faster).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace {

using TVgc::FixedMalloc;

constexpr int kBatch = 256;
constexpr int kMixedCount = 1024;

FixedMalloc* g_fixedMalloc = nullptr;

struct FixedMallocApi {
    static void* alloc(size_t size) { return g_fixedMalloc->alloc(size); }
    static void free(void* p) { g_fixedMalloc->free(p); }
};

struct GlibcApi {
    static void* alloc(size_t size) { return std::malloc(size); }
    static void free(void* p) { std::free(p); }
};

// Live items with holes: half of 4 × count allocations stay, interleaved with freed slots.
template <class Api>
std::vector<void*> fragmentedBackground(const std::vector<size_t>& sizes, int count)
{
    std::vector<void*> all;
    for (int i = 0; i < 4 * count; ++i)
        all.push_back(Api::alloc(sizes[size_t(i) % sizes.size()]));
    std::vector<void*> live;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 2)
            Api::free(all[i]);
        else
            live.push_back(all[i]);
    }
    return live;
}

template <class Api>
void releaseAll(const std::vector<void*>& items)
{
    for (void* p : items)
        Api::free(p);
}

// One allocation freed at once: the fast path of both allocators.
template <class Api>
void pair(benchmark::State& state, size_t size)
{
    std::vector<void*> background = fragmentedBackground<Api>({size}, kBatch);
    for (auto _ : state) {
        void* p = Api::alloc(size);
        benchmark::DoNotOptimize(p);
        Api::free(p);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    releaseAll<Api>(background);
}

// kBatch allocations of the given sizes, then their frees in allocation order.
template <class Api>
void batch(benchmark::State& state, std::vector<size_t> sizes)
{
    std::vector<void*> background = fragmentedBackground<Api>(sizes, kBatch);
    std::vector<void*> items(sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); ++i)
            items[i] = Api::alloc(sizes[i]);
        benchmark::DoNotOptimize(items.data());
        for (void* p : items)
            Api::free(p);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizes.size()));
    releaseAll<Api>(background);
}

// Log-uniform request sizes from 1 to 2016 bytes, fixed seed.
std::vector<size_t> mixedSizes()
{
    std::mt19937 random(20240601);
    std::uniform_real_distribution<double> exponent(0.0, std::log(double(FixedMalloc::kMaxSmallSize)));
    std::vector<size_t> sizes;
    for (int i = 0; i < kMixedCount; ++i)
        sizes.push_back(size_t(std::exp(exponent(random))));
    return sizes;
}

// Each case runs for both allocators back to back, three times, so that a
// change of machine load hits both sides alike; the ratio uses the medians.
template <class Case, class... Args>
void registerPair(const std::string& pattern, const std::string& label, Case fixedCase, Case glibcCase, Args... args)
{
    benchmark::RegisterBenchmark((pattern + "/fixed/" + label).c_str(), fixedCase, args...)
        ->MinTime(0.2)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark((pattern + "/glibc/" + label).c_str(), glibcCase, args...)
        ->MinTime(0.2)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true);
}

void registerAll()
{
    for (size_t size : {8, 16, 32, 48, 64, 128, 185, 264, 504, 1008, 2016}) {
        const std::string label = std::to_string(size);
        registerPair("pair", label, pair<FixedMallocApi>, pair<GlibcApi>, size);
        registerPair("batch", label, batch<FixedMallocApi>, batch<GlibcApi>, std::vector<size_t>(kBatch, size));
    }
    registerPair("batch", "mixed", batch<FixedMallocApi>, batch<GlibcApi>, mixedSizes());
}

// Prints the usual table, then one ratio per case that both allocators ran.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration && !m_times.count(run.run_name.function_name))
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const
    {
        double logSum = 0;
        int count = 0;
        std::printf("\nglibc time / FixedMalloc time (above 1: FixedMalloc is faster)\n");
        for (const auto& [name, fixedTime] : m_times) {
            const size_t at = name.find("/fixed/");
            if (at == std::string::npos)
                continue;
            std::string other = name;
            other.replace(at, 7, "/glibc/");
            auto glibc = m_times.find(other);
            if (glibc == m_times.end() || fixedTime <= 0)
                continue;
            const double ratio = glibc->second / fixedTime;
            std::printf("  %-24s %.2f\n", name.c_str(), ratio);
            logSum += std::log(ratio);
            ++count;
        }
        if (count)
            std::printf("FixedMalloc vs glibc, geometric mean of %d cases: %.2f\n", count, std::exp(logSum / count));
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TVgc::initEntryLock();
    TVgc::GCHeap::init(TVgc::HeapSettings{});
    g_fixedMalloc = FixedMalloc::instance();
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return TVgc::GCHeap::destroy() == 0 ? 0 : 1;
}
