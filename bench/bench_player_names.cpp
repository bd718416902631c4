// Lookups of names already interned in a player's UTF-16 intern table, with
// 100,000 names of which most are "instanceN", against
// std::unordered_set<std::u16string>::find on the same names. Goal: at most
// 1.5 times the yardstick's time per lookup.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "player/core/player/RootMovieInfo.h"
#include "vm/gc/GCRoot.h"

namespace {

constexpr size_t kNames = 100000;

// Content of the current kind: names compare exactly.
class ModernMovie : public coreplayer::RootMovieInfo {
public:
    int32_t swfVersion() const override { return 38; }
    bool namesUndefinedAsText() const override { return false; }
};

coreplayer::CorePlayer* g_player = nullptr;

const std::vector<std::u16string>& names()
{
    static const std::vector<std::u16string> made = [] {
        std::vector<std::u16string> list;
        for (size_t i = 0; i < kNames; ++i) {
            const std::string name = i % 10 ? "instance" + std::to_string(i) : "_level" + std::to_string(i) + "_clip";
            list.emplace_back(name.begin(), name.end());
        }
        return list;
    }();
    return made;
}

// Interned once and kept reachable for the whole run.
void internAll()
{
    auto* held = new std::vector<coreplayer::ScriptAtom>(kNames, coreplayer::ScriptAtom::undefined());
    new TVgc::GCRoot(g_player->gc(), held->data(), held->size() * sizeof(coreplayer::ScriptAtom));
    for (size_t i = 0; i < kNames; ++i)
        (*held)[i] = g_player->names().internName16(names()[i].c_str());
}

void BM_PlayerInternHit(benchmark::State& state)
{
    const std::vector<std::u16string>& list = names();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_player->names().internName16(list[i].c_str()));
        i = i + 7919 < kNames ? i + 7919 : i + 7919 - kNames;
    }
}

void BM_YardstickInternHit(benchmark::State& state)
{
    const std::vector<std::u16string>& list = names();
    const std::unordered_set<std::u16string> set(list.begin(), list.end());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.find(list[i]));
        i = i + 7919 < kNames ? i + 7919 : i + 7919 - kNames;
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        g_player = globals.createPlatformPlayer(collector.gc());
        ModernMovie movie;
        g_player->setRootMovie(&movie);
        internAll();
        bench::registerPair("BM_PlayerInternHit", BM_PlayerInternHit, "BM_YardstickInternHit", BM_YardstickInternHit, 0);
        bench::runWithRatios({"Player", "Yardstick", "time per lookup against std::unordered_set (goal <= 1.5)", false, 30, nullptr});
        return 0;
    });
}
