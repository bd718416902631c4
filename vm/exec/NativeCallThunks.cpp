#include "vm/exec/NativeCallThunks.h"

#include <algorithm>
#include <cstring>

#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/exec/FfiInterfaceCache.h"
#include "vm/exec/NativeArgumentBuffer.h"
#include "vm/exec/NativeMarshaller.h"

namespace razuvez {

namespace {

bool passesExtraValues(const MethodInfo* method)
{
    return (method->flags() & (MethodInfo::kNeedArguments | MethodInfo::kNeedRest)) ||
           (method->flags2() & MethodInfo::kTakesArgumentValues);
}

// The declared slots with every omitted optional parameter's default.
void fillDefaults(Toplevel* toplevel, const MethodSignature* signature, int32_t argc, uint64_t* slots)
{
    const int32_t firstOptional = signature->requiredParamCount() + 1;
    for (int32_t i = argc + 1; i <= signature->paramCount(); ++i)
        slots[i] = NativeMarshaller::argumentSlot(toplevel, signature->optionalDefault(i - firstOptional),
                                                  signature->paramType(i));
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
    // The atoms behind the declared slots, from which the code builds its
    // rest or arguments array.
    uint64_t* extraValues = args + paramCount + 1;
    int32_t extraCount = std::max(0, argc - paramCount);
    if (shape.passesExtraValues) {
        values[n++] = &extraValues;
        values[n++] = &extraCount;
    }
    values[n] = &env;
    return core->execMgr()->ffiInterfaces().call(gc, shape, method->nativeHandler().native.function, values);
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

} // namespace

uintptr_t aotInvokeGpr(MethodEnv* env, int32_t argc, uint64_t* args) { return callCode(env, argc, args); }

double aotInvokeFpr(MethodEnv* env, int32_t argc, uint64_t* args)
{
    const uint64_t bits = callCode(env, argc, args);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace razuvez
