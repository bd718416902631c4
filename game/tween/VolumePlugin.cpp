// VolumePlugin: fades a sound channel's volume through its sound
// transform, which takes effect only when assigned back.

#include <cmath>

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

// These follow the base's slots, whose last index is kPluginSlotCount - 1.
enum VolumeSlot : uint32_t { kPluginTarget = kPluginSlotCount, kSoundTransform };

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    TweenPlugin::name(frame, self, "volume", {"volume"});
    return razuvez::undefinedAtom;
}

bool hasOwn(CompiledFrame& frame, Atom object, const char* name)
{
    return frame.toBoolean(frame.callProperty(frame.publicName("hasOwnProperty"), object,
                                              frame.core()->internCString(name)->toAtom()));
}

// An object with a volume of its own is tweened directly; only what carries
// a sound transform is faded through it.
bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // All refusals come before any slot is set or record added. The value is converted only for
    // the test: "0.5" passes as a number but is handed on as a string, which addTween treats as
    // relative, while "loud" becomes NaN and is refused.
    if (std::isnan(frame.toNumber(value)) || hasOwn(frame, target, "volume") || !hasOwn(frame, target, "soundTransform"))
        return false;
    Slots plugin(self);
    plugin.setAtom(kPluginTarget, target);
    // One transform object is fetched and kept. The record made below writes into it and
    // changeFactorSet assigns that same object back; fetching another one there would lose the
    // faded volume.
    plugin.setAtom(kSoundTransform, key(frame, target, "soundTransform"));
    const Atom transform = plugin.atom(kSoundTransform);
    razuvez::String* volume = frame.core()->internCString("volume");
    // The record's target is the transform, not the channel. From a volume of 1 to a value of 0
    // the change is -1, so a factor of 0.25 puts 0.75 into the transform. The last argument names
    // the record "volume", the key by which killProps removes it.
    TweenPlugin::addTween(frame, self, transform, volume, frame.toNumber(key(frame, transform, "volume")), value, volume);
    return true;
}

Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The transform must be changed before it is assigned; the other way round the target would
    // lag one update behind and miss the final volume.
    TweenPlugin::updateTweens(frame, self, changeFactor);
    Slots plugin(self);
    setKey(frame, plugin.atom(kPluginTarget), "soundTransform", plugin.atom(kSoundTransform));
    return razuvez::undefinedAtom;
}

const GameBindings kVolumePluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_VolumePlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_VolumePlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_VolumePlugin_onInitTween)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_VolumePlugin_changeFactor_set)},
};

} // namespace

} // namespace vyr::game::tween
