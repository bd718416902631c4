// ShortRotationPlugin: turns each named angle the shorter way round.

#include <cmath>
#include <numbers>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TargetProperty.h"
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

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    // No property names are given here; initRotation adds the name of each angle as it makes its
    // record.
    TweenPlugin::name(frame, self, "shortRotation", {});
    return razuvez::undefinedAtom;
}

// Adds a record that turns one angle from start by the shorter way to the same direction as end.
// The value reached can therefore differ from end by whole turns.
void initRotation(CompiledFrame& frame, VmObject* self, Atom target, razuvez::String* propName, double start, double end,
                  bool useRadians)
{
    const double cap = useRadians ? 2 * std::numbers::pi : 360;
    // Whole turns are dropped, then a remainder of half a turn or more is replaced by its
    // complement the other way. From 10 to 350 degrees d is 340; 340 modulo 180 is 160, which
    // differs, so d becomes -20 and the angle runs from 10 to -10. A difference of 90 stays 90,
    // while exactly 180 becomes -180.
    double d = std::fmod(end - start, cap);
    if (d != std::fmod(d, cap / 2))
        d = d < 0 ? d + cap : d - cap;
    TweenPlugin::addTween(frame, self, target, propName, start, frame.toAtom(start + d), propName);
    frame.callProperty(frame.publicName("push"), Slots(self).atom(kOverwriteProps), propName->toAtom());
}

Atom initRotationMethod(VmObject* self, Atom target, razuvez::String* propName, double start, double end, bool useRadians,
                        MethodEnv* env)
{
    CompiledFrame frame(env);
    initRotation(frame, self, target, propName, start, end, useRadians);
    return razuvez::undefinedAtom;
}

// The value names the angles to turn; a plain number names none.
bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (razuvez::isNumberAtom(value))
        return false;
    // Radians are used only if the key loosely equals true; a missing key means degrees.
    const bool useRadians = razuvez::aotEquals(frame.link(), key(frame, value, "useRadians"), razuvez::trueAtom) != 0;
    razuvez::String* radiansKey = frame.core()->internCString("useRadians");
    for (Atom name : keysOf(value)) {
        razuvez::String* propName = frame.coerceToString(name);
        // This key is the unit option, not an angle, so it must not get a record.
        if (propName == radiansKey)
            continue;
        const razuvez::Multiname property = TargetProperty::name(frame, propName);
        const Atom end = frame.getProperty(property, value);
        const double start = TargetProperty::read(frame, target, property);
        // A number is the angle to reach; other values are converted and added to the current
        // angle. With a start of 30, the number 90 gives 90 but the string "90" gives 120.
        const double to = razuvez::isNumberAtom(end) ? frame.toNumber(end) : start + frame.toNumber(end);
        initRotation(frame, self, target, propName, start, to, useRadians);
    }
    return true;
}

const GameBindings kShortRotationPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_ShortRotationPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_ShortRotationPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_ShortRotationPlugin_onInitTween)},
    {compiled<&initRotationMethod>(methods::com_glidekit_plugins_ShortRotationPlugin_initRotation)},
};

} // namespace

} // namespace vyr::game::tween
