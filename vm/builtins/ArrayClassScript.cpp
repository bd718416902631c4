// The script half of Array: its class initialiser, its constructor and the
// private length setter; and the registration of the class and its natives.

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/GlobalFunctions.h"
#include "vm/core/Multiname.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

constexpr int32_t kErrArrayIndexNotInteger = 1005;
constexpr int32_t kErrInvalidArrayLength = 2108;
// The compatibility switch of the length check of set_length.
constexpr int32_t kStrictArrayLengthSwitch = 661330;

struct Constant {
    const char* name;
    int32_t value;
};

constexpr Constant kConstants[] = {
    {"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4}, {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16},
    {"length", 1},
};

// The `is uint` test.
bool isUintValue(Atom value)
{
    if (isIntAtom(value))
        return isUint32Value(atomInt(value));
    if (!isDoubleAtom(value))
        return false;
    const double d = atomDouble(value);
    return d >= 0 && d <= 4294967295.0 && double(uint32_t(d)) == d;
}

// Any of the public namespaces, as the block's own public names are
// versioned.
Multiname publicMember(CompiledFrame& frame, const char* text)
{
    return Multiname(frame.core()->publicNamespaces(), frame.core()->internCString(text));
}

Atom arrayClassInit(ArrayClass* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    for (const Constant& constant : kConstants)
        frame.initProperty(publicMember(frame, constant.name), self->toAtom(), intAtom(constant.value));
    return undefinedAtom;
}

// One Number argument is the length, which must be an integer from 0 to
// 2^32 - 1; any other arguments are the elements.
Atom arrayConstructor(ArrayObject* self, const Atom* rest, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Multiname length = publicMember(frame, "length");
    if (count == 1 && isNumberAtom(rest[0])) {
        const double value = frame.toNumber(rest[0]);
        const uint32_t asLength = uint32_t(frame.toInt32(rest[0]));
        if (double(asLength) != value)
            frame.throwError(Toplevel::kRangeErrorClass, kErrArrayIndexNotInteger, frame.toString(rest[0]));
        frame.setProperty(length, self->toAtom(), intAtom(asLength));
        return undefinedAtom;
    }
    frame.setProperty(length, self->toAtom(), intAtom(count));
    for (int32_t i = 0; i < count; ++i)
        self->setByIndex(uint32_t(i), rest[i]);
    return undefinedAtom;
}

Atom arraySetLength(ArrayObject* self, Atom value, uint32_t coerced, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Multiname length = publicMember(frame, "length");
    if (isUintValue(value)) {
        frame.setProperty(length, self->toAtom(), intAtom(frame.toUint32(value)));
        return undefinedAtom;
    }
    if (GlobalFunctions::compatSwitch(frame.toplevel(), kStrictArrayLengthSwitch))
        frame.throwError(Toplevel::kRangeErrorClass, kErrInvalidArrayLength, frame.toString(value));
    frame.setProperty(length, self->toAtom(), intAtom(coerced));
    return undefinedAtom;
}

namespace methods = builtin::methods;

const builtin::BuiltinBindings kArrayBindings{
    {
        builtin::native<&ArrayClass::getLength>(methods::Array_length_get),
        builtin::native<&ArrayClass::setLength>(methods::Array_length_set),
        builtin::native<&ArrayClass::pop>(methods::Array_AS3_pop),
        builtin::native<&ArrayClass::push>(methods::Array_AS3_push),
        builtin::native<&ArrayClass::unshift>(methods::Array_AS3_unshift),
        builtin::native<&ArrayClass::insertAt>(methods::Array_AS3_insertAt),
        builtin::native<&ArrayClass::removeAt>(methods::Array_AS3_removeAt),
    },
    {
        builtin::compiled<&arrayConstructor>(methods::Array_iinit),
        builtin::compiled<&arrayClassInit>(methods::Array_cinit),
        builtin::compiled<&arraySetLength>(methods::Array_private_set_length),
    },
    {builtin::classBinding<&ArrayClass::createClass, ArrayClass, ArrayObject>(builtin::classes::Array)},
};

} // namespace

} // namespace razuvez
