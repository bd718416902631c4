// BezierThroughPlugin: the key "bezierThrough", whose path passes through
// its points.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/BezierPlugin.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Offers the bezier tween under a second key, with a path that passes through its points. It keeps
// no path code of its own: onInitTween hands over to BezierPlugin::init with the through flag set.
Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    // Stored after the super constructor, so a name set there does not replace this one.
    Slots(self).setAtom(kPluginPropName, text(frame, "bezierThrough"));
    return razuvez::undefinedAtom;
}

bool onInitTween(VmObject* self, Atom, Atom value, VmObject* tween, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (!isArray(frame, value))
        return false;
    // With true, the values 0, 10, 40 make two segments that meet at 10; as control points they
    // would make one curve merely pulled toward 10.
    BezierPlugin::init(frame, self, tween, value, true);
    return true;
}

const GameBindings kBezierThroughPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_BezierThroughPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_BezierThroughPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_BezierThroughPlugin_onInitTween)},
};

} // namespace

} // namespace vyr::game::tween
