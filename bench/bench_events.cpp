// The event system's two costs, each against the same listeners called
// without it, in one program so that both sides run the same compiled code:
//
// - One bubbling event raised at the leaf of a 10-deep display-object flow
//   (the main timeline and nine nested sprites) with 1, 5 and 50 compiled
//   listeners per node, against one Event made and the same listeners called
//   in a loop through the VM's function call. Goal at 50 per node: at most 3x.
// - The frame's enterFrame broadcast to 10,000 sprites, one listener each,
//   against 10,000 Events made and each listener called. Goal: at most 1.5x.
//
// Also: a raise nobody hears on the 10-deep flow (its time, and what it
// allocates: collector bytes it leaves and heap allocations per raise, both
// goals 0), and the construction of a MouseEvent and a TouchEvent (time,
// collector bytes left per event, the event object's own size).
//
// The scene is the event tests' movie set-up; the listeners are the method
// `on` of the tests' class Listeners, compiled here to a function that only
// counts its calls.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "HeapAllocationCount.h"
#include "api/events/EventRaising.h"
#include "player/core/player/PlayerBroadcasts.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr int32_t kFlowDepth = 10;
constexpr int32_t kFrameObjects = 10000;

using Case = std::function<void(benchmark::State&)>;

uint64_t g_listenerCalls = 0;

// The instance name of the chain's node at a depth below the root.
std::string nodeName(int32_t depth)
{
    std::string name = "n";
    name += std::to_string(depth);
    return name;
}

razuvez::Atom countingListener(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    ++g_listenerCalls;
    return razuvez::undefinedAtom;
}

class EventScene : public bench::ListenersMovieScene {
public:
    using ApiCallFixture::core;
    using ApiCallFixture::gc;
    using ApiCallFixture::player;
    using ApiCallFixture::raised;

    EventScene() : ListenersMovieScene(&countingListener) {}

    bool start()
    {
        startScript();
        loadChain();
        return showChain();
    }

    void stop() { stopScript(); }

    // Listeners of their own instances: a bound method each.
    std::vector<razuvez::VmObject*> makeListeners(int32_t count)
    {
        razuvez::VmObject* listenersClass = razuvez::atomObject(listenersClassAtom);
        std::vector<razuvez::VmObject*> made;
        for (int32_t i = 0; i < count; ++i) {
            razuvez::Atom argv[1] = {listenersClassAtom};
            razuvez::Atom instance = listenersClass->construct(0, argv);
            hold(razuvez::atomObject(instance));
            made.push_back(hold(razuvez::atomObject(get(instance, "on"))));
        }
        return made;
    }

    // `perNode` listeners of a type of their own on each node of the flow,
    // registered for the bubbling and target phases.
    std::vector<razuvez::VmObject*> listenOnFlow(razuvez::String* type, int32_t perNode)
    {
        std::vector<razuvez::VmObject*> all;
        for (SObject* node : chain) {
            for (razuvez::VmObject* listener : makeListeners(perNode)) {
                addListener(atomOf(node), type, listener);
                all.push_back(listener);
            }
        }
        return all;
    }

    void addListener(razuvez::Atom target, razuvez::String* type, razuvez::VmObject* listener)
    {
        razuvez::Atom argv[3] = {target, type->toAtom(), listener->toAtom()};
        razuvez::atomObject(get(target, "addEventListener"))->call(2, argv);
    }

    razuvez::Atom newEvent(uint32_t classId, razuvez::String* type, bool bubbles)
    {
        razuvez::VmObject* eventClass = toplevel->apiClass(classId);
        razuvez::Atom argv[3] = {eventClass->toAtom(), type->toAtom(), razuvez::booleanAtom(bubbles)};
        return eventClass->construct(2, argv);
    }

    EventDispatcherObject* leaf() const { return EventDispatcherObject::fromObject(objectOf(chain.back())); }

    razuvez::VmObject* objectOf(const SObject* node) const
    {
        return static_cast<razuvez::VmObject*>(node->getScriptObject());
    }
    razuvez::Atom atomOf(const SObject* node) const { return objectOf(node)->toAtom(); }

