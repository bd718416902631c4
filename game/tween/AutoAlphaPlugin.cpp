// AutoAlphaPlugin: fades alpha and hides the target exactly while its
// alpha is 0, unless another tween has taken its visibility over.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenCore.h"
#include "game/tween/TweenPlugin.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// These slots number on from the inherited ones, so their order has to match the object's own
// layout.
enum AutoAlphaSlot : uint32_t { kPluginTarget = kPluginSlotCount, kIgnoreVisible };

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    TweenPlugin::name(frame, self, "autoAlpha", {"alpha", "visible"});
    return razuvez::undefinedAtom;
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The target is kept because changeFactorSet needs it again on each update, to read alpha back
    // and to write visible.
    Slots(self).setAtom(kPluginTarget, target);
    razuvez::String* alpha = frame.core()->internCString("alpha");
    // The fade runs from whatever alpha the target has at this moment to the given value.
    TweenPlugin::addTween(frame, self, target, alpha, frame.toNumber(key(frame, target, "alpha")), value, alpha);
    return true;
}

Atom killProps(VmObject* self, Atom lookup, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenPlugin::killProps(frame, self, lookup);
    const Atom visible = frame.core()->internCString("visible")->toAtom();
    // A lookup that names visible means another tween now owns that property. From then on
    // changeFactorSet still writes alpha but returns before it touches visible.
    Slots(self).setFlag(kIgnoreVisible, razuvez::aotIn(frame.link(), visible, lookup) != 0);
    return razuvez::undefinedAtom;
}

Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The alpha has to be written before the check below, which reads it back from the target. In
    // the other order visible would follow the alpha of the update before.
    TweenPlugin::updateTweens(frame, self, changeFactor);
    Slots plugin(self);
    if (plugin.flag(kIgnoreVisible))
        return razuvez::undefinedAtom;
    const Atom target = plugin.atom(kPluginTarget);
    // The test is for exactly 0: an alpha of 0.01 keeps the target visible, and an alpha that
    // rises from 0 shows it again on the same update.
    const bool transparent = razuvez::aotEquals(frame.link(), key(frame, target, "alpha"), razuvez::intAtom(0)) != 0;
    setKey(frame, target, "visible", razuvez::booleanAtom(!transparent));
    return razuvez::undefinedAtom;
}

const GameBindings kAutoAlphaPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_AutoAlphaPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_AutoAlphaPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_AutoAlphaPlugin_onInitTween)},
    {compiled<&killProps>(methods::com_glidekit_plugins_AutoAlphaPlugin_killProps)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_AutoAlphaPlugin_changeFactor_set)},
};

} // namespace

} // namespace vyr::game::tween
