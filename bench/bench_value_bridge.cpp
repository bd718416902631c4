// A graph of 10,000 script objects with shared parts and cycles (a binary
// tree whose nodes also name their parent and their ring's first), converted
// deeply to the older engine's objects and back through the value bridge,
// against an AMF3 writeObject and readObject of the same graph through a
// ByteArray. Reported, no goal. The older engine is the tests' in-memory
// model of it, so the figure is the bridge's own work. The tree keeps the
// nesting shallow: AMF3 refuses deep nesting (2006) and the bridge ends it
// with a StackOverflowError.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/loading/VmBridge.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/loading/CoreObjectModelDouble.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/gc/PointerTable.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr int32_t kNodes = 10000;
constexpr int32_t kRing = 1000;
// Each run keeps its older-engine objects in the model until the program ends.
constexpr int64_t kIterations = 40;

class BridgeScene : public bench::ApplicationHeapScene<EventApiFixture> {
public:
    using EventApiFixture::raised;

    bool start()
    {
        SetUp();
        model.emplace();
        model->holdScriptObject = [this](razuvez::VmObject* object) { hold(object); };
        bool made = false;
        const bool raisedOnStart = raised([&] {
            graph = makeGraph();
            razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
            razuvez::Atom argv[1] = {bytesClass->toAtom()};
            bytes = hold(razuvez::atomObject(bytesClass->construct(0, argv)))->toAtom();
            made = true;
        }).raised;
        return made && !raisedOnStart;
    }

    void stop()
    {
        model.reset();
        TearDown();
    }

    // There and back; whether the copy came back as an object.
    bool bridgeBothWays()
    {
        TVgc::PointerTable visited(64);
        const ScriptAtom converted = VmBridge::toCoreValue(toplevel, graph, &visited);
        return razuvez::isObjectAtom(VmBridge::toScriptValue(toplevel, converted));
    }

    bool amf3BothWays()
    {
        call(bytes, "clear", {});
        call(bytes, "writeObject", {graph});
        set(bytes, "position", razuvez::intAtom(0));
        return razuvez::isObjectAtom(call(bytes, "readObject", {}));
    }

private:
    razuvez::Atom newObject()
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        return razuvez::atomObject(objectClass->construct(0, argv))->toAtom();
    }

    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    razuvez::Atom makeGraph()
    {
        std::vector<razuvez::Atom> nodes;
        nodes.reserve(kNodes);
        for (int32_t i = 0; i < kNodes; ++i) {
            nodes.push_back(hold(razuvez::atomObject(newObject()))->toAtom());
            set(nodes.back(), "id", razuvez::intAtom(i));
            set(nodes.back(), "label", core->internCString(i % 2 ? "odd" : "even")->toAtom());
        }
        for (int32_t i = 0; i < kNodes; ++i) {
            for (auto [name, child] : {std::pair{"left", 2 * i + 1}, std::pair{"right", 2 * i + 2}}) {
                if (child < kNodes)
                    set(nodes[size_t(i)], name, nodes[size_t(child)]);
            }
            set(nodes[size_t(i)], "up", nodes[size_t(i > 0 ? (i - 1) / 2 : 0)]);
            set(nodes[size_t(i)], "ring", nodes[size_t(i / kRing * kRing)]);
        }
        return nodes.front();
    }

    std::optional<MemoryCoreObjectModel> model;
    razuvez::Atom graph = razuvez::undefinedAtom;
    razuvez::Atom bytes = razuvez::undefinedAtom;
};

BridgeScene* g_scene = nullptr;

void BM_BridgeGraph(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_scene->bridgeBothWays()) {
            state.SkipWithError("the graph did not come back");
            return;
        }
        state.PauseTiming();
        g_scene->collectIfLarge();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}

void BM_YardstickAmf3Graph(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_scene->amf3BothWays()) {
            state.SkipWithError("the graph did not come back");
            return;
        }
        state.PauseTiming();
        g_scene->collectIfLarge();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "value bridge", [] {
        for (auto [name, run] : {std::pair{"BM_BridgeGraph", &BM_BridgeGraph},
                                 std::pair{"BM_YardstickAmf3Graph", &BM_YardstickAmf3Graph}})
            benchmark::RegisterBenchmark(name, run)->Iterations(kIterations)->Repetitions(3)->DisplayAggregatesOnly(true);
        bench::runWithRatios({"Bridge", "YardstickAmf3", "time against an AMF3 write and read (reported, no goal)",
                              false, 24, nullptr});
    });
}
