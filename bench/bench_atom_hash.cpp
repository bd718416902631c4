// AtomHashTable against std::unordered_map<uint64_t, uint64_t> on the same
// keys: lookups that hit, lookups that miss, and filling a fresh table (with
// its growth). Keys are integer atoms of scattered values and the atoms of
// distinct strings, as property names are. Each case runs for both tables back
// to back, three times; the ratio uses the medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "vm/core/AtomHashTable.h"
#include "vm/core/String.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace {

using razuvez::Atom;
using razuvez::AtomHashTable;
using TVgc::GC;

GC* g_gc = nullptr;

enum class KeyKind { Integers, Strings };

// Keys are made once per (kind, count) and kept alive for the whole run.
const std::vector<Atom>& keysFor(KeyKind kind, size_t count)
{
    static std::map<std::pair<KeyKind, size_t>, std::vector<Atom>> made;
    std::vector<Atom>& keys = made[{kind, count}];
    if (!keys.empty())
        return keys;
    // A root over the vector's storage keeps the strings through the
    // collections that making them may start; the storage never moves.
    keys.reserve(count);
    new TVgc::GCRoot(g_gc, keys.data(), count * sizeof(Atom));
    std::mt19937_64 random(count);
    for (size_t i = 0; i < count; ++i) {
        if (kind == KeyKind::Integers) {
            keys.push_back(razuvez::intAtom(int64_t(random() >> 36)));
        } else {
            const std::string text = "name" + std::to_string(i);
            razuvez::String* s = razuvez::String::createLatin1(g_gc, text.c_str(), int32_t(text.size()));
            s->incrementRef();
            keys.push_back(s->toAtom());
        }
    }
    return keys;
}

std::vector<Atom> missingKeys(size_t count)
{
    std::vector<Atom> keys;
    for (size_t i = 0; i < count; ++i)
        keys.push_back(razuvez::intAtom(-int64_t(i) - 1));
    return keys;
}

// ---- AtomHashTable -------------------------------------------------------------

struct AtomTable {
    AtomHashTable table;
    TVgc::GCRoot root{g_gc, &table, sizeof table};

    AtomTable() { table.initialize(g_gc, 2); }
    ~AtomTable() { table.destroy(); }
    void put(Atom key, Atom value) { table.put(key, value); }
    Atom get(Atom key) const { return table.get(key); }
};

struct StdTable {
    std::unordered_map<uint64_t, uint64_t> map;

    void put(Atom key, Atom value) { map[key] = value; }
    Atom get(Atom key) const
    {
        const auto found = map.find(key);
        return found == map.end() ? razuvez::undefinedAtom : found->second;
    }
};

template <class Table>
void getHit(benchmark::State& state, KeyKind kind, size_t count)
{
    const std::vector<Atom>& keys = keysFor(kind, count);
    Table table;
    for (Atom key : keys)
        table.put(key, key);
    for (auto _ : state) {
        for (Atom key : keys)
            benchmark::DoNotOptimize(table.get(key));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

template <class Table>
void getMiss(benchmark::State& state, KeyKind kind, size_t count)
{
    const std::vector<Atom>& keys = keysFor(kind, count);
    const std::vector<Atom> missing = missingKeys(count);
    Table table;
    for (Atom key : keys)
        table.put(key, key);
    for (auto _ : state) {
        for (Atom key : missing)
            benchmark::DoNotOptimize(table.get(key));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

template <class Table>
void fill(benchmark::State& state, KeyKind kind, size_t count)
{
    const std::vector<Atom>& keys = keysFor(kind, count);
    for (auto _ : state) {
        Table table;
        for (Atom key : keys)
            table.put(key, razuvez::trueAtom);
        benchmark::DoNotOptimize(table.get(keys[0]));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

template <class Case>
void registerPair(const std::string& name, Case atomCase, Case stdCase, KeyKind kind, size_t count)
{
    const std::string label = std::string(kind == KeyKind::Integers ? "int/" : "string/") + std::to_string(count);
    benchmark::RegisterBenchmark((name + "/atom/" + label).c_str(), atomCase, kind, count)
        ->MinTime(0.1)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark((name + "/std/" + label).c_str(), stdCase, kind, count)
        ->MinTime(0.1)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true);
}

void registerAll()
{
    for (KeyKind kind : {KeyKind::Integers, KeyKind::Strings}) {
        for (size_t count : {8, 64, 1024, 16384}) {
            registerPair("get-hit", getHit<AtomTable>, getHit<StdTable>, kind, count);
            registerPair("get-miss", getMiss<AtomTable>, getMiss<StdTable>, kind, count);
            registerPair("put-fill", fill<AtomTable>, fill<StdTable>, kind, count);
        }
    }
}

// Prints the usual table, then std time / AtomHashTable time per case.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const
    {
        double logSum = 0;
        int count = 0;
        std::printf("\nunordered_map time / AtomHashTable time (1 or above: AtomHashTable is at least as fast)\n");
        for (const auto& [name, atomTime] : m_times) {
            const size_t at = name.find("/atom/");
            if (at == std::string::npos)
                continue;
            std::string other = name;
            other.replace(at, 6, "/std/");
            const auto found = m_times.find(other);
            if (found == m_times.end() || atomTime <= 0)
                continue;
            const double ratio = found->second / atomTime;
            std::printf("  %-28s %.2f\n", name.c_str(), ratio);
            logSum += std::log(ratio);
            ++count;
        }
        if (count)
            std::printf("AtomHashTable vs unordered_map, geometric mean of %d cases: %.2f\n", count,
                        std::exp(logSum / count));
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
    TVgc::HeapSettings settings;
    settings.initialSize = 256;
    settings.returnMemory = false;
    TVgc::GCHeap::init(settings);
    TVgc::HeapEntryFrame frame;
    g_gc = new GC(TVgc::GCHeap::instance(), TVgc::CollectorSettings{});
    TVgc::GCThreadScope scope(g_gc);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
