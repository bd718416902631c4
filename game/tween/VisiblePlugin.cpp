// VisiblePlugin: switches visibility at the tween's end only, or, for a
// tween run backwards, at its start.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenCore.h"
#include "game/tween/TweenPlugin.h"
#include "vm/core/VmCore.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The plug-in's own slots begin where the base's end; starting at 0 would overlay kPropName and
// its neighbours.
enum VisibleSlot : uint32_t { kPluginTarget = kPluginSlotCount, kTween, kVisible, kInitVal };

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    TweenPlugin::name(frame, self, "visible", {"visible"});
    return razuvez::undefinedAtom;
}

// Adds no record to kTweens, as a boolean has no steps between its ends. It keeps the target, the
// tween and both visibilities instead, and changeFactorSet chooses between the two.
bool onInitTween(VmObject* self, Atom target, Atom value, VmObject* tween, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    plugin.setAtom(kPluginTarget, target);
    plugin.setObject(kTween, tween);
    // Taken now, before changeFactorSet first writes the property; later it could read back the
    // plug-in's own value.
    plugin.setFlag(kInitVal, frame.toBoolean(key(frame, target, "visible")));
    plugin.setFlag(kVisible, frame.toBoolean(value));
    return true;
}

Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    Slots tween(plugin.object(kTween));
    const double time = tween.number(kCachedTime);
    // A factor of 1 is not enough, since an ease can reach 1 on the way. With a duration of 2,
    // factor 1 at time 2 gives the wanted visibility, but factor 1 at time 1 gives the initial
    // one. Time 0 with factor 1 is the tween run backwards, at its start.
    const bool atAnEnd = changeFactor == 1 && (time == tween.number(kCachedDuration) || time == 0);
    // Written on every update, so a change made elsewhere while the tween runs is undone by the
    // next one.
    setKey(frame, plugin.atom(kPluginTarget), "visible", razuvez::booleanAtom(plugin.flag(atAnEnd ? kVisible : kInitVal)));
    return razuvez::undefinedAtom;
}

const GameBindings kVisiblePluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_VisiblePlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_VisiblePlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_VisiblePlugin_onInitTween)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_VisiblePlugin_changeFactor_set)},
};

} // namespace

} // namespace vyr::game::tween
