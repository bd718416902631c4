// AtomHashTable against std::unordered_map<uint64_t, uint64_t> on the same
// keys: lookups that hit, lookups that miss, and filling a fresh table (with
// its growth). Keys are integer atoms of scattered values and the atoms of
// distinct strings, as property names are. Each case runs for both tables back
// to back, three times; the ratio uses the medians.

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "vm/core/AtomHashTable.h"
#include "vm/core/String.h"
#include "vm/gc/GCRoot.h"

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

// Looks up every probe in a table filled with the keys.
template <class Table>
void lookUp(benchmark::State& state, const std::vector<Atom>& keys, const std::vector<Atom>& probes)
{
    Table table;
    for (Atom key : keys)
        table.put(key, key);
    for (auto _ : state) {
        for (Atom probe : probes)
            benchmark::DoNotOptimize(table.get(probe));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(probes.size()));
}

template <class Table>
void getHit(benchmark::State& state, KeyKind kind, size_t count)
{
    const std::vector<Atom>& keys = keysFor(kind, count);
    lookUp<Table>(state, keys, keys);
}

template <class Table>
void getMiss(benchmark::State& state, KeyKind kind, size_t count)
{
    lookUp<Table>(state, keysFor(kind, count), missingKeys(count));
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
    bench::registerPair(name + "/atom/" + label, atomCase, name + "/std/" + label, stdCase, 0.1, kind, count);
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

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::BenchCollector collector;
    g_gc = collector.gc();
    registerAll();
    bench::runWithRatios({"/atom/", "/std/",
                          "unordered_map time / AtomHashTable time (1 or above: AtomHashTable is at least as fast)",
                          true, 28, "AtomHashTable vs unordered_map"});
    benchmark::Shutdown();
    return 0;
}
