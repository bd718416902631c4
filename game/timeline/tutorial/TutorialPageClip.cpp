// The tutorial page clips' code: one constructor and one script runner
// serve every page, each finding its page, frame script or callback in the
// table by the block method it runs as.

#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"
#include "game/timeline/tutorial/TutorialPage.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/AotHelpers.h"
#include "vm/gc/GCHeap.h"

namespace vyr::game::tutorial {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::builtin::CompiledMethodEntry;

// What each method of the block runs, if it is a page's: its page for a
// constructor, its steps for a frame script or callback.
struct MethodRole {
    const TutorialPage* page = nullptr;
    const Steps* steps = nullptr;
};

const std::vector<MethodRole>& roles()
{
    static const std::vector<MethodRole> byMethod = [] {
        std::vector<MethodRole> made(block::kMethodCount);
        for (const TutorialPage& page : tutorialPages()) {
            made[page.constructor].page = &page;
            for (const FrameScript& script : page.frames)
                made[script.method].steps = &script.steps;
            for (const PageCallback& callback : page.callbacks)
                made[callback.method].steps = &callback.steps;
        }
        return made;
    }();
    return byMethod;
}

const MethodRole& roleOf(razuvez::MethodEnv* env) { return roles()[uint32_t(env->method()->methodId())]; }

// The most frame scripts a page has (the lever-action rifle's second).
constexpr size_t kMostFrameScripts = 20;

// MovieClip's constructor, then one addFrameScript pairing each scripted
// frame's index with its method. The method closures stay on the stack,
// where the collector finds them, until the call took them.
Atom constructPage(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom page = receiver->toAtom();
    coreplayer::api::constructSuper(env, page, {});
    const TutorialPage& table = *roleOf(env).page;
    if (table.frames.size() > kMostFrameScripts)
        TVgc::GCHeap::failInconsistentState("a tutorial page with more frame scripts than its constructor passes");
    Atom argv[1 + 2 * kMostFrameScripts] = {page};
    int32_t argc = 1;
    for (const FrameScript& script : table.frames) {
        argv[argc++] = razuvez::intAtom(script.frameNumber - 1);
        argv[argc++] = frame.getProperty(frame.publicName(script.name.c_str()), page);
    }
    const razuvez::Multiname addFrameScript = frame.publicName("addFrameScript");
    razuvez::aotCallProperty(frame.link(), &addFrameScript, argc, argv);
    return razuvez::undefinedAtom;
}

Atom runScript(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    runSteps(frame, receiver->toAtom(), *roleOf(env).steps);
    return razuvez::undefinedAtom;
}

std::vector<CompiledMethodEntry> pageMethods()
{
    std::vector<CompiledMethodEntry> entries;
    for (const TutorialPage& page : tutorialPages()) {
        entries.push_back(razuvez::builtin::compiled<&constructPage>(int32_t(page.constructor)));
        for (const FrameScript& script : page.frames)
            entries.push_back(razuvez::builtin::compiled<&runScript>(int32_t(script.method)));
        for (const PageCallback& callback : page.callbacks)
            entries.push_back(razuvez::builtin::compiled<&runScript>(int32_t(callback.method)));
    }
    return entries;
}

const std::vector<CompiledMethodEntry> kPageMethods = pageMethods();
const GameBindings kTutorialPages{std::span<const CompiledMethodEntry>(kPageMethods)};

} // namespace

} // namespace vyr::game::tutorial
