// Script bitmap data's pixel access on a 2048 x 2048 transparent bitmap.
//
// - getPixel32 and setPixel32, as compiled code calls a native (its method's
//   environment from the receiver's dispatch table, entered through the
//   method's invoker with atom arguments), walking the pixels, against the
//   trivial native getter Event.bubbles entered the same way. Goal: at most
//   3x per call.
// - getPixels and setPixels of the whole bitmap (16 MiB, converted between
//   premultiplied storage and straight big-endian words) against memcpy of
//   as many bytes: bytes per second reported, no goal.
//
// The scene is the event tests' movie set-up.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "vm/abc/Binding.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/exec/DispatchTable.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr int32_t kSide = 2048;
constexpr size_t kBitmapBytes = size_t(kSide) * kSide * 4;

class PixelScene : public bench::ApplicationHeapScene<EventApiFixture> {
public:
    using EventApiFixture::core;
    using EventApiFixture::raised;

    bool start()
    {
        SetUp();
        return !raised([&] {
                    bitmap = construct(classes::zephyl_display_BitmapData,
                                       {razuvez::intAtom(kSide), razuvez::intAtom(kSide), razuvez::trueAtom,
                                        razuvez::VmCore::atomFromUint32(0x80336699)});
                    whole = construct(classes::zephyl_geom_Rectangle,
                                      {razuvez::intAtom(0), razuvez::intAtom(0), razuvez::intAtom(kSide),
                                       razuvez::intAtom(kSide)});
                    event = hold(razuvez::atomObject(newEvent("ping", true)))->toAtom();
                    bytes = call(bitmap, "getPixels", {whole});
                    hold(razuvez::atomObject(bytes));
                }).raised;
    }

    void stop() { TearDown(); }

    // The environment compiled code enters for the public method, or for the
    // getter of the public accessor, of the object's class.
    razuvez::MethodEnv* envOf(razuvez::Atom object, const char* name, bool getter)
    {
        razuvez::VmObject* receiver = razuvez::atomObject(object);
        const razuvez::Multiname multiname(core->publicNamespaceForCurrentApi(), core->internCString(name));
        const razuvez::Binding binding = toplevel->getBinding(receiver->traits(), multiname);
        const uint32_t id = getter ? razuvez::getterIdOf(binding) : razuvez::methodIdOf(binding);
        return receiver->dispatchTable()->methodEnv(id);
    }

    razuvez::Atom bitmap = razuvez::undefinedAtom;
    razuvez::Atom whole = razuvez::undefinedAtom;
    razuvez::Atom event = razuvez::undefinedAtom;
    razuvez::Atom bytes = razuvez::undefinedAtom;

private:
    razuvez::Atom construct(uint32_t classId, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        razuvez::Atom argv[5] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return hold(razuvez::atomObject(classObject->construct(int32_t(arguments.size()), argv)))->toAtom();
    }
};

PixelScene* g_scene = nullptr;

using Case = std::function<void(benchmark::State&)>;

razuvez::Atom enter(razuvez::MethodEnv* env, int32_t argc, razuvez::Atom* argv)
{
    return env->method()->invoker()(env, argc, argv);
}

// Each call gets the next pixel of a row-by-row walk; setPixel32 writes a
// colour that changes with it.
Case pixelCalls(const char* name, bool write)
{
    return [name, write](benchmark::State& state) {
        razuvez::MethodEnv* env = g_scene->envOf(g_scene->bitmap, name, false);
        int32_t x = 0, y = 0;
        for (auto _ : state) {
            razuvez::Atom argv[4] = {g_scene->bitmap, razuvez::intAtom(x), razuvez::intAtom(y),
                                     razuvez::VmCore::atomFromUint32(0x80000000u | uint32_t(x * 31 + y))};
            benchmark::DoNotOptimize(enter(env, write ? 3 : 2, argv));
            if (++x == kSide) {
                x = 0;
                y = y + 1 == kSide ? 0 : y + 1;
            }
        }
    };
}

void bubbles(benchmark::State& state)
{
    razuvez::MethodEnv* env = g_scene->envOf(g_scene->event, "bubbles", true);
    for (auto _ : state) {
        razuvez::Atom argv[1] = {g_scene->event};
        benchmark::DoNotOptimize(enter(env, 0, argv));
    }
}

Case wholeTransfer(const char* name)
{
    return [name](benchmark::State& state) {
        razuvez::MethodEnv* env = g_scene->envOf(g_scene->bitmap, name, false);
        uint64_t runs = 0;
        for (auto _ : state) {
            razuvez::Atom argv[3] = {g_scene->bitmap, g_scene->whole, g_scene->bytes};
            auto* array = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(g_scene->bytes));
            array->byteArray().setPosition(0);
            benchmark::DoNotOptimize(enter(env, std::strcmp(name, "getPixels") == 0 ? 1 : 2, argv));
            if (++runs % 16 == 0) {
                state.PauseTiming();
                g_scene->collectIfLarge();
                state.ResumeTiming();
            }
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBitmapBytes));
    };
}

void copyBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(kBitmapBytes, 0x5a), to(kBitmapBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBitmapBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBitmapBytes));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "bitmap pixel", [] {
        bench::registerPair("pixel/getPixel32", pixelCalls("getPixel32", false), "pixel/bubbles", Case(&bubbles), 0);
        benchmark::RegisterBenchmark("pixel/setPixel32", pixelCalls("setPixel32", true))
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true);
        bench::registerPair("whole2048/getPixels", wholeTransfer("getPixels"), "whole2048/memcpy", Case(&copyBytes), 0);
        benchmark::RegisterBenchmark("whole2048/setPixels", wholeTransfer("setPixels"))
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true);
        bench::runWithRatios(std::vector<bench::RatioFormat>{
            {"getPixel32", "bubbles", "getPixel32 over the Event.bubbles getter entered the same way (goal: at most 3.0)",
             false, 32, nullptr},
            {"setPixel32", "bubbles", "setPixel32 over the Event.bubbles getter entered the same way (goal: at most 3.0)",
             false, 32, nullptr},
            {"getPixels", "memcpy", "getPixels of 16 MiB over memcpy of as many bytes (reported)", false, 32, nullptr},
            {"setPixels", "memcpy", "setPixels of 16 MiB over memcpy of as many bytes (reported)", false, 32, nullptr}});
    });
}
