// Interning lookups of the core's string table: by Latin-1 content, by an
// equal String object, by integer (decimal text never made) and by UTF-8
// content that is missing, over tables of 1,000 and 100,000 names. A lookup of
// std::string keys in std::unordered_set on the same names is the yardstick.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "BenchCore.h"
#include "BenchSupport.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCRoot.h"

namespace {

using razuvez::String;

using bench::BenchCore;

BenchCore* g_core = nullptr;

// Names as a program has them: identifiers with a running number.
std::vector<std::string> namesFor(size_t count)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back("property" + std::to_string(i * 7919));
    return names;
}

// Interns the names once and keeps the strings reachable for the whole run.
const std::vector<std::string>& internedNames(size_t count)
{
    static std::vector<std::vector<std::string>> made;
    for (const std::vector<std::string>& names : made) {
        if (names.size() == count)
            return names;
    }
    made.push_back(namesFor(count));
    // Rooted before it fills: a collection meanwhile must not drop the names.
    auto* strings = new std::vector<String*>(count, nullptr);
    new TVgc::GCRoot(g_core->gc(), strings->data(), count * sizeof(String*));
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = made.back()[i];
        (*strings)[i] = g_core->internLatin1(name.c_str(), int32_t(name.size()));
    }
    return made.back();
}

void BM_InternLatin1Hit(benchmark::State& state)
{
    const std::vector<std::string>& names = internedNames(size_t(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        const std::string& name = names[i++ % names.size()];
        benchmark::DoNotOptimize(g_core->internLatin1(name.c_str(), int32_t(name.size())));
    }
}

void BM_InternStringObjectHit(benchmark::State& state)
{
    const std::vector<std::string>& names = internedNames(size_t(state.range(0)));
    // Equal strings that are not interned themselves, as read from data.
    std::vector<String*> copies(names.size(), nullptr);
    TVgc::GCRoot root(g_core->gc(), copies.data(), copies.size() * sizeof(String*));
    for (size_t i = 0; i < names.size(); ++i) {
        copies[i] = g_core->newStringLatin1(names[i].c_str(), int32_t(names[i].size()));
        copies[i]->incrementRef();
    }
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_core->internStringObject(copies[i++ % copies.size()]));
    for (String* copy : copies)
        copy->decrementRef();
}

void BM_InternIntHit(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    std::vector<String*> held(size_t(count), nullptr);
    TVgc::GCRoot root(g_core->gc(), held.data(), held.size() * sizeof(String*));
    for (int32_t value = 0; value < count; ++value)
        held[size_t(value)] = g_core->internInt(value);
    int32_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_core->internInt(value));
        value = value + 1 == count ? 0 : value + 1;
    }
}

void BM_FindInternedUtf8Miss(benchmark::State& state)
{
    internedNames(size_t(state.range(0)));
    std::vector<std::string> missing;
    for (size_t i = 0; i < 1000; ++i)
        missing.push_back("absent" + std::to_string(i));
    size_t i = 0;
    for (auto _ : state) {
        const std::string& name = missing[i++ % missing.size()];
        benchmark::DoNotOptimize(g_core->findInternedUtf8(name.c_str(), int32_t(name.size())));
    }
}

void BM_UnorderedSetFind(benchmark::State& state)
{
    const std::vector<std::string> names = namesFor(size_t(state.range(0)));
    const std::unordered_set<std::string> set(names.begin(), names.end());
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(set.find(names[i++ % names.size()]));
}

BENCHMARK(BM_InternLatin1Hit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_InternStringObjectHit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_InternIntHit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_FindInternedUtf8Miss)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedSetFind)->Arg(1000)->Arg(100000);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::BenchCollector collector;
    g_core = new BenchCore(collector.gc());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
