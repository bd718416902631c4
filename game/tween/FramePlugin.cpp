/*
 * Tweens a movie clip's frame number by tweening a property of the plug-in itself and then sending
 * the clip there. Set-up first takes the clip, which records its current frame as the start, and
 * then adds a tween on the plug-in's own "frame" property. Each render updates that property and
 * passes the result to gotoAndStop. The clip test and both set-up steps are shared helpers, and
 * takeClip must run before addFrameTween, which reads the frame slot as its start.
 */
#include "game/tween/FramePlugin.h"

#include <cmath>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenCore.h"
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

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    TweenPlugin::name(frame, self, "frame", {"frame", "frameLabel"});
    // A frame number has to be whole, so rounding is switched on for each instance.
    Slots(self).setFlag(kRound, true);
    return razuvez::undefinedAtom;
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // A value that does not convert to a number, undefined included, is refused before the clip is
    // stored.
    if (!FramePlugin::isClip(frame, target) || std::isnan(frame.toNumber(value)))
        return false;
    FramePlugin::takeClip(frame, self, target);
    FramePlugin::addFrameTween(frame, self, value);
    return true;
}

// The frame goes to the clip on every render, rounded by the plug-in's
// rounding, even when it has not changed.
Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The tween has to be updated first, since it writes the frame slot that is read for the jump
    // below.
    TweenPlugin::updateTweens(frame, self, changeFactor);
    Slots plugin(self);
    frame.callProperty(frame.publicName("gotoAndStop"), plugin.atom(FramePlugin::kClip),
                       razuvez::intAtom(plugin.integer(FramePlugin::kFrame)));
    return razuvez::undefinedAtom;
}

const GameBindings kFramePluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_FramePlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_FramePlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_FramePlugin_onInitTween)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_FramePlugin_changeFactor_set)},
};

} // namespace

bool FramePlugin::isClip(CompiledFrame& frame, Atom target)
{
    const Atom clipClass = frame.getLex(frame.packageName("zephyl.display", "MovieClip"));
    return razuvez::aotIsTypeLate(frame.link(), target, clipClass) != 0;
}

void FramePlugin::takeClip(CompiledFrame& frame, VmObject* self, Atom clip)
{
    Slots plugin(self);
    plugin.setAtom(kClip, clip);
    plugin.setInteger(kFrame, frame.toInt32(key(frame, clip, "currentFrame")));
}

void FramePlugin::addFrameTween(CompiledFrame& frame, VmObject* self, Atom end)
{
    // The plug-in is its own tween target, so the interpolated number lands in its frame slot and
    // the clip is moved by a single call per render.
    razuvez::String* name = frame.core()->internCString("frame");
    TweenPlugin::addTween(frame, self, self->toAtom(), name, double(Slots(self).integer(kFrame)), end, name);
}

} // namespace vyr::game::tween
