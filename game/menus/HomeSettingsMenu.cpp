// The home menu's stand-in until the home menu itself is built: the one way
// off the home screen, the button to the weapons, which leaves as every
// screen does: its listener gone, every child of the main timeline removed
// from the bottom, then the playhead moved.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/ScopeChain.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

Atom clickType(CompiledFrame& frame) { return field(frame, definition(frame, "zephyl.events", "MouseEvent"), "CLICK"); }

Atom selectTrelbow(Atom, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const razuvez::ScopeChain* scopes = env->scope();
    const Atom locals = scopes->value(scopes->size() - 1);
    const Atom main = field(frame, locals, "main");
    frame.callProperty(frame.publicName("removeEventListener"), field(frame, locals, "button"), clickType(frame),
                       field(frame, locals, "zl_homeSelectTrelbow"), razuvez::falseAtom);
    while (frame.toInt32(field(frame, main, "numChildren")) > 0)
        frame.callProperty(frame.publicName("removeChildAt"), main, razuvez::intAtom(0));
    frame.callProperty(frame.publicName("gotoAndStop"), main, field(frame, main, "moveToThisFrameFromHome"));
    return razuvez::undefinedAtom;
}

Atom buildHomeSettingsMenu(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom button = field(frame, self, "homeSelectTrelbow");
    const Atom locals = frame.newObject({{"main", self}, {"button", button}});
    frame.pushScope(locals);
    const Atom listener = frame.newFunction(methods::TrelbowCuriovaApple_doc_MainTimeline_closure_zl_homeSelectTrelbow);
    frame.popScope();
    setField(frame, locals, "zl_homeSelectTrelbow", listener);
    frame.callProperty(frame.publicName("addEventListener"), button, clickType(frame), listener, razuvez::falseAtom,
                       razuvez::intAtom(0), razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

#define VYR_MAIN_METHOD(name) methods::TrelbowCuriovaApple_doc_MainTimeline_##name

const GameBindings kHomeSettingsMenu{
    compiled<&buildHomeSettingsMenu>(VYR_MAIN_METHOD(buildHomeSettingsMenu)),
    compiled<&selectTrelbow>(VYR_MAIN_METHOD(closure_zl_homeSelectTrelbow)),
};

#undef VYR_MAIN_METHOD

} // namespace

} // namespace vyr::game
