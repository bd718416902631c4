#include "vm/exec/NativeCallThunks.h"

#include <algorithm>
#include <cstring>

#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/exec/FfiInterfaceCache.h"
#include "vm/exec/NativeArgumentBuffer.h"
#include "vm/exec/NativeMarshaller.h"

// The general thunk below is an alias of a function that returns a word and
// a double, which lands in both return registers under the x86-64 System V
// convention only; any other target needs a thunk of its own.
#if !defined(__x86_64__) || defined(_WIN64)
#error "aotInvokeGpr relies on the x86-64 System V return registers: write a general thunk for this target"
#endif

namespace razuvez {

namespace {

// The result of a call in both return registers of the x86-64 C convention:
// a structure of a word and a double comes back in rax and xmm0. So the
// general thunk serves callers that read either register, and a Number
// reaches a caller that expects one intact.
struct ThunkResult {
    uint64_t word;
    double number;
};

bool passesExtraValues(const MethodInfo* method)
{
    return (method->flags() & (MethodInfo::kNeedArguments | MethodInfo::kNeedRest)) ||
           (method->flags2() & MethodInfo::kTakesArgumentValues);
}

bool needsArgumentsArray(const MethodInfo* method)
{
    return (method->flags() & MethodInfo::kNeedArguments) || (method->flags2() & MethodInfo::kTakesArgumentValues);
}

// A slot of the declared type as an atom. Integers and booleans are read
// from the low half only; a null Object word is the null atom.
Atom boxNativeValue(VmCore* core, uint64_t slot, Traits* type)
{
    switch (type ? type->builtinType() : BuiltinType::Any) {
    case BuiltinType::Object:
        return (slot & kAtomKindMask) ? Atom(slot) : Atom(slot | kObjectType);
    case BuiltinType::Boolean:
    case BuiltinType::Int:
    case BuiltinType::Uint:
        return NativeMarshaller::resultAtom(core, uint32_t(slot), type);
    default:
        return NativeMarshaller::resultAtom(core, slot, type);
    }
}

// The declared slots with every omitted optional parameter's default.
void fillDefaults(Toplevel* toplevel, const MethodSignature* signature, int32_t argc, uint64_t* slots)
{
    const int32_t firstOptional = signature->requiredParamCount() + 1;
    for (int32_t i = argc + 1; i <= signature->paramCount(); ++i)
        slots[i] = NativeMarshaller::argumentSlot(toplevel, signature->optionalDefault(i - firstOptional),
                                                  signature->paramType(i));
}

// What a method with a rest parameter or `arguments` gets after its declared
// parameters: a copy of the values of the array made for it, and their count.
struct ExtraValues {
    ArrayObject* array = nullptr;
    Atom* values = nullptr;
    int32_t count = 0;
};

// Every passed value boxed, the receiver first.
ArrayObject* argumentsArray(MethodEnv* env, const MethodSignature* signature, int32_t argc, const uint64_t* args)
{
    VmCore* core = env->core();
    NativeArgumentBuffer boxed(core->gc(), uint64_t(argc) + 1);
    for (int32_t i = 0; i <= argc; ++i) {
        Traits* type = i <= signature->paramCount() ? signature->paramType(i) : nullptr;
        boxed.slots()[i] = boxNativeValue(core, args[i], type);
    }
    return ArrayClass::of(env->toplevel())->newArrayFromValues(boxed.slots(), uint32_t(argc) + 1);
}

// The values beyond the declared parameters, which arrive as atoms.
ArrayObject* restArray(MethodEnv* env, const MethodSignature* signature, int32_t argc, const uint64_t* args)
{
    const int32_t count = std::max(0, argc - signature->paramCount());
    ArrayClass* arrayClass = ArrayClass::of(env->toplevel());
    if (count == 0)
        return arrayClass->newArray(0);
    return arrayClass->newArrayFromValues(args + signature->paramCount() + 1, uint32_t(count));
}

ExtraValues extraValues(MethodEnv* env, const MethodSignature* signature, int32_t argc, const uint64_t* args)
{
    ExtraValues extra;
    const bool arguments = needsArgumentsArray(env->method());
    extra.array = arguments ? argumentsArray(env, signature, argc, args) : restArray(env, signature, argc, args);
    extra.values = extra.array->copyDenseValues();
    extra.count = int32_t(extra.array->getLength()) - (arguments ? 1 : 0);
    return extra;
}

// Small value lists stay in the frame; long ones go where the buffer puts them.
constexpr int32_t kFrameValues = 16;

uint64_t callWithValues(MethodEnv* env, MethodSignature* signature, int32_t argc, uint64_t* args, uint64_t* declared)
{
    MethodInfo* method = env->method();
    VmCore* core = env->core();
    TVgc::GC* gc = core->gc();
    const int32_t paramCount = signature->paramCount();
    const FfiCallShape shape = FfiCallShape::of(signature, passesExtraValues(method));
    void* frameValues[kFrameValues];
    NativeArgumentBuffer longValues(gc, shape.valueCount() > kFrameValues ? uint64_t(shape.valueCount()) : 0);
    void** values = shape.valueCount() > kFrameValues ? reinterpret_cast<void**>(longValues.slots()) : frameValues;
    for (int32_t i = 0; i <= paramCount; ++i)
        values[i] = &declared[i];
    int32_t n = paramCount + 1;
    ExtraValues extra;
    if (shape.passesExtraValues) {
        extra = extraValues(env, signature, argc, args);
        values[n++] = &extra.values;
        values[n++] = &extra.count;
    }
    values[n] = &env;
    const uint64_t result = core->execMgr()->ffiInterfaces().call(gc, shape, method->nativeHandler().native.function, values);
    // The array counts the values the callee was given until the call is over.
    asm volatile("" : : "r"(extra.array) : "memory");
    return result;
}

uint64_t callWithDefaults(MethodEnv* env, MethodSignature* signature, int32_t argc, uint64_t* args)
{
    NativeArgumentBuffer declared(env->core()->gc(), uint64_t(signature->paramCount()) + 1);
    std::memcpy(declared.slots(), args, sizeof(uint64_t) * size_t(argc + 1));
    fillDefaults(env->toplevel(), signature, argc, declared.slots());
    return callWithValues(env, signature, argc, args, declared.slots());
}

uint64_t callCode(MethodEnv* env, int32_t argc, uint64_t* args)
{
    MethodSignature* signature = env->method()->getMethodSignature();
    const int32_t paramCount = signature->paramCount();
    if (argc < signature->requiredParamCount() || (argc > paramCount && !signature->needsArgArray()))
        env->throwArgumentCountError(argc);
    if (argc < paramCount)
        return callWithDefaults(env, signature, argc, args);
    return callWithValues(env, signature, argc, args, args);
}

double numberOfBits(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// Callers reach this function through pointer types of another result type
// (see below), so it carries no function-type record for clang's sanitizer.
#if defined(__clang__)
#define RAZUVEZ_UNCHECKED_FUNCTION_TYPE __attribute__((no_sanitize("function")))
#else
#define RAZUVEZ_UNCHECKED_FUNCTION_TYPE
#endif
extern "C" RAZUVEZ_UNCHECKED_FUNCTION_TYPE ThunkResult razuvezInvokeCompiledCode(MethodEnv* env, int32_t argc,
                                                                                uint64_t* args)
{
    const uint64_t word = callCode(env, argc, args);
    const bool number = NativeMarshaller::returnsNumber(env->method()->getMethodSignature()->returnType());
    return {word, number ? numberOfBits(word) : 0.0};
}

// The general thunk is the function above under the declared name: its
// callers read rax, those that expect a Number read xmm0.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif
uintptr_t aotInvokeGpr(MethodEnv* env, int32_t argc, uint64_t* args) __attribute__((alias("razuvezInvokeCompiledCode")));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

double aotInvokeFpr(MethodEnv* env, int32_t argc, uint64_t* args) { return numberOfBits(callCode(env, argc, args)); }

} // namespace razuvez