    std::vector<SObject*> chain; // the root first, the leaf last
    std::vector<SObject*> frameObjects;

private:
    // Sprite 3 is the leaf; sprite k places sprite k - 1; the root places the
    // outermost, then the frame objects, empty sprites of their own id, beside it.
    void loadChain()
    {
        std::string tags = "sprite 3\n  frame\nend\n";
        const int32_t outermost = 2 + kFlowDepth - 1;
        for (int32_t id = 4; id <= outermost; ++id)
            tags += "sprite " + std::to_string(id) + "\n  place " + std::to_string(id - 1) + " depth 1 name \""
                    + nodeName(outermost + 2 - id) + "\"\n  frame\nend\n";
        const std::string frameObject = std::to_string(outermost + 1);
        tags += "sprite " + frameObject + "\n  frame\nend\n";
        tags += "abc data " + swfbuild::hexOperand(block.stub()) + "\nframe\nplace " + std::to_string(outermost)
                + " depth 1 name \"" + nodeName(1) + "\"\n";
        for (int32_t depth = 2; depth <= kFrameObjects + 1; ++depth)
            tags += "place " + frameObject + " depth " + std::to_string(depth) + "\n";
        tags += "frame\n";
        loadMovie("chain.swfd", tags);
    }

    bool showChain()
    {
        if (!showFirstFrame())
            return false;
        SObject* node = movie->displayNode();
        for (SObject* child = node ? node->firstChild() : nullptr; child; child = child->nextSibling()) {
            std::string name;
            if (child->getScriptObject() && !(child->instanceName(name) && name == nodeName(1)))
                frameObjects.push_back(child);
        }
        for (int32_t depth = 1; node; ++depth) {
            if (!node->getScriptObject())
                return false;
            chain.push_back(node);
            node = depth < kFlowDepth ? childNamed(node, nodeName(depth)) : nullptr;
        }
        return int32_t(chain.size()) == kFlowDepth && int32_t(frameObjects.size()) == kFrameObjects
               && razuvez::isObjectAtom(listenersClassAtom);
    }
};

EventScene* g_scene = nullptr;

void callEach(const std::vector<razuvez::VmObject*>& listeners, razuvez::Atom event)
{
    for (razuvez::VmObject* listener : listeners) {
        razuvez::Atom argv[2] = {razuvez::nullObjectAtom, event};
        listener->call(1, argv);
    }
}

// Every `period` calls, the garbage past the bound is collected with the
// timing paused; the state's iteration count is not kept during its loop.
class PausedCollection {
public:
    explicit PausedCollection(uint32_t period) : m_period(period) {}

    void tick(benchmark::State& state)
    {
        if (++m_calls % m_period != 0)
            return;
        state.PauseTiming();
        g_scene->collectIfLarge();
        state.ResumeTiming();
    }

private:
    const uint32_t m_period;
    uint32_t m_calls = 0;
};

// Listener calls per iteration, checked: a case that called fewer measured something else.
void checkCalls(benchmark::State& state, uint64_t callsBefore, size_t perIteration)
{
    if (g_listenerCalls - callsBefore != state.iterations() * perIteration)
        state.SkipWithError("the listeners were not all called");
}

void registerFlowCases(int32_t perNode)
{
    razuvez::String* type = g_scene->core->internCString(("flow" + std::to_string(perNode)).c_str());
    const std::vector<razuvez::VmObject*> listeners = g_scene->listenOnFlow(type, perNode);
    const std::string name = "flow10_" + std::to_string(perNode) + "PerNode";
    bench::registerPair(
        name + "/dispatch",
        Case([type, count = listeners.size()](benchmark::State& state) {
            const uint64_t calls = g_listenerCalls;
            PausedCollection collection(256);
            for (auto _ : state) {
                EventRaising::dispatchSimpleEvent(g_scene->leaf(), type, true, false);
                collection.tick(state);
            }
            checkCalls(state, calls, count);
        }),
        name + "/calls",
        Case([type, listeners](benchmark::State& state) {
            const uint64_t calls = g_listenerCalls;
            PausedCollection collection(256);
            for (auto _ : state) {
                callEach(listeners, g_scene->newEvent(classes::zephyl_events_Event, type, true));
                collection.tick(state);
            }
            checkCalls(state, calls, listeners.size());
        }),
        0);
}

