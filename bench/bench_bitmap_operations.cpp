// BitmapData's operations between two 2048 x 2048 bitmaps, called the way
// compiled code calls a native (the method's environment from the
// receiver's dispatch table, entered with atom arguments), each against an
// anchor doing the same pixel work in one binary:
//
// - copyPixels of an opaque bitmap against pixman_image_composite32 with
//   PIXMAN_OP_SRC;
// - merge at half of every channel against pixman_image_composite32
//   blending the source over the destination through a solid half mask;
// - threshold ("==" under a mask, copying the source) and paletteMap (four
//   tables) against plain C++ loops over the same words.
//
// Goal: each at least 0.8 of its anchor's speed. The scene is the event
// tests' movie set-up.

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "vm/abc/Binding.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/exec/DispatchTable.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

// Times four native pixel methods on one shared pair of bitmaps against pixman or hand-written
// loops working on the same memory. OperationScene builds the bitmaps and the argument objects
// once in start(), and the cases reach them through the global pointer. scriptCall enters a method
// through its environment, pixmanComposite wraps the bitmaps as pixman images, and plainLoop walks
// their rows. The destination is not refilled between cases, so each starts from the pixels that
// the one before left. Registration and running both happen inside the scene's callback, while
// these objects exist.
constexpr int32_t kSide = 2048;
// 2048 * 2048 gives 4194304 pixels, the number of items that one pass over the bitmap counts for.
constexpr size_t kPixels = size_t(kSide) * kSide;

class OperationScene : public bench::ApplicationHeapScene<EventApiFixture> {
public:
    using EventApiFixture::core;
    using EventApiFixture::raised;

    // Returns true when nothing was raised while building the objects. The source's fill colour is
    // soon overwritten by noise, while the destination keeps its own until the first case writes
    // to it.
    bool start()
    {
        SetUp();
        return !raised([&] {
                    source = bitmap(false, 0xff336699);
                    destination = bitmap(false, 0xff996633);
                    whole = construct(classes::zephyl_geom_Rectangle,
                                      {razuvez::intAtom(0), razuvez::intAtom(0), razuvez::intAtom(kSide),
                                       razuvez::intAtom(kSide)});
                    origin = construct(classes::zephyl_geom_Point, {razuvez::intAtom(0), razuvez::intAtom(0)});
                    // The comparison is passed to threshold as a string atom, made once here so
                    // that the timed calls don't build it.
                    operation = core->internCString("==")->toAtom();
                    // One table of 256 entries serves all four channels. Entry i holds i << 8, so
                    // 0x80 maps to 0x8000, and plainLoop must fill its own tables by the same
                    // formula.
                    razuvez::ArrayObject* table = razuvez::ArrayClass::of(toplevel)->newArray(0);
                    for (uint32_t i = 0; i < 256; ++i)
                        table->setByIndex(i, razuvez::VmCore::atomFromUint32(i << 8));
                    palette = hold(table)->toAtom();
                    fillNoise(source);
                }).raised;
    }

    void stop() { TearDown(); }

    // Looks the method up by public name and returns the environment that the receiver's dispatch
    // table holds for it. It runs before the timed loop, so the cost of the lookup isn't measured.
    razuvez::MethodEnv* envOf(razuvez::Atom object, const char* name)
    {
        razuvez::VmObject* receiver = razuvez::atomObject(object);
        const razuvez::Multiname multiname(core->publicNamespaceForCurrentApi(), core->internCString(name));
        const razuvez::Binding binding = toplevel->getBinding(receiver->traits(), multiname);
        return receiver->dispatchTable()->methodEnv(razuvez::methodIdOf(binding));
    }

    static BitmapDataCore& coreOf(razuvez::Atom bitmap)
    {
        // Nothing checks the object's type here, so only atoms of BitmapData objects may be
        // passed.
        return *static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core();
    }

