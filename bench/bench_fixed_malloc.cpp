// FixedMalloc against the C library's malloc/free on one thread, over the size
// classes. Both allocators run the same patterns on a warm, fragmented heap:
// a background of live items with every other slot freed, so batches fill
// holes the way a long-running player does instead of fetching fresh pages.
// The last lines give glibc time / FixedMalloc time per case (above 1: FixedMalloc is faster).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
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
        // Read-only on purpose: gcc miscompiles the in-out operand that
        // DoNotOptimize gives a writable pointer under the sanitizers, and the
        // free then received a stale stack word instead of the item.
        void* const p = Api::alloc(size);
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

// Each case runs for both allocators back to back, so that a change of
// machine load hits both sides alike.
template <class Case, class... Args>
void registerPair(const std::string& pattern, const std::string& label, Case fixedCase, Case glibcCase, Args... args)
{
    bench::registerPair(pattern + "/fixed/" + label, fixedCase, pattern + "/glibc/" + label, glibcCase, 0.2, args...);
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
    bench::runWithRatios({"/fixed/", "/glibc/", "glibc time / FixedMalloc time (above 1: FixedMalloc is faster)", true,
                          24, "FixedMalloc vs glibc"});
    benchmark::Shutdown();
    return TVgc::GCHeap::destroy() == 0 ? 0 : 1;
}
