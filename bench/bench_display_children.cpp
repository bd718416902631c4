// Indexed child access of a container, as compiled code calls a native: its
// method's environment from the receiver's dispatch table, entered through
// the method's invoker with atom arguments.
//
// - getChildAt over a stable container of 10,000 sprites, each index in
//   turn, against the trivial native getter Event.bubbles called the same
//   way. Goal: at most 2x.
// - addChildAt(child, 0) then getChildAt, interleaved on the same container:
//   each move leaves the kept child array stale and the next read rebuilds
//   it from the chain. Reported, no goal.
//
// The calling code runs in the sandbox of the movie that made the children,
// the common case of the sandbox test. The scene is the event tests' movie.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/display/DisplayObjectObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/player/net/SecurityFixture.h"
#include "vm/abc/Binding.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/exec/DispatchTable.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr int32_t kChildren = 10000;

class ChildrenScene : public bench::ApplicationHeapScene<EventApiFixture> {
public:
    using EventApiFixture::core;
    using EventApiFixture::raised;

    bool start()
    {
        SetUp();
        showTree();
        if (!root)
            return false;
        table = std::make_unique<SecurityContextTable>(gc, &host);
        movie->setSecurityContext(table->contextForMovie(UrlResolution::fromString("http://127.0.0.1/scene.swf", nullptr),
                                                         10, true, SecurityContextTable::kLocalWithFile, false));
        code = core->movieScriptEnv(&movie->scriptSide())->codeContext();
        CodeContextScope scope(core, code);
        return !raised([&] {
                    container = sprite();
                    for (int32_t i = 0; i < kChildren; ++i)
                        call(container, "addChild", {sprite()});
                    event = hold(razuvez::atomObject(newEvent("ping", true)))->toAtom();
                }).raised;
    }

    void stop()
    {
        movie->setSecurityContext(nullptr);
        table.reset();
        TearDown();
    }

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

    PlayerCodeContext* code = nullptr;
    razuvez::Atom container = razuvez::undefinedAtom;
    razuvez::Atom event = razuvez::undefinedAtom;

private:
    razuvez::Atom sprite()
    {
        razuvez::VmObject* spriteClass = toplevel->apiClass(classes::zephyl_display_Sprite);
        razuvez::Atom argv[1] = {spriteClass->toAtom()};
        return hold(razuvez::atomObject(spriteClass->construct(0, argv)))->toAtom();
    }

    RecordingSecurityHost host;
    std::unique_ptr<SecurityContextTable> table;
};

ChildrenScene* g_scene = nullptr;

using Case = std::function<void(benchmark::State&)>;

razuvez::Atom enter(razuvez::MethodEnv* env, int32_t argc, razuvez::Atom* argv)
{
    return env->method()->invoker()(env, argc, argv);
}

// The receiver's method, or its getter, entered again and again; a method
// is given each index in turn, a getter gets no argument.
Case enterRepeatedly(razuvez::Atom receiver, const char* name, bool getter)
{
    return [receiver, name, getter](benchmark::State& state) {
        CodeContextScope scope(g_scene->core, g_scene->code);
        razuvez::MethodEnv* env = g_scene->envOf(receiver, name, getter);
        const int32_t argc = getter ? 0 : 1;
        int32_t index = 0;
        for (auto _ : state) {
            razuvez::Atom argv[2] = {receiver, razuvez::intAtom(index)};
            benchmark::DoNotOptimize(enter(env, argc, argv));
            index = index + 1 == kChildren ? 0 : index + 1;
        }
    };
}

// The last child moves to the front, then a child is read: the read pays
// for the array the move left stale.
void movesThenReads(benchmark::State& state)
{
    CodeContextScope scope(g_scene->core, g_scene->code);
    razuvez::MethodEnv* add = g_scene->envOf(g_scene->container, "addChildAt", false);
    razuvez::MethodEnv* get = g_scene->envOf(g_scene->container, "getChildAt", false);
    int32_t index = 0;
    for (auto _ : state) {
        razuvez::Atom last[2] = {g_scene->container, razuvez::intAtom(kChildren - 1)};
        razuvez::Atom move[3] = {g_scene->container, enter(get, 1, last), razuvez::intAtom(0)};
        enter(add, 2, move);
        razuvez::Atom read[2] = {g_scene->container, razuvez::intAtom(index)};
        benchmark::DoNotOptimize(enter(get, 1, read));
        index = index + 1 == kChildren ? 0 : index + 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "10,000-child", [] {
        bench::registerPair("children10000/getChildAt", enterRepeatedly(g_scene->container, "getChildAt", false),
                            "children10000/bubbles", enterRepeatedly(g_scene->event, "bubbles", true), 0);
        benchmark::RegisterBenchmark("children10000/addChildAt0ThenGetChildAt", &movesThenReads)
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true);
        bench::runWithRatios({"getChildAt", "bubbles",
                              "getChildAt over the Event.bubbles getter entered the same way (goal: at most 2.0)",
                              false, 32, nullptr});
    });
}
