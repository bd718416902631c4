#include "vm/exec/AotHelpers.h"

#include <cstring>

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

constexpr int32_t kErrWrongBaseClass = 1108;

// A copy of the scope types compiled code passes, in the frame for the usual
// few and in the collector's scratch area beyond that, so that long scope
// stacks never grow the machine stack.
class ScopeTypesCopy {
public:
    static constexpr int32_t kFrameEntries = 500;

    ScopeTypesCopy(TVgc::GC* gc, const uintptr_t* types, int32_t count) : m_gc(gc), m_count(count)
    {
        m_entries = count <= kFrameEntries
                        ? m_frameEntries
                        : static_cast<uintptr_t*>(gc->stackAllocPush(size_t(count) * sizeof(uintptr_t), m_mark));
        if (count > 0)
            std::memcpy(m_entries, types, size_t(count) * sizeof(uintptr_t));
    }
    ~ScopeTypesCopy()
    {
        if (m_entries != m_frameEntries)
            m_gc->stackAllocPop(m_mark);
    }
    ScopeTypesCopy(const ScopeTypesCopy&) = delete;
    ScopeTypesCopy& operator=(const ScopeTypesCopy&) = delete;

    const uintptr_t* entries() const { return m_entries; }
    int32_t count() const { return m_count; }

private:
    TVgc::GC* m_gc;
    int32_t m_count;
    uintptr_t* m_entries;
    TVgc::ScratchMark m_mark;
    uintptr_t m_frameEntries[kFrameEntries];
};

// The types of the chain the running method sees, outermost first.
const ScopeTypes* runningScopeTypes(MethodEnv* env) { return env->scope() ? env->scope()->scopeTypes() : nullptr; }

void recordClassScopes(MethodEnv* env, Traits* classTraits, const uintptr_t* scopeTypes, Traits* appendedType,
                       int32_t scopeTypeCount)
{
    Traits* instanceTraits = classTraits->instanceTraits();
    if (classTraits->declaringScope() && instanceTraits->declaringScope())
        return;
    TVgc::GC* gc = env->core()->gc();
    ScopeTypes* classTypes;
    {
        const ScopeTypesCopy copy(gc, scopeTypes, scopeTypeCount);
        classTypes = ScopeTypes::create(gc, classTraits, runningScopeTypes(env), copy.entries(), copy.count(),
                                        appendedType, classTraits);
    }
    // The class object is the innermost scope of its instances' methods.
    ScopeTypes* instanceTypes = ScopeTypes::create(gc, instanceTraits, classTypes, nullptr, 0, classTraits, nullptr);
    classTraits->setDeclaringScope(classTypes);
    instanceTraits->setDeclaringScope(instanceTypes);
}

// The objects are laid out by the resolved Traits: whoever recorded the
// scopes, the sizes must be final before the class object is allocated.
void resolveClass(MethodEnv* env, Traits* classTraits)
{
    Toplevel* toplevel = env->toplevel();
    classTraits->resolveTraitsSignatures(toplevel);
    classTraits->instanceTraits()->resolveTraitsSignatures(toplevel);
}

// Known from the builtin block's load on, before the Function class object
// is made.
Traits* functionInstanceTraits(MethodEnv* env)
{
    if (Traits* traits = env->core()->builtinTraits().instanceTraits(BuiltinType::Function))
        return traits;
    ClassClosure* functionClass = ClassClosure::builtinClass(env->toplevel(), ClassClosure::kFunctionClassId);
    return functionClass ? functionClass->instanceTraits() : nullptr;
}

void recordFunctionScope(MethodEnv* env, MethodInfo* method, const uintptr_t* scopeTypes, Traits* appendedType,
                         int32_t scopeTypeCount)
{
    if (method->declaringScope())
        return;
    Toplevel* toplevel = env->toplevel();
    TVgc::GC* gc = env->core()->gc();
    Traits* functionTraits = functionInstanceTraits(env);
    const ScopeTypesCopy copy(gc, scopeTypes, scopeTypeCount);
    ScopeTypes* types =
        ScopeTypes::create(gc, functionTraits, runningScopeTypes(env), copy.entries(), copy.count(), appendedType,
                           nullptr);
    method->makeFunction(toplevel, types);
}

} // namespace

Atom aotNewObject(AotFrameLink* link, int32_t count, Atom* values)
{
    const int32_t pairs = count / 2;
    Atom* last = pairs > 0 ? values + 2 * pairs - 1 : values;
    return link->env()->newObject(last, pairs)->toAtom();
}

ArrayObject* aotNewArray(AotFrameLink* link, int32_t count, const Atom* values)
{
    return aotNewArrayInEnv(link->env(), values, count);
}

ArrayObject* aotNewArrayInEnv(MethodEnv* env, const Atom* values, int32_t count)
{
    return ArrayClass::of(env->toplevel())->newArrayFromValues(values, uint32_t(count));
}

ArrayObject* aotCreateArguments(MethodEnv* env, Atom* values, int32_t count)
{
    return env->createArguments(values, count);
}

VmObject* aotNewActivation(MethodEnv* env) { return env->newActivation(); }

Atom aotNewFunction(MethodEnv* env, int32_t methodIndex, const uintptr_t* scopeTypes, Traits* appendedType,
                    int32_t scopeTypeCount, Atom* scopeValues)
{
    PoolObject* pool = env->method()->pool();
    if (methodIndex < 0 || methodIndex >= pool->methodCount())
        env->toplevel()->throwVerifyError(kErrCorruptAbc);
    MethodInfo* method = pool->methodAt(methodIndex);
    recordFunctionScope(env, method, scopeTypes, appendedType, scopeTypeCount);
    return env->newFunction(method, scopeValues)->toAtom();
}

Atom aotNewClass(MethodEnv* env, int32_t classIndex, const uintptr_t* scopeTypes, VmObject* baseClass,
                 Traits* appendedType, int32_t scopeTypeCount, Atom* scopeValues)
{
    PoolObject* pool = env->method()->pool();
    Traits* classTraits = classIndex >= 0 && classIndex < pool->classCount() ? pool->classAt(classIndex) : nullptr;
    if (!classTraits)
        env->toplevel()->throwVerifyError(kErrCorruptAbc);
    // Only class objects have an instance table; anything else would be read
    // as one by the class creation.
    if (baseClass && !baseClass->dispatchTable()->instanceTable())
        env->toplevel()->throwVerifyError(kErrWrongBaseClass);
    PseudoFrame work(env->core(), "[newclass]");
    recordClassScopes(env, classTraits, scopeTypes, appendedType, scopeTypeCount);
    resolveClass(env, classTraits);
    ClassClosure* base = static_cast<ClassClosure*>(baseClass);
    ClassClosure* classObject = env->newClass(classTraits, base, env->scope(), scopeValues);
    // Environments made outside a loaded block have none to keep it.
    if (AbcEnv* block = env->abcEnv())
        block->registerClass(classIndex, classObject);
    return classObject->toAtom();
}

Atom aotNewCatchScope(AotFrameLink* link, Traits* catchTraits)
{
    return link->env()->newCatchScope(catchTraits)->toAtom();
}

} // namespace razuvez