    razuvez::Atom source = razuvez::undefinedAtom;
    razuvez::Atom destination = razuvez::undefinedAtom;
    razuvez::Atom whole = razuvez::undefinedAtom;
    razuvez::Atom origin = razuvez::undefinedAtom;
    razuvez::Atom operation = razuvez::undefinedAtom;
    razuvez::Atom palette = razuvez::undefinedAtom;

private:
    razuvez::Atom bitmap(bool transparent, uint32_t fill)
    {
        return construct(classes::zephyl_display_BitmapData,
                         {razuvez::intAtom(kSide), razuvez::intAtom(kSide), razuvez::booleanAtom(transparent),
                          razuvez::VmCore::atomFromUint32(fill)});
    }
    static void fillNoise(razuvez::Atom bitmap)
    {
        BitmapDataCore& core = coreOf(bitmap);
        uint32_t state = 1;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                // Multiplying and adding wraps at 32 bits, and the top 24 bits become the colour.
                // Starting from 1, the first pixel is 0xff3c8859. The sequence is the same on each
                // run, so the share of pixels that threshold matches doesn't vary.
                state = state * 1664525 + 1013904223;
                core.rowAddress(y)[x] = 0xff000000 | (state >> 8);
            }
    }
    razuvez::Atom construct(uint32_t classId, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        // Holds the class object as receiver and up to four arguments, the number that the bitmap
        // and the rectangle take. A class with more arguments needs a larger array.
        razuvez::Atom argv[5] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return hold(razuvez::atomObject(classObject->construct(int32_t(arguments.size()), argv)))->toAtom();
    }
};

OperationScene* g_scene = nullptr;

using Case = std::function<void(benchmark::State&)>;

// The method called on the destination with the arguments after the
// receiver.
Case scriptCall(const char* name, std::function<std::vector<razuvez::Atom>()> arguments)
{
    // The name is captured as a bare pointer, so it must outlive the case, as string literals do.
    // The argument function is called when the case runs, before the timing loop.
    return [name, arguments](benchmark::State& state) {
        razuvez::MethodEnv* env = g_scene->envOf(g_scene->destination, name);
        // The receiver takes slot 0, yet the count given to the invoker covers only the arguments
        // after it.
        std::vector<razuvez::Atom> argv = {g_scene->destination};
        const std::vector<razuvez::Atom> rest = arguments();
        argv.insert(argv.end(), rest.begin(), rest.end());
        for (auto _ : state)
            benchmark::DoNotOptimize(env->method()->invoker()(env, int32_t(rest.size()), argv.data()));
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    };
}

pixman_image_t* imageOf(razuvez::Atom bitmap)
{
    BitmapDataCore& core = OperationScene::coreOf(bitmap);
    // pixman works on the bitmap's memory in place, so releasing the image leaves the pixels
    // alone. The stride is turned from words into bytes, and the format ignores the top byte,
    // treating the pixels as opaque.
    return pixman_image_create_bits(PIXMAN_x8r8g8b8, kSide, kSide, core.pixelWords(), core.stride() * 4);
}

Case pixmanComposite(pixman_op_t op, bool halfMask)
{
    return [op, halfMask](benchmark::State& state) {
        pixman_image_t* from = imageOf(g_scene->source);
        pixman_image_t* to = imageOf(g_scene->destination);
        // pixman colours have 16 bits a channel, so 0x8080 is the byte 0x80 widened, or 128/255.
        // Only the mask's alpha counts: with an opaque source each channel becomes about half
        // source and half destination, close to merge's 128 for each channel.
        const pixman_color_t half{0, 0, 0, 0x8080};
        pixman_image_t* mask = halfMask ? pixman_image_create_solid_fill(&half) : nullptr;
        for (auto _ : state) {
            // The zeros are the source, mask and destination offsets, so the whole of each bitmap
            // takes part.
            pixman_image_composite32(op, from, mask, to, 0, 0, 0, 0, 0, 0, kSide, kSide);
            benchmark::ClobberMemory();
        }
        if (mask)
            pixman_image_unref(mask);
        pixman_image_unref(from);
        pixman_image_unref(to);
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    };
}

