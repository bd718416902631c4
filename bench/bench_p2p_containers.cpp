// The peer-to-peer library's containers against the standard ones in the
// same program: a KeyedMap of byte-buffer keys (inserts, finds and removals
// of every key) against std::map over the same bytes, at 10^3 to 10^6 keys,
// with random keys and with keys that all share one content hash (as a
// peer could choose them); and SortedTimerList's fireDue over 10^4 timers
// against a std::priority_queue doing the same work.
// Goals: at most 2 times std::map at 10^5 keys; the colliding keys at most
// 1.5 times the random ones; fireDue at most 2 times the priority queue.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/KeyedMap.h"
#include "player/net/rtmfp/base/SortedTimerList.h"

namespace {

using namespace coreplayer::rtmfp;

constexpr int kBlocks = 20;
// Two six-byte blocks that share a content hash: every string of such
// blocks shares one too.
constexpr const char* kBlockA = "btKUKp";
constexpr const char* kBlockB = "EtGGXz";

std::vector<std::string> keysOf(int count, bool colliding)
{
    std::mt19937 random(7);
    std::vector<std::string> keys;
    keys.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::string key;
        for (int block = 0; block < kBlocks; ++block) {
            if (colliding) {
                key += (i >> block) & 1 ? kBlockB : kBlockA;
            } else {
                for (int b = 0; b < 6; ++b)
                    key.push_back(char('a' + random() % 26));
            }
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

std::vector<ByteBuffer*> buffersOf(const std::vector<std::string>& keys)
{
    std::vector<ByteBuffer*> buffers;
    for (const std::string& key : keys)
        buffers.push_back(new ByteBuffer(reinterpret_cast<const uint8_t*>(key.data()), uint32_t(key.size())));
    return buffers;
}

void runKeyedMap(benchmark::State& state, bool colliding)
{
    const std::vector<ByteBuffer*> keys = buffersOf(keysOf(int(state.range(0)), colliding));
    for (auto _ : state) {
        auto* comparator = new ByteBufferKeyComparator;
        KeyedMap map(comparator, true);
        comparator->release();
        for (ByteBuffer* key : keys)
            map.put(key, key);
        for (ByteBuffer* key : keys)
            benchmark::DoNotOptimize(map.get(key));
        for (ByteBuffer* key : keys)
            map.remove(key);
    }
    for (ByteBuffer* key : keys)
        key->release();
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * 3);
}

void runStdMap(benchmark::State& state, bool colliding)
{
    const std::vector<std::string> keys = keysOf(int(state.range(0)), colliding);
    for (auto _ : state) {
        std::map<std::string, const std::string*> map;
        for (const std::string& key : keys)
            map[key] = &key;
        for (const std::string& key : keys)
            benchmark::DoNotOptimize(map.find(key));
        for (const std::string& key : keys)
            map.erase(key);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * 3);
}

void BM_KeyedMapRandom(benchmark::State& state) { runKeyedMap(state, false); }
void BM_StdMapRandom(benchmark::State& state) { runStdMap(state, false); }
void BM_KeyedMapColliding(benchmark::State& state) { runKeyedMap(state, true); }
void BM_StdMapColliding(benchmark::State& state) { runStdMap(state, true); }

class BenchTimers : public SortedTimerList {
public:
    uint32_t now() const override { return clock; }
    uint32_t clock = 0;
};

// Counts its firings, as the priority queue's side counts its pops.
class CountingTimer : public Timer {
public:
    void onFire(uint32_t) override { ++fired; }
    static inline uint64_t fired = 0;
};

constexpr int kTimers = 10000;

std::vector<uint32_t> delaysOf()
{
    std::mt19937 random(9);
    std::vector<uint32_t> delays;
    for (int i = 0; i < kTimers; ++i)
        delays.push_back(random() % 60000);
    return delays;
}

void BM_TimersFireDue(benchmark::State& state)
{
    const std::vector<uint32_t> delays = delaysOf();
    std::vector<CountingTimer*> timers;
    for (int i = 0; i < kTimers; ++i)
        timers.push_back(new CountingTimer);
    BenchTimers queue;
    for (auto _ : state) {
        for (int i = 0; i < kTimers; ++i)
            schedule(&queue, timers[size_t(i)], delays[size_t(i)]);
        queue.clock += 60000;
        benchmark::DoNotOptimize(fireDue(&queue));
    }
    for (CountingTimer* timer : timers) {
        timer->cancel();
        timer->release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTimers);
}

void BM_PriorityQueueFireDue(benchmark::State& state)
{
    const std::vector<uint32_t> delays = delaysOf();
    std::vector<int> fired(kTimers);
    uint64_t clock = 0;
    for (auto _ : state) {
        using Entry = std::pair<uint64_t, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        for (int i = 0; i < kTimers; ++i)
            queue.push({clock + delays[size_t(i)], i});
        clock += 60000;
        while (!queue.empty() && queue.top().first <= clock) {
            ++fired[size_t(queue.top().second)];
            queue.pop();
        }
        benchmark::DoNotOptimize(fired.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTimers);
}

} // namespace

int main(int argc, char** argv)
{
    bench::initApplicationHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // One name per size: the ratios pair runs by name.
    const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
        {"BM_KeyedMapRandom", BM_KeyedMapRandom},
        {"BM_StdMapRandom", BM_StdMapRandom},
        {"BM_KeyedMapColliding", BM_KeyedMapColliding},
        {"BM_StdMapColliding", BM_StdMapColliding},
    };
    for (int64_t keys : {1000, 10000, 100000, 1000000}) {
        for (const auto& [name, run] : cases)
            benchmark::RegisterBenchmark((std::string(name) + "_" + std::to_string(keys)).c_str(), run)
                ->Arg(keys)
                ->Unit(benchmark::kMillisecond);
    }
    bench::registerPair("BM_TimersFireDue", BM_TimersFireDue, "BM_PriorityQueueFireDue", BM_PriorityQueueFireDue, 0);
    bench::runWithRatios({{"KeyedMap", "StdMap", "KeyedMap time against std::map (goal <= 2 at 100000)", false, 32,
                           nullptr},
                          {"Colliding", "Random", "colliding keys against random ones (goal <= 1.5)", false, 32,
                           nullptr},
                          {"TimersFireDue", "PriorityQueueFireDue", "fireDue against a priority queue (goal <= 2)",
                           false, 32, nullptr}});
    benchmark::Shutdown();
    return 0;
}
