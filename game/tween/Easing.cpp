// The ease classes: static functions (t, b, c, d) of the elapsed time, the
// start value, the change and the duration, written with the operations in
// the order the game's tweens were tuned with, so results agree to the last
// bit.

#include <cmath>
#include <numbers>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Serves both the sine curves and the constant that sineClassInit stores in the class.
constexpr double kHalfPi = std::numbers::pi * 0.5;

// The product is formed before the division, and that grouping affects the last bit. The duration
// must not be zero, here and in the other curves: 0 / 0 gives NaN.
double linear(VmObject*, double t, double b, double c, double d, MethodEnv*) { return (t * c) / d + b; }

double sineIn(VmObject*, double t, double b, double c, double d, MethodEnv*)
{
    // At t = 0 the cosine is 1 and the result is b. At t = d the cosine of the rounded half pi is
    // a tiny number, not exactly 0, so the end is b + c only to within rounding.
    return (c - std::cos((t / d) * kHalfPi) * c) + b;
}

double sineOut(VmObject*, double t, double b, double c, double d, MethodEnv*)
{
    // The rise is fastest at the start: at half the duration the sine of a quarter pi has already
    // covered about 0.707 of the change.
    return std::sin((t / d) * kHalfPi) * c + b;
}

double sineInOut(VmObject*, double t, double b, double c, double d, MethodEnv*)
{
    // The cosine falls from 1 to -1 over the duration, so the bracket goes from 0 to -2 and the
    // factor -0.5 turns that into 0 to 1. Halfway it gives half the change.
    return (c * -0.5) * (std::cos((std::numbers::pi * t) / d) - 1) + b;
}

double backIn(VmObject*, double t, double b, double c, double d, double s, MethodEnv*)
{
    const double u = t / d;
    // The second factor is negative while u is below s / (s + 1), which pulls the value back past
    // its start. With s = 1 and u = 0.25 the result is b - 0.03125 * c; at u = 1 it is b + c.
    return (u * (u * c)) * ((u * (s + 1)) - s) + b;
}

double backOut(VmObject*, double t, double b, double c, double d, double s, MethodEnv*)
{
    // Here u runs from -1 to 0, which mirrors backIn so that the overshoot falls at the end. With
    // s = 1 at three quarters of the time, u is -0.25 and the value is b + 1.03125 * c.
    const double u = t / d - 1;
    return ((u * u) * ((s + 1) * u + s) + 1) * c + b;
}

// `u < 1` is false for NaN as well, which then takes the second half.
double backInOut(VmObject*, double t, double b, double c, double d, double s, MethodEnv*)
{
    // Time is scaled to run from 0 to 2, one unit for each half, and each half covers h, half of
    // the change.
    const double u = t / (d * 0.5);
    const double h = c * 0.5;
    const double s2 = s * 1.525;
    if (u < 1)
        return h * ((u * u) * ((s2 + 1) * u - s2)) + b;
    // Shifting by 2 makes v run from -1 to 0. At v = -1 the bracket comes to -1 + 2 = 1, giving b
    // + h, the value the first half approaches as u nears 1, so the halves join without a jump.
    const double v = u - 2;
    return h * ((v * v) * ((s2 + 1) * v + s2) + 2) + b;
}

double circIn(VmObject*, double t, double b, double c, double d, MethodEnv*)
{
    const double u = t / d;
    // Follows a quarter circle: u = 0.6 gives a root of 0.8 and so b + 0.2 * c. A time beyond d
    // makes the root's argument negative and the result NaN.
    return b - (std::sqrt(1 - u * u) - 1) * c;
}

double circOut(VmObject*, double t, double b, double c, double d, MethodEnv*)
{
    const double u = t / d - 1;
    // With u from -1 to 0 this is the other quarter of the circle: at t = 0.4 * d, u is -0.6 and
    // the value is b + 0.8 * c.
    return std::sqrt(1 - u * u) * c + b;
}

double circInOut(VmObject*, double t, double b, double c, double d, MethodEnv*)
{
    const double u = t / (d * 0.5);
    if (u < 1)
        return (c * -0.5) * (std::sqrt(1 - u * u) - 1) + b;
    // At the midpoint v is -1, the root is 0 and the result is b + c / 2, which meets the first
    // half.
    const double v = u - 2;
    return (c * 0.5) * (std::sqrt(1 - v * v) + 1) + b;
}

