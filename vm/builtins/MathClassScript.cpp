// The script half of Math (its initialisers) and the registration of the
// class with its natives.

#include <limits>

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/MathClass.h"
#include "vm/builtins/NumberMethods.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

Atom mathConstructor(VmObject*, MethodEnv*) { return undefinedAtom; }

Atom mathClassInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    NumberMethods::initMathConstants(frame, self);
    NumberMethods::initOwnConstant(frame, self, "NegInfinity", frame.toAtom(-std::numeric_limits<double>::infinity()));
    return undefinedAtom;
}

NativeClassBinding mathClassBinding()
{
    NativeClassBinding binding =
        builtin::classBinding<&MathClass::createClass, MathClass>(builtin::classes::Math, builtin::kClassFlagA);
    binding.classSize = uint16_t(binding.classSize + MathClass::kSlotAreaSize);
    return binding;
}

namespace methods = builtin::methods;

const builtin::BuiltinBindings kMathBindings{
    {
        builtin::native<&MathClass::abs>(methods::Math_static_abs),
        builtin::native<&MathClass::acos>(methods::Math_static_acos),
        builtin::native<&MathClass::asin>(methods::Math_static_asin),
        builtin::native<&MathClass::atan>(methods::Math_static_atan),
        builtin::native<&MathClass::ceil>(methods::Math_static_ceil),
        builtin::native<&MathClass::cos>(methods::Math_static_cos),
        builtin::native<&MathClass::exp>(methods::Math_static_exp),
        builtin::native<&MathClass::floor>(methods::Math_static_floor),
        builtin::native<&MathClass::log>(methods::Math_static_log),
        builtin::native<&MathClass::round>(methods::Math_static_round),
        builtin::native<&MathClass::sin>(methods::Math_static_sin),
        builtin::native<&MathClass::sqrt>(methods::Math_static_sqrt),
        builtin::native<&MathClass::tan>(methods::Math_static_tan),
        builtin::native<&MathClass::atan2>(methods::Math_static_atan2),
        builtin::native<&MathClass::pow>(methods::Math_static_pow),
        builtin::native<&MathClass::max>(methods::Math_static_max),
        builtin::native<&MathClass::min>(methods::Math_static_min),
        builtin::native<&MathClass::_min>(methods::Math_static_private__min),
        builtin::native<&MathClass::_max>(methods::Math_static_private__max),
        builtin::native<&MathClass::random>(methods::Math_static_random),
    },
    {
        builtin::compiled<&mathConstructor>(methods::Math_iinit),
        builtin::compiled<&mathClassInit>(methods::Math_cinit),
    },
    {mathClassBinding()},
};

} // namespace

} // namespace razuvez
