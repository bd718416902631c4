// The script half of uint and the registration of the class.

#include <cmath>

#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/IntegerClassScript.h"
#include "vm/builtins/UIntClass.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

struct UIntKind {
    using Value = uint32_t;
    using ClassObject = UIntClass;
    static constexpr int32_t kClassIndex = builtin::classes::uint;
    static constexpr const char* kToStringName = "uint.prototype.toString";
    static constexpr const char* kValueOfName = "uint.prototype.valueOf";
    static constexpr IntegerClassMethods kMethods{
        methods::uint_iinit,
        methods::uint_cinit,
        methods::uint_AS3_toString,
        methods::uint_AS3_valueOf,
        methods::uint_AS3_toFixed,
        methods::uint_AS3_toExponential,
        methods::uint_AS3_toPrecision,
        methods::uint_closure_toString,
        methods::uint_closure_valueOf,
        methods::uint_closure_toExponential,
        methods::uint_closure_toPrecision,
        methods::uint_closure_toFixed,
    };

    static Atom minValue() { return intAtom(0); }
    static Atom maxValue() { return VmCore::atomFromUint32(4294967295u); }

    static bool isValue(Atom value)
    {
        if (isIntAtom(value))
            return atomIsUint32(value);
        if (!isDoubleAtom(value))
            return false;
        const double x = atomDouble(value);
        return x >= 0 && x <= 4294967295.0 && x == std::trunc(x);
    }
};

const builtin::BuiltinBindings kUIntBindings = IntegerClassScript<UIntKind>::bindings();

} // namespace

} // namespace razuvez