double cubicIn(VmObject*, double t, double b, double c, double d, MethodEnv*)
{
    const double u = t / d;
    return u * (u * (u * c)) + b;
}

double cubicOut(VmObject*, double t, double b, double c, double d, MethodEnv*)
{
    const double u = t / d - 1;
    // u runs from -1 to 0, so its cube plus 1 runs from 0 to 1. At half the duration that is 1 -
    // 0.125 = 0.875 of the change.
    return (u * (u * u) + 1) * c + b;
}

double cubicInOut(VmObject*, double t, double b, double c, double d, MethodEnv*)
{
    const double u = t / (d * 0.5);
    const double h = c * 0.5;
    if (u < 1)
        return u * (u * (h * u)) + b;
    // At the midpoint v is -1 and -1 + 2 leaves exactly h, the same value the first half reaches
    // at u = 1.
    const double v = u - 2;
    return h * (v * (v * v) + 2) + b;
}

// The one static constant of the class, its only class slot.
template <uint32_t Value>
Atom powerClassInit(VmObject* self, MethodEnv*)
{
    // The value is a template argument because a bound class initialiser receives no such
    // parameter; each constant therefore has its own instantiation, 0 for Linear and 2 for Cubic.
    self->writeSlot(0, razuvez::intAtom(Value));
    return razuvez::undefinedAtom;
}

Atom sineClassInit(VmObject* self, MethodEnv*)
{
    self->writeSlot(0, self->core()->atomFromDouble(kHalfPi));
    return razuvez::undefinedAtom;
}

// Linear has one curve bound under all four of its names, since easing in or out makes no
// difference to a straight line. Back and Circ use the empty class initialiser because they have
// no constant to store.
const GameBindings kEasingBindings{
    {compiled<&powerClassInit<0>>(methods::com_glidekit_easing_Linear_cinit)},
    {compiled<&coreplayer::api::superOnlyInstanceInit>(methods::com_glidekit_easing_Linear_iinit)},
    {compiled<&linear>(methods::com_glidekit_easing_Linear_static_easeNone)},
    {compiled<&linear>(methods::com_glidekit_easing_Linear_static_easeIn)},
    {compiled<&linear>(methods::com_glidekit_easing_Linear_static_easeOut)},
    {compiled<&linear>(methods::com_glidekit_easing_Linear_static_easeInOut)},
    {compiled<&sineClassInit>(methods::com_glidekit_easing_Sine_cinit)},
    {compiled<&coreplayer::api::superOnlyInstanceInit>(methods::com_glidekit_easing_Sine_iinit)},
    {compiled<&sineIn>(methods::com_glidekit_easing_Sine_static_easeIn)},
    {compiled<&sineOut>(methods::com_glidekit_easing_Sine_static_easeOut)},
    {compiled<&sineInOut>(methods::com_glidekit_easing_Sine_static_easeInOut)},
    {compiled<&coreplayer::api::emptyClassInit>(methods::com_glidekit_easing_Back_cinit)},
    {compiled<&coreplayer::api::superOnlyInstanceInit>(methods::com_glidekit_easing_Back_iinit)},
    {compiled<&backIn>(methods::com_glidekit_easing_Back_static_easeIn)},
    {compiled<&backOut>(methods::com_glidekit_easing_Back_static_easeOut)},
    {compiled<&backInOut>(methods::com_glidekit_easing_Back_static_easeInOut)},
    {compiled<&coreplayer::api::emptyClassInit>(methods::com_glidekit_easing_Circ_cinit)},
    {compiled<&coreplayer::api::superOnlyInstanceInit>(methods::com_glidekit_easing_Circ_iinit)},
    {compiled<&circIn>(methods::com_glidekit_easing_Circ_static_easeIn)},
    {compiled<&circOut>(methods::com_glidekit_easing_Circ_static_easeOut)},
    {compiled<&circInOut>(methods::com_glidekit_easing_Circ_static_easeInOut)},
    {compiled<&powerClassInit<2>>(methods::com_glidekit_easing_Cubic_cinit)},
    {compiled<&coreplayer::api::superOnlyInstanceInit>(methods::com_glidekit_easing_Cubic_iinit)},
    {compiled<&cubicIn>(methods::com_glidekit_easing_Cubic_static_easeIn)},
    {compiled<&cubicOut>(methods::com_glidekit_easing_Cubic_static_easeOut)},
    {compiled<&cubicInOut>(methods::com_glidekit_easing_Cubic_static_easeInOut)},
};

} // namespace

} // namespace vyr::game
