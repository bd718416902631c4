// Variable lookups and sets of the older engine's objects with interned
// names, case-sensitive (SWF 7) and not (SWF 6), against std::unordered_map
// keyed by the same interned name pointers; the bytes per variable are
// reported. And the debugger's safe point with no debugger attached,
// against an empty inlined call.

#include <string>
#include <unordered_map>
#include <vector>

#include "BenchPlayer.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/VariableIndex.h"
#include "player/core/player/ScriptAtom.h"
#include "player/swf/ScriptValueStack.h"

namespace {

// Times finds and overwrites by interned name on an object of 4 to 10,000 variables, then repeats
// the same walk on a hash map keyed by the names' addresses. main sets the player, its root movie
// and g_names before the cases run, and the cases use them unchecked. An object case first writes
// its SWF version into g_movie, then fills an object through Filled, and only then enters the
// timed loop. The last two cases time a safe point call and a trivial subtraction.
coreplayer::CorePlayer* g_player = nullptr;
// The benchmarks' names, where the collector sees them.
coreplayer::ScriptValueStack* g_names = nullptr;

// main hands one instance to the player as its root movie. The object cases change version in
// place, so one player serves both the SWF 6 and the SWF 7 rows.
class VersionedMovie : public coreplayer::RootMovieInfo {
public:
    int32_t swfVersion() const override { return version; }
    bool namesUndefinedAsText() const override { return false; }
    int32_t version = 7;
};
VersionedMovie g_movie;

// Interns "name0", "name1" and so on, all distinct, and pushes each on g_names as well, since the
// returned vector's storage is ordinary heap memory. Nothing is popped, so the names of earlier
// cases stay there until main deletes the stack.
std::vector<coreplayer::ScriptAtom> namesFor(int64_t count)
{
    std::vector<coreplayer::ScriptAtom> names;
    for (int64_t i = 0; i < count; ++i) {
        names.push_back(g_player->internAtom(("name" + std::to_string(i)).c_str()));
        g_names->push(names.back());
    }
    return names;
}

// Objects of count variables, kept alive by a counted slot.
struct Filled {
    explicit Filled(int64_t count) : names(namesFor(count))
    {
        slot.setObject(coreplayer::ScriptObject::create(*g_player, 0));
        for (size_t i = 0; i < names.size(); ++i)
            slot.asObject()->setVariable(names[i], coreplayer::ScriptAtom::fromInt(int32_t(i)), 0);
    }
    ~Filled() { slot.clear(); }
    std::vector<coreplayer::ScriptAtom> names;
    coreplayer::ScriptAtom slot = coreplayer::ScriptAtom::undefined();
};

// Spreads the whole capacity, unused slots included, over the variables in use, so spare room
// raises the figure. With 8 variables in a capacity of 8 and no index, the result is
// sizeof(ScriptVariable) + 24 / 8, or 3 bytes above the variable itself. The count must not be
// zero.
double bytesPerVariable(coreplayer::ScriptObject* object)
{
    double bytes = double(object->capacity()) * sizeof(coreplayer::ScriptVariable) + 24;
    if (coreplayer::VariableIndex* index = object->index())
        bytes += double(index->capacity()) * sizeof(uint32_t);
    return bytes / double(object->count());
}

void BM_FindVariable(benchmark::State& state)
{
    // Set before Filled runs, so that the object is filled and searched under the same version.
    g_movie.version = int32_t(state.range(1));
    const Filled filled(state.range(0));
    coreplayer::ScriptObject* object = filled.slot.asObject();
    const bool caseSensitive = g_movie.version >= 7;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object->findVariable(filled.names[i], caseSensitive));
        // Wrapping by comparison keeps a division out of the timed loop; with 4 names, i runs 0,
        // 1, 2, 3, 0.
        i = i + 1 == filled.names.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes/variable"] = bytesPerVariable(object);
}
BENCHMARK(BM_FindVariable)->ArgsProduct({{4, 8, 64, 10000}, {6, 7}});

// Filled has already given every name a variable, and name i gets the value i again, so the loop
// times overwriting and not growth.
void BM_SetVariable(benchmark::State& state)
{
    g_movie.version = int32_t(state.range(1));
    const Filled filled(state.range(0));
    coreplayer::ScriptObject* object = filled.slot.asObject();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object->setVariable(filled.names[i], coreplayer::ScriptAtom::fromInt(int32_t(i)), 0));
        i = i + 1 == filled.names.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetVariable)->ArgsProduct({{4, 8, 64, 10000}, {6, 7}});

using AnchorMap = std::unordered_map<const void*, coreplayer::ScriptAtom>;

// The anchor: the same names' interned bodies as keys.
AnchorMap mapOf(const std::vector<coreplayer::ScriptAtom>& names)
{
    AnchorMap map;
    for (size_t i = 0; i < names.size(); ++i)
        map[names[i].asText()] = coreplayer::ScriptAtom::fromInt(int32_t(i));
    return map;
}

// Keys are compared by address, so a find does not read the characters.
void BM_UnorderedMapFind(benchmark::State& state)
{
    const std::vector<coreplayer::ScriptAtom> names = namesFor(state.range(0));
    const AnchorMap map = mapOf(names);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i].asText()));
        i = i + 1 == names.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
    // A node of key and value, its bucket pointer, and the allocator's header.
    state.counters["bytes/variable"] = double(sizeof(void*) * 2 + sizeof(coreplayer::ScriptAtom) + 16)
                                       + double(map.bucket_count() * sizeof(void*)) / double(map.size());
}
BENCHMARK(BM_UnorderedMapFind)->Arg(4)->Arg(8)->Arg(64)->Arg(10000);

void BM_UnorderedMapSet(benchmark::State& state)
{
    const std::vector<coreplayer::ScriptAtom> names = namesFor(state.range(0));
    AnchorMap map = mapOf(names);
    size_t i = 0;
    for (auto _ : state) {
        map[names[i].asText()] = coreplayer::ScriptAtom::fromInt(int32_t(i));
        // Makes the compiler treat the stored value as observed, so that the store is not dropped.
        benchmark::ClobberMemory();
        i = i + 1 == names.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapSet)->Arg(4)->Arg(8)->Arg(64)->Arg(10000);

void BM_SafePointWithoutDebugger(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_player->debuggerSafePoint(1));
}
BENCHMARK(BM_SafePointWithoutDebugger);

inline int32_t emptyCall(int32_t resume)
{
    return resume - 1;
}

void BM_EmptyInlinedCall(benchmark::State& state)
{
    int32_t resume = 1;
    for (auto _ : state) {
        // Hides the value from the optimizer; otherwise 1 - 1 would fold to a constant 0.
        benchmark::DoNotOptimize(resume);
        benchmark::DoNotOptimize(emptyCall(resume));
    }
}
BENCHMARK(BM_EmptyInlinedCall);

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        g_player = globals.createPlatformPlayer(collector.gc());
        g_player->setRootMovie(&g_movie);
        g_names = new coreplayer::ScriptValueStack(collector.gc());
        benchmark::RunSpecifiedBenchmarks();
        // The stack goes before the player, and both go while the callback's collector is still
        // there.
        delete g_names;
        delete g_player;
        return 0;
    });
}
