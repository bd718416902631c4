// GlowFilterPlugin: the filter plug-in of a glow filter, under the key "glowFilter".

#include <cmath>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/FilterPlugin.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Passes the property names to the base set-up in the same order as the filter constructor's
// arguments, which onInitTween gives by position.
Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::initClass(frame, self, {"color", "alpha", "blurX", "blurY", "strength", "quality", "inner", "knockout"});
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::construct(frame, env, self, "glowFilter");
    return razuvez::undefinedAtom;
}

// The value's strength, 1 when that is 0 or NaN.
Atom strengthOr1(CompiledFrame& frame, Atom value)
{
    // A strength that reads as undefined converts to NaN, so leaving it out and giving 0 both end
    // as 1, while 2.5 stays 2.5.
    const double strength = frame.toNumber(key(frame, value, "strength"));
    return frame.toAtom(strength == 0 || std::isnan(strength) ? 1.0 : strength);
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // White with alpha and both blurs at 0, so the default filter shows nothing. Strength,
    // quality, inner and knockout come from the tween's value instead of starting at zero.
    const Atom defaultFilter =
        frame.construct(FilterPlugin::filterClass(frame, "GlowFilter"), frame.toAtom(0xFFFFFF), razuvez::intAtom(0), razuvez::intAtom(0), razuvez::intAtom(0),
                          strengthOr1(frame, value), FilterPlugin::qualityOr2(frame, value),
                          FilterPlugin::flag(frame, value, "inner"), FilterPlugin::flag(frame, value, "knockout"));
    // The whole value is passed on because the default used only four of its settings: colour,
    // alpha and the two blurs have not been read from it yet.
    FilterPlugin::start(frame, self, target, value, "GlowFilter", defaultFilter);
    return true;
}

const GameBindings kGlowFilterPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_GlowFilterPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_GlowFilterPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_GlowFilterPlugin_onInitTween)},
};

} // namespace

} // namespace vyr::game::tween
