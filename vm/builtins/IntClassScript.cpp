// The script half of int and the registration of the class.

#include <cmath>

#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/IntClass.h"
#include "vm/builtins/IntegerClassScript.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

// Supplies IntegerClassScript with all that is particular to int. kClassIndex is used to bind the
// class, while the prototype is looked up by IntClass::kClassId.
struct IntKind {
    using Value = int32_t;
    using ClassObject = IntClass;
    static constexpr int32_t kClassIndex = builtin::classes::int_;
    static constexpr const char* kToStringName = "int.prototype.toString";
    static constexpr const char* kValueOfName = "int.prototype.valueOf";
    static constexpr IntegerClassMethods kMethods{
        methods::int_iinit,
        methods::int_cinit,
        methods::int_AS3_toString,
        methods::int_AS3_valueOf,
        methods::int_AS3_toFixed,
        methods::int_AS3_toExponential,
        methods::int_AS3_toPrecision,
        methods::int_closure_toString,
        methods::int_closure_valueOf,
        methods::int_closure_toExponential,
        methods::int_closure_toPrecision,
        methods::int_closure_toFixed,
    };

    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation would
    // have a wider type.
    static Atom minValue() { return intAtom(-2147483647 - 1); }
    static Atom maxValue() { return intAtom(2147483647); }

    static bool isValue(Atom value)
    {
        // An int atom can hold more than 32 bits, so the tag alone does not settle it.
        if (isIntAtom(value))
            return atomIsInt32(value);
        if (!isDoubleAtom(value))
            return false;
        const double x = atomDouble(value);
        // A whole number stored as a double still counts: 3.0 passes, while 3.5 and 2147483648.0
        // fail. NaN fails the comparisons.
        return x >= -2147483648.0 && x <= 2147483647.0 && x == std::trunc(x);
    }
};

const builtin::BuiltinBindings kIntBindings = IntegerClassScript<IntKind>::bindings();

} // namespace

} // namespace razuvez
