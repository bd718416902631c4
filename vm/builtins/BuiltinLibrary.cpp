/*
 * Builds a core's builtin pool: a new domain, a loader given the compiled record, the native class
 * and method bindings, then the parse. The bindings go in before the parse, and the core receives
 * the pool only after its methods carry the builtin flag.
 */
#include "vm/builtins/BuiltinLibrary.h"

#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/Domain.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace builtin {

// The header declares the array without a size, so the closing null entry is what marks its end.
const char* const kBuiltinVersionedUris[] = {
    "__AS3__.vec", "vm2.intrinsics.memory", "razuvez", "zephyl.concurrent", "zephyl.errors", "zephyl.net", "zephyl.utils",
    nullptr,
};

} // namespace builtin

namespace {

// Interrupts found while a builtin method runs wait until it returns.
void markBuiltinMethods(PoolObject* pool)
{
    for (int32_t i = 0; i < pool->methodCount(); ++i)
        pool->methodAt(i)->setFlags(MethodInfo::kBuiltinPool);
}

} // namespace

PoolObject* loadBuiltinAbc(VmCore* core)
{
    Domain* domain = Domain::create(core, nullptr);
    NativeAbcLoader loader(core, builtin::kBuiltinVersionedUris, &builtin::kBuiltinAbcRecord, builtin::kMethodCount,
                           builtin::kClassCount);
    loader.addClassBindings(builtin::nativeClassBindings());
    loader.addMethodBindings(builtin::nativeMethodBindings());
    PoolObject* pool = loader.parse(domain);
    markBuiltinMethods(pool);
    core->setBuiltinPool(pool, domain);
    return pool;
}

} // namespace razuvez
