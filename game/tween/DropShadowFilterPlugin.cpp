// DropShadowFilterPlugin: the filter plug-in of a drop-shadow filter, under the key "dropShadowFilter".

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

Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The names must be those of the filter's own properties, since each is used both to look into
    // the tween value and to read and write the filter. FilterPlugin::start finds the list again
    // through the instance's constructor.
    FilterPlugin::initClass(frame, self, {"distance", "angle", "color", "alpha", "blurX", "blurY", "strength", "quality", "inner", "knockout", "hideObject"});
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    FilterPlugin::construct(frame, env, self, "dropShadowFilter");
    return razuvez::undefinedAtom;
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The default has alpha 0, zero distance and zero blur, so a shadow that has to be added
    // starts out invisible and grows toward the given values. Angle 45 and strength 1 are the
    // starting points for those two. Quality and the three flags come from the value, as they are
    // not tweened.
    const Atom defaultFilter =
        frame.construct(FilterPlugin::filterClass(frame, "DropShadowFilter"), razuvez::intAtom(0), razuvez::intAtom(45), razuvez::intAtom(0), razuvez::intAtom(0),
                          razuvez::intAtom(0), razuvez::intAtom(0), razuvez::intAtom(1),
                          FilterPlugin::qualityOr2(frame, value), FilterPlugin::flag(frame, value, "inner"),
                          FilterPlugin::flag(frame, value, "knockout"), FilterPlugin::flag(frame, value, "hideObject"));
    // The default is built on every call, but initFilter puts it in the list only when no existing
    // filter is used.
    FilterPlugin::start(frame, self, target, value, "DropShadowFilter", defaultFilter);
    return true;
}

const GameBindings kDropShadowFilterPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_DropShadowFilterPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_DropShadowFilterPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_DropShadowFilterPlugin_onInitTween)},
};

} // namespace

} // namespace vyr::game::tween
