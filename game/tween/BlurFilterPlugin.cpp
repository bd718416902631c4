// BlurFilterPlugin: the filter plug-in of a blur filter, under the key "blurFilter".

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

// Sets up tweens of a blur filter by handing the blur's property names, key and default filter to
// the shared FilterPlugin code. The class initializer and the constructor pass the names and the
// key, and onInitTween builds the default filter before FilterPlugin::start takes over with the
// target and the tween's value.
Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::initClass(frame, self, {"blurX", "blurY", "quality"});
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::construct(frame, env, self, "blurFilter");
    return razuvez::undefinedAtom;
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // A blur of 0 by 0 leaves the picture as it is, so a tween that sets out from this filter
    // starts without a visible jump. The quality is worked out from the tween's value when the
    // filter is built.
    const Atom defaultFilter =
        frame.construct(FilterPlugin::filterClass(frame, "BlurFilter"), razuvez::intAtom(0), razuvez::intAtom(0), FilterPlugin::qualityOr2(frame, value));
    FilterPlugin::start(frame, self, target, value, "BlurFilter", defaultFilter);
    return true;
}

const GameBindings kBlurFilterPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_BlurFilterPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_BlurFilterPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_BlurFilterPlugin_onInitTween)},
};

} // namespace

} // namespace vyr::game::tween
