// ExtensionContext.call of an extension's echo function with two arguments
// against Math.max of two arguments, a native script method that answers
// one of them, both entered as compiled code enters a method (its
// environment from the receiver's dispatch table, through the method's
// invoker with atom arguments). call's compiled half gathers the arguments
// into an Array and its native enters the extension's call scope, hands the
// arguments over as handles and checks the result. Goal: at most 4x per
// call. Collector bytes kept and heap allocations per call are reported.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "HeapAllocationCount.h"
#include "api/ApiIndices.h"
#include "api/external/NativeExtension.h"
#include "api/external/ZREInterface.h"
#include "vm/abc/Binding.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/exec/DispatchTable.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

ZREObject echo(ZREContext, void*, uint32_t argc, ZREObject argv[]) { return argc ? argv[0] : nullptr; }

const ZREFunctionEntry kFunctions[] = {{reinterpret_cast<const uint8_t*>("echo"), nullptr, &echo}};

void initializeContext(void*, const uint8_t*, ZREContext, uint32_t* count, const ZREFunctionEntry** functions)
{
    *count = 1;
    *functions = kFunctions;
}

void initializeEcho(void** data, ZREContextInitializer* contextInitializer, ZREContextFinalizer* contextFinalizer)
{
    *data = nullptr;
    *contextInitializer = &initializeContext;
    *contextFinalizer = nullptr;
}

class EchoExtension final : public NativeExtension {
public:
    EchoExtension() : NativeExtension({"bench.echo", "/extensions/bench.echo", false, "", "initialize", ""}) {}

protected:
    ZREInitializer resolveInitializer() override { return &initializeEcho; }
    ZREFinalizer resolveFinalizer() override { return nullptr; }
};

class CallScene : public bench::ApplicationHeapScene<ApiCallFixture> {
public:
    using ApiCallFixture::gc;
    using ApiCallFixture::raised;

    bool start()
    {
        SetUp();
        NativeExtensionRegistry::add(*player->globals(), new EchoExtension());
        return !raised([&] {
                    const razuvez::Atom contextClass =
                        toplevel->apiClass(classes::zephyl_external_ExtensionContext)->toAtom();
                    context = call(contextClass, "createExtensionContext",
                                   {core->internCString("bench.echo")->toAtom(), core->internCString("")->toAtom()});
                    hold(razuvez::atomObject(context));
                    math = toplevel->builtinClass(razuvez::builtin::classes::Math)->toAtom();
                    // Held: the collections between runs would take an unused name.
                    echoName = hold(core->internCString("echo"))->toAtom();
                }).raised
               && razuvez::isObjectAtom(context);
    }

    void stop() { TearDown(); }

    // The environment compiled code enters for the object's public method.
    razuvez::MethodEnv* envOf(razuvez::Atom object, const char* name)
    {
        razuvez::VmObject* receiver = razuvez::atomObject(object);
        const razuvez::Multiname multiname(core->publicNamespaceForCurrentApi(), core->internCString(name));
        const razuvez::Binding binding = toplevel->getBinding(receiver->traits(), multiname);
        return receiver->dispatchTable()->methodEnv(razuvez::methodIdOf(binding));
    }

    razuvez::Atom context = razuvez::undefinedAtom;
    razuvez::Atom math = razuvez::undefinedAtom;
    razuvez::Atom echoName = razuvez::undefinedAtom;
};

CallScene* g_scene = nullptr;

using Case = std::function<void(benchmark::State&)>;

razuvez::Atom enter(razuvez::MethodEnv* env, int32_t argc, razuvez::Atom* argv)
{
    return env->method()->invoker()(env, argc, argv);
}

// Collector bytes kept and heap allocations per call, over a batch run
// after a whole collection, outside the timing; no sweep may fall inside.
template <typename Body>
bool measureAllocations(benchmark::State& state, Body body)
{
    constexpr int32_t kBatch = 100;
    g_scene->settle();
    TVgc::GC* gc = g_scene->gc;
    const uint32_t sweeps = gc->sweepCount();
    const uint64_t bytes = gc->allocatorBytesInUse();
    const uint64_t allocations = bench::heapAllocations();
    for (int32_t i = 0; i < kBatch; ++i)
        body();
    state.counters["gcBytesKept"] = double(gc->allocatorBytesInUse() - bytes) / kBatch;
    state.counters["mallocs"] = double(bench::heapAllocations() - allocations) / kBatch;
    if (gc->sweepCount() == sweeps)
        return true;
    state.SkipWithError("the collector swept during the measure of allocations");
    return false;
}

// Calls body per iteration, collecting the garbage outside the timing.
template <typename Body>
void run(benchmark::State& state, Body body)
{
    if (!measureAllocations(state, body))
        return;
    uint64_t calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(body());
        if (++calls % 4096 == 0) {
            state.PauseTiming();
            g_scene->collectIfLarge();
            state.ResumeTiming();
        }
    }
}

void extensionEcho(benchmark::State& state)
{
    razuvez::MethodEnv* env = g_scene->envOf(g_scene->context, "call");
    run(state, [env] {
        razuvez::Atom argv[4] = {g_scene->context, g_scene->echoName, razuvez::intAtom(3), razuvez::intAtom(7)};
        return enter(env, 3, argv);
    });
}

void mathMax(benchmark::State& state)
{
    razuvez::MethodEnv* env = g_scene->envOf(g_scene->math, "max");
    run(state, [env] {
        razuvez::Atom argv[3] = {g_scene->math, razuvez::intAtom(3), razuvez::intAtom(7)};
        return enter(env, 2, argv);
    });
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "extension call", [] {
        bench::registerPair("twoArguments/extensionEcho", Case(&extensionEcho), "twoArguments/mathMax",
                            Case(&mathMax), 0);
        bench::runWithRatios(bench::RatioFormat{
            "extensionEcho", "mathMax",
            "ExtensionContext.call of an echo over Math.max, both of two arguments (goal: at most 4.0)", false, 32,
            nullptr});
    });
}
