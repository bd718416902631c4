// The display object's geometry from compiled code, against the most
// trivial native getter called the same way in the same program:
//
// - x, y, rotation and alpha read 1,000 times by a compiled method through
//   the VM's property access, against Event.bubbles read the same way by
//   the same method. Goal: at most 2x, and no allocation (collector bytes
//   left and heap allocations per read, both goals 0).
// - The same four written (reported, with their allocations).
// - 10,000 sprites of a movie's timeline moved (x and y written) by one
//   compiled method: the script side of a frame that moves them all
//   (reported).
//
// The compiled method is `on` of the event tests' class Listeners, bound
// here to a loop whose plan the case sets before it calls the method.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "HeapAllocationCount.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr int32_t kSprites = 10000;
constexpr int32_t kAccessesPerCall = 1000;

using Case = std::function<void(benchmark::State&)>;

// What the compiled method does on its next call.
struct Plan {
    enum class Kind { Read, Write, MoveAll };
    Kind kind = Kind::Read;
    const char* property = "x";
    // The object read or written; undefined: the event the method is given.
    razuvez::Atom target = razuvez::undefinedAtom;
    razuvez::Atom values[2] = {razuvez::undefinedAtom, razuvez::undefinedAtom};
};

Plan g_plan;
std::vector<razuvez::Atom> g_sprites;
uint64_t g_accesses = 0;

razuvez::Atom accessLoop(razuvez::VmObject*, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom target = g_plan.target == razuvez::undefinedAtom ? event->toAtom() : g_plan.target;
    switch (g_plan.kind) {
    case Plan::Kind::Read: {
        const razuvez::Multiname name = frame.publicName(g_plan.property);
        for (int32_t i = 0; i < kAccessesPerCall; ++i)
            benchmark::DoNotOptimize(frame.getProperty(name, target));
        g_accesses += kAccessesPerCall;
        break;
    }
    case Plan::Kind::Write: {
        const razuvez::Multiname name = frame.publicName(g_plan.property);
        for (int32_t i = 0; i < kAccessesPerCall; ++i)
            frame.setProperty(name, target, g_plan.values[i & 1]);
        g_accesses += kAccessesPerCall;
        break;
    }
    case Plan::Kind::MoveAll: {
        const razuvez::Multiname x = frame.publicName("x");
        const razuvez::Multiname y = frame.publicName("y");
        for (razuvez::Atom sprite : g_sprites) {
            frame.setProperty(x, sprite, g_plan.values[0]);
            frame.setProperty(y, sprite, g_plan.values[1]);
        }
        g_accesses += 2 * g_sprites.size();
        break;
    }
    }
    return razuvez::undefinedAtom;
}

class PropertyScene : public bench::ListenersMovieScene {
public:
    using ApiCallFixture::core;
    using ApiCallFixture::gc;
    using ApiCallFixture::player;
    using ApiCallFixture::raised;

    PropertyScene() : ListenersMovieScene(&accessLoop) {}

    bool start()
    {
        startScript();
        loadSprites();
        return showSprites() && makeMethod("tick", true);
    }

    void stop()
    {
        g_sprites.clear();
        stopScript();
    }

    // The compiled method run once with the plan; the event it is given is
    // the yardstick's receiver.
    void run() { runMethod(); }

    // A number atom kept for the whole run.
    razuvez::Atom number(double value)
    {
        const razuvez::Atom atom = core->atomFromDouble(value);
        ApiCallFixture::hold(reinterpret_cast<char*>(atom));
        return atom;
    }

private:
    // The root places 10,000 empty sprites of one id.
    void loadSprites()
    {
        std::string tags = "sprite 3\n  frame\nend\nabc data " + swfbuild::hexOperand(block.stub()) + "\nframe\n";
        for (int32_t depth = 1; depth <= kSprites; ++depth)
            tags += "place 3 depth " + std::to_string(depth) + "\n";
        tags += "frame\n";
        loadMovie("sprites.swfd", tags);
    }