// The same words passed through plain loops: the threshold's test and the
// palette's four look-ups.
Case plainLoop(bool palette)
{
    return [palette](benchmark::State& state) {
        BitmapDataCore& from = OperationScene::coreOf(g_scene->source);
        BitmapDataCore& to = OperationScene::coreOf(g_scene->destination);
        // Four tables of 256 entries lie end to end, for red, green, blue and alpha in that order,
        // starting at 0, 256, 512 and 768.
        std::vector<uint32_t> tables(1024);
        for (uint32_t i = 0; i < 1024; ++i)
            tables[i] = (i & 255) << 8;
        for (auto _ : state) {
            for (int32_t y = 0; y < kSide; ++y) {
                // Each row's address is asked for anew, so the loop doesn't assume that rows
                // follow each other without a gap.
                const uint32_t* in = from.rowAddress(y);
                uint32_t* out = to.rowAddress(y);
                for (int32_t x = 0; x < kSide; ++x) {
                    const uint32_t s = in[x];
                    // The palette adds its four look-ups, and carries may reach the next channel:
                    // 0xff336699 gives 0x3300 + 0x6600 + 0x9900 + 0xff00 = 0x23100, stored as
                    // 0xff023100. The threshold compares red alone: 0xff80abcd has red 0x80 and
                    // becomes 0xff123456, while any other red copies the source word.
                    if (palette)
                        out[x] = (tables[(s >> 16) & 255] + tables[256 + ((s >> 8) & 255)] + tables[512 + (s & 255)]
                                  + tables[768 + (s >> 24)])
                                 | 0xff000000;
                    else
                        out[x] = (s & 0x00ff0000) == 0x00800000 ? 0xff123456 : s;
                }
            }
            // Makes the compiler treat the pixels as read, so it can't drop the writes of a pass.
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    };
}

razuvez::Atom uintAtom(uint32_t value)
{
    return razuvez::VmCore::atomFromUint32(value);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "bitmap operation", [] {
        // The first three arguments that all four methods share. The later lambdas capture this
        // one by reference, so the cases must run before this callback returns, as they do in
        // runWithRatios below.
        const auto common = [] { return std::vector<razuvez::Atom>{g_scene->source, g_scene->whole, g_scene->origin}; };
        bench::registerPair("ops2048/copyPixels", scriptCall("copyPixels", common), "ops2048/pixman-src",
                            pixmanComposite(PIXMAN_OP_SRC, false), 0);
        bench::registerPair("ops2048/merge",
                            scriptCall("merge",
                                       [&] {
                                           std::vector<razuvez::Atom> a = common();
                                           // One multiplier each for red, green, blue and alpha.
                                           for (int i = 0; i < 4; ++i)
                                               a.push_back(uintAtom(128));
                                           return a;
                                       }),
                            "ops2048/pixman-over-half", pixmanComposite(PIXMAN_OP_OVER, true), 0);
        bench::registerPair("ops2048/threshold",
                            scriptCall("threshold",
                                       [&] {
                                           std::vector<razuvez::Atom> a = common();
                                           // The threshold, the replacement colour and the mask
                                           // repeat the constants in plainLoop. Changing one side
                                           // alone would make the two do different work.
                                           a.insert(a.end(), {g_scene->operation, uintAtom(0x00800000),
                                                              uintAtom(0xff123456), uintAtom(0x00ff0000),
                                                              razuvez::trueAtom});
                                           return a;
                                       }),
                            "ops2048/loop-threshold", plainLoop(false), 0);
        bench::registerPair("ops2048/paletteMap",
                            scriptCall("paletteMap",
                                       [&] {
                                           std::vector<razuvez::Atom> a = common();
                                           // The same array is passed for each of the four
                                           // channels, which matches the four equal tables of the
                                           // plain loop.
                                           for (int i = 0; i < 4; ++i)
                                               a.push_back(g_scene->palette);
                                           return a;
                                       }),
                            "ops2048/loop-paletteMap", plainLoop(true), 0);
        // Each entry names a pair by what follows "ops2048/" in its registration, so the names
        // must stay in step.
        bench::runWithRatios(std::vector<bench::RatioFormat>{
            {"copyPixels", "pixman-src", "copyPixels speed over pixman's SRC composite (goal: at least 0.8)", true,
             32, nullptr},
            {"merge", "pixman-over-half", "merge speed over pixman's OVER through a half mask (goal: at least 0.8)",
             true, 32, nullptr},
            {"threshold", "loop-threshold", "threshold speed over a plain loop (goal: at least 0.8)", true, 32,
             nullptr},
            {"paletteMap", "loop-paletteMap", "paletteMap speed over a plain loop (goal: at least 0.8)", true, 32,
             nullptr}});
    });
}