void registerEnterFrameCases()
{
    razuvez::String* type = g_scene->core->internCString("enterFrame");
    const std::vector<razuvez::VmObject*> listeners = g_scene->makeListeners(kFrameObjects);
    for (size_t i = 0; i < listeners.size(); ++i)
        g_scene->addListener(g_scene->atomOf(g_scene->frameObjects[i]), type, listeners[i]);
    const size_t registered = size_t(g_scene->player->broadcasts().registry(BroadcastType::EnterFrame).count());
    bench::registerPair(
        "enterFrame10000/broadcast",
        Case([registered](benchmark::State& state) {
            if (registered != size_t(kFrameObjects)) {
                state.SkipWithError("the sprites did not join the enterFrame list");
                return;
            }
            const uint64_t calls = g_listenerCalls;
            PausedCollection collection(1);
            for (auto _ : state) {
                g_scene->player->broadcasts().broadcastEnterFrame();
                collection.tick(state);
            }
            checkCalls(state, calls, kFrameObjects);
        }),
        "enterFrame10000/calls",
        Case([type, listeners](benchmark::State& state) {
            const uint64_t calls = g_listenerCalls;
            PausedCollection collection(1);
            for (auto _ : state) {
                for (razuvez::VmObject* listener : listeners) {
                    razuvez::Atom argv[2] = {razuvez::nullObjectAtom,
                                             g_scene->newEvent(classes::zephyl_events_Event, type, false)};
                    listener->call(1, argv);
                }
                collection.tick(state);
            }
            checkCalls(state, calls, kFrameObjects);
        }),
        0);
}

// Collector bytes kept and heap allocations per call of body, over a batch
// run after a whole collection, outside the timing. Reference counting frees
// a dropped object at once, so the bytes are what a call leaves allocated;
// no sweep may fall inside the batch.
template <typename Body>
bool measureAllocations(benchmark::State& state, Body body)
{
    constexpr int32_t kBatch = 1000;
    g_scene->settle();
    TVgc::GC* gc = g_scene->gc;
    const uint32_t sweeps = gc->sweepCount();
    const uint64_t bytes = gc->allocatorBytesInUse();
    const uint64_t allocations = bench::heapAllocations();
    for (int32_t i = 0; i < kBatch; ++i)
        body();
    const double kept = double(gc->allocatorBytesInUse() - bytes) / kBatch;
    const double made = double(bench::heapAllocations() - allocations) / kBatch;
    state.counters["gcBytesKept"] = kept;
    state.counters["mallocs"] = made;
    if (gc->sweepCount() == sweeps)
        return true;
    state.SkipWithError("the collector swept during the measure of allocations");
    return false;
}

void registerUnheardRaise()
{
    razuvez::String* type = g_scene->core->internCString("unheard");
    benchmark::RegisterBenchmark("unheardRaise_flow10", [type](benchmark::State& state) {
        const auto raise = [type] { return EventRaising::dispatchSimpleEvent(g_scene->leaf(), type, true, false); };
        if (!measureAllocations(state, raise))
            return;
        PausedCollection collection(4096);
        for (auto _ : state) {
            benchmark::DoNotOptimize(raise());
            collection.tick(state);
        }
    })->Repetitions(3)->DisplayAggregatesOnly(true);
}

void registerConstruction(const char* name, uint32_t classId, const char* typeName)
{
    razuvez::String* type = g_scene->core->internCString(typeName);
    benchmark::RegisterBenchmark(name, [classId, type](benchmark::State& state) {
        const auto make = [classId, type] { return g_scene->newEvent(classId, type, true); };
        if (!measureAllocations(state, make))
            return;
        razuvez::Atom event = razuvez::undefinedAtom;
        PausedCollection collection(4096);
        for (auto _ : state) {
            benchmark::DoNotOptimize(event = make());
            collection.tick(state);
        }
        state.counters["objectBytes"] = double(TVgc::GC::sizeOf(razuvez::atomObject(event)));
    })->Repetitions(3)->DisplayAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "10-deep", [] {
        for (int32_t perNode : {1, 5, 50})
            registerFlowCases(perNode);
        registerEnterFrameCases();
        registerUnheardRaise();
        registerConstruction("construct_MouseEvent", classes::zephyl_events_MouseEvent, "click");
        registerConstruction("construct_TouchEvent", classes::zephyl_events_TouchEvent, "touchTap");
        bench::runWithRatios({{"/dispatch", "/calls",
                               "Event flow over the same listeners called in a loop (goal: at most 3.0 at 50 per node)",
                               false, 32, nullptr},
                              {"/broadcast", "/calls",
                               "enterFrame broadcast over Events made and listeners called (goal: at most 1.5)", false,
                               32, nullptr}});
    });
}
