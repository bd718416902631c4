// BevelFilterPlugin: the filter plug-in of a bevel filter, under the key "bevelFilter".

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

// Sets up tweens of a bevel filter by handing the bevel's property names, key and default filter
// to the shared FilterPlugin code. The class initializer passes the names, the constructor passes
// the key, and onInitTween builds the default filter before FilterPlugin::start takes over with
// the target and the tween's value.
Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::initClass(frame, self, {"distance", "angle", "highlightColor", "highlightAlpha", "shadowColor", "shadowAlpha", "blurX", "blurY", "strength", "quality"});
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::construct(frame, env, self, "bevelFilter");
    return razuvez::undefinedAtom;
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The arguments follow the order of the BevelFilter constructor: distance and angle 0, white
    // highlight and black shadow at half alpha, blur 2 by 2, then strength 0. A bevel of strength
    // 0 draws nothing, so a tween that sets out from this filter starts without a visible jump.
    const Atom defaultFilter =
        frame.construct(FilterPlugin::filterClass(frame, "BevelFilter"), razuvez::intAtom(0), razuvez::intAtom(0), frame.toAtom(0xFFFFFF), frame.toAtom(0.5),
                          razuvez::intAtom(0), frame.toAtom(0.5), razuvez::intAtom(2), razuvez::intAtom(2),
                          razuvez::intAtom(0), FilterPlugin::qualityOr2(frame, value), text(frame, "inner"),
                          razuvez::falseAtom);
    FilterPlugin::start(frame, self, target, value, "BevelFilter", defaultFilter);
    return true;
}

const GameBindings kBevelFilterPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_BevelFilterPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_BevelFilterPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_BevelFilterPlugin_onInitTween)},
};

} // namespace

} // namespace vyr::game::tween
