// A call of an older-engine native with three arguments through the value
// stack (callFunction: the arguments pushed, taken off and copied, the call
// depth kept, one result left) against a direct call of the same
// dispatcher through a function pointer; and a path variable read,
// "_level0/a/b:x", from a level-0 movie the movie builder made.

#include <string>
#include <vector>

#include "BenchPlayer.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/ScriptAtom.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptValueStack.h"
#include "player/swf/TagDispatchHost.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/gc/GCRoot.h"

namespace {

coreplayer::CorePlayer* g_player = nullptr;

// The benchmarks' objects, where the collector sees them and counted.
coreplayer::ScriptValueStack* g_kept = nullptr;
// The level-0 movie and its display list, where the collector sees them.
void* g_pins[2] = {};

// Pushes an empty slot and stores the object in it, so that g_kept holds a reference until main
// clears the slots. Hands the same pointer back for use in place.
coreplayer::ScriptObject* kept(coreplayer::ScriptObject* object)
{
    g_kept->push(coreplayer::ScriptAtom::undefined());
    g_kept->at(g_kept->used() - 1).setObject(object);
    return object;
}

// Sums its three arguments, as a native reads them.
void addThree(coreplayer::NativeCallInfo* call)
{
    int32_t sum = 0;
    // Goes by argc and not by a fixed three. Both benchmarks pass 1, 2 and 3, so the result is 6.
    for (int32_t i = 0; i < call->argc; ++i)
        sum += call->args[i].asInt();
    call->result = coreplayer::ScriptAtom::fromInt(sum);
}

void BM_CallFunctionNativeThreeArguments(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count, and
    // each call adds another object to g_kept.
    coreplayer::ScriptObject* function = kept(coreplayer::ScriptObject::create(*g_player, 0));
    function->setCallHandler(addThree);
    coreplayer::ScriptValueStack& stack = g_player->actionLists().contexts.values();
    for (auto _ : state) {
        // Pushed from last to first, which leaves 1 on top.
        for (int32_t n : {3, 2, 1})
            stack.push(coreplayer::ScriptAtom::fromInt(n));
        coreplayer::LegacyCalls::callFunction(*g_player, nullptr, coreplayer::ScriptAtom::undefined(), 3, false,
                                              function);
        // Takes off the one result, so the stack is as deep after an iteration as before it.
        benchmark::DoNotOptimize(stack.pop());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallFunctionNativeThreeArguments);

void BM_DirectDispatcherThreeArguments(benchmark::State& state)
{
    coreplayer::NativeDispatcher dispatcher = addThree;
    // Hides the pointer's value from the compiler, which could otherwise inline addThree and leave
    // no call to measure.
    benchmark::DoNotOptimize(dispatcher);
    // Built once, outside the loop: this side times only filling in the call record and the call
    // itself.
    coreplayer::ScriptAtom arguments[3] = {coreplayer::ScriptAtom::fromInt(1), coreplayer::ScriptAtom::fromInt(2),
                                           coreplayer::ScriptAtom::fromInt(3)};
    for (auto _ : state) {
        coreplayer::NativeCallInfo call{};
        call.player = g_player;
        call.argc = 3;
        call.args = arguments;
        call.result = coreplayer::ScriptAtom::undefined();
        dispatcher(&call);
        benchmark::DoNotOptimize(call.result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectDispatcherThreeArguments);

// Level 0 plays "a", which holds "b"; b's object holds x.
class PlainTagHost : public coreplayer::TagDispatchHost {
public:
    explicit PlainTagHost(coreplayer::CorePlayer* player) : TagDispatchHost(player) {}
    // The movie described below has only sprites, placements and frames, so these overrides can
    // stay empty.
    void handleAbcBlock(const uint8_t*, int32_t, coreplayer::ScriptPlayer*, bool) override {}
    bool bindSymbolClass(coreplayer::ScriptPlayer*, uint16_t, const char*) override { return true; }
    void runPendingScripts() override {}
};

void BM_GetPathVariable(benchmark::State& state)
{
    PlainTagHost tags(g_player);
    auto* root = new (g_player->gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(g_player);
    // The pins are a registered root, so the movie is stored there as soon as it exists, and the
    // display list likewise below.
    g_pins[0] = root;
    root->setTagHost(&tags);
    tags.setRootMovie(root);
    coreplayer::DisplayList* list = coreplayer::DisplayList::create(g_player);
    g_pins[1] = list;
    // Sprite 2 is an empty clip, sprite 3 places it as "b", and the main timeline places sprite 3
    // as "a", giving the path a/b.
    const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
        swfbuild::MovieDescription::build("levels.swfd",
                                          "movie version 7\nsprite 2\n  frame\nend\n"
                                          "sprite 3\n  place 2 depth 1 name \"b\"\n  frame\nend\n"
                                          "place 3 depth 1 name \"a\"\nframe\n",
                                          ".")
            .movie);
    // The whole movie is delivered in one piece, before the seek to the first frame, where "a" is
    // placed.
    root->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
    root->setDisplayList(list);
    root->seekToFrame(0, false);
    list->setRootMovie(root);
    g_player->setMainDisplayList(list);
    g_player->setMovies(&root->scriptSide());

    // Interned ahead of the loop, so the timing covers the path lookup and not the making of the
    // string.
    const coreplayer::ScriptAtom path = g_player->internAtom("_level0/a/b:x");
    coreplayer::ScriptAtom found = coreplayer::ScriptAtom::undefined();
    coreplayer::ScriptThread* b = g_player->findTarget(nullptr, "_level0/a/b");
    if (!b) {
        // Skipping does not leave the function: the timed loop below then runs no iterations and
        // the cleanup after it still happens.
        state.SkipWithError("the movie has no clip _level0/a/b");
    } else {
        coreplayer::ScriptClipObject::forThread(*g_player, *b)
            ->setVariable(g_player->internAtom("x"), coreplayer::ScriptAtom::fromInt(7), 0);
        // One checked read before the timing, so that a lookup which quickly finds nothing cannot
        // pass for a fast result.
        if (!g_player->getPathVariable(root, path, found) || found != coreplayer::ScriptAtom::fromInt(7))
            state.SkipWithError("_level0/a/b:x does not read 7");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_player->getPathVariable(root, path, found));
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
    // The player outlives this function and the next call builds a new movie, so the links to this
    // one are taken down first.
    g_player->setMovies(nullptr);
    g_player->setMainDisplayList(nullptr);
    list->setRootMovie(nullptr);
}
BENCHMARK(BM_GetPathVariable);

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        g_player = globals.createPlatformPlayer(collector.gc());
        g_kept = new coreplayer::ScriptValueStack(collector.gc());
        // Created before the benchmarks run, so whatever BM_GetPathVariable stores in g_pins is
        // seen by the collector.
        auto* pins = new TVgc::GCRoot(collector.gc(), g_pins, sizeof g_pins);
        benchmark::RunSpecifiedBenchmarks();
        // Releases the kept references while the player still exists; the root, the stack and the
        // player are deleted only after that.
        for (int32_t i = 0; i < g_kept->used(); ++i)
            g_kept->at(i).clear();
        delete pins;
        delete g_kept;
        delete g_player;
        return 0;
    });
}