    bool showSprites()
    {
        if (!showFirstFrame())
            return false;
        SObject* root = movie->displayNode();
        for (SObject* child = root ? root->firstChild() : nullptr; child; child = child->nextSibling()) {
            if (auto* object = static_cast<razuvez::VmObject*>(child->getScriptObject()))
                g_sprites.push_back(object->toAtom());
        }
        return int32_t(g_sprites.size()) == kSprites && razuvez::isObjectAtom(listenersClassAtom);
    }

};

PropertyScene* g_scene = nullptr;

// Collector bytes kept and heap allocations per access, over a batch of
// calls run after a whole collection, outside the timing.
bool measureAllocations(benchmark::State& state)
{
    constexpr int32_t kBatch = 20;
    g_scene->settle();
    TVgc::GC* gc = g_scene->gc;
    const uint32_t sweeps = gc->sweepCount();
    const uint64_t bytes = gc->allocatorBytesInUse();
    const uint64_t allocations = bench::heapAllocations();
    const uint64_t accesses = g_accesses;
    for (int32_t i = 0; i < kBatch; ++i)
        g_scene->run();
    const double count = double(g_accesses - accesses);
    state.counters["gcBytesKept"] = double(gc->allocatorBytesInUse() - bytes) / count;
    state.counters["mallocs"] = double(bench::heapAllocations() - allocations) / count;
    if (gc->sweepCount() == sweeps)
        return true;
    state.SkipWithError("the collector swept during the measure of allocations");
    return false;
}

// Each iteration is one call of the compiled method; the time per access is
// the counter "perAccess" (nanoseconds).
Case accessCase(Plan plan)
{
    return [plan](benchmark::State& state) {
        g_plan = plan;
        if (!measureAllocations(state))
            return;
        const uint64_t before = g_accesses;
        uint64_t calls = 0;
        for (auto _ : state) {
            g_scene->run();
            if (++calls % 64 == 0) {
                state.PauseTiming();
                g_scene->collectIfLarge();
                state.ResumeTiming();
            }
        }
        state.counters["perAccess"] = benchmark::Counter(double(g_accesses - before),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    };
}

void registerReads()
{
    const Plan bubbles{Plan::Kind::Read, "bubbles", razuvez::undefinedAtom, {}};
    for (const char* property : {"x", "y", "rotation", "alpha"}) {
        const Plan read{Plan::Kind::Read, property, g_sprites.front(), {}};
        bench::registerPair(std::string("read_") + property + "/property", accessCase(read),
                            std::string("read_") + property + "/bubbles", accessCase(bubbles), 0);
    }
}

void registerWrites()
{
    const std::pair<const char*, std::pair<double, double>> writes[] = {
        {"x", {10.05, 20.5}}, {"y", {10.05, 20.5}}, {"rotation", {30, 45}}, {"alpha", {0.5, 0.75}}};
    for (const auto& [property, values] : writes) {
        const Plan write{Plan::Kind::Write, property, g_sprites.front(),
                         {g_scene->number(values.first), g_scene->number(values.second)}};
        benchmark::RegisterBenchmark((std::string("write_") + property).c_str(), accessCase(write))
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true);
    }
}

void registerMoveAll()
{
    const Plan move{Plan::Kind::MoveAll, "x", razuvez::undefinedAtom, {g_scene->number(12.5), g_scene->number(7.25)}};
    benchmark::RegisterBenchmark("move10000Sprites_xy", [move](benchmark::State& state) {
        g_plan = move;
        for (auto _ : state) {
            g_scene->run();
            state.PauseTiming();
            g_scene->collectIfLarge();
            state.ResumeTiming();
        }
    })->Repetitions(3)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "10,000-sprite", [] {
        registerReads();
        registerWrites();
        registerMoveAll();
        bench::runWithRatios({"/property", "/bubbles",
                              "Geometry reads over Event.bubbles read the same way (goal: at most 2.0)", false, 32,
                              nullptr});
    });
}
