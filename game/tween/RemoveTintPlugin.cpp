// RemoveTintPlugin: the tint plug-in under the key "removeTint", whose
// tweens blend back to no tint.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TintPlugin.h"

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
    TintPlugin::construct(frame, env, self, "removeTint");
    return razuvez::undefinedAtom;
}

const GameBindings kRemoveTintPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_RemoveTintPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_RemoveTintPlugin_iinit)},
};

} // namespace

} // namespace vyr::game::tween
