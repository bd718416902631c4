/*
 * Builds the class object of Function and runs functions for call and apply. The constructor
 * enters the class in the toplevel, then gets its prototype by running the class's own static
 * createEmptyFunction method; construct takes the same path for a new function. The instance
 * natives ask the closure for a coerced receiver and for its environment, and hand both to the
 * execution manager. A closure with no environment left gives length 0, and undefined from call
 * and apply.
 */
#include "vm/builtins/FunctionClass.h"

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/builtins/ErrorClass.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/builtins/ObjectClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/exec/NativeArgumentBuffer.h"

namespace razuvez {

namespace {

constexpr uint32_t kEvalErrorClassId = 19;
constexpr int32_t kFunctionBodyTextError = 1066;
constexpr int32_t kApplyNeedsArrayError = 1116;

// The environment of a method of the class in the class's own table.
MethodEnv* staticMethodEnv(ClassClosure* classObject, int32_t methodIndex)
{
    // The index counts methods of the pool, not slots of this table, so the MethodInfo is found
    // first and the slots are searched for the environment that carries it. Slots may be empty.
    DispatchTable* table = classObject->dispatchTable();
    MethodInfo* method = table->traits()->pool()->methodAt(methodIndex);
    for (uint32_t i = 0; i < table->methodCount(); ++i) {
        MethodEnv* env = table->methodEnv(i);
        if (env && env->method() == method)
            return env;
    }
    return nullptr;
}

bool isArray(VmCore* core, Atom value)
{
    Traits* arrayType = core->builtinTraits().instanceTraits(BuiltinType::Array);
    // Null is ruled out before atomObject is dereferenced. Instances of Array subclasses pass too.
    return arrayType && isObjectAtom(value) && !isNull(value) && atomObject(value)->traits()->isSubtypeOf(arrayType);
}

} // namespace

ClassClosure* FunctionClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    // Room for what the Traits lay out beyond the C++ object; the subtraction is unsigned, so
    // totalSize must be at least sizeof(FunctionClass).
    const size_t extra = classTable->traits()->totalSize() - sizeof(FunctionClass);
    return new (TVgc::GC::collectorOf(classTable), extra) FunctionClass(classTable);
}

FunctionClass::FunctionClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    Toplevel* top = toplevel();
    top->setCoreClass(Toplevel::CoreClass::Function, this);
    top->builtinClasses()->setClass(kFunctionClassId, this);
    VmObject* emptyFunction = createEmptyFunction();
    setPrototype(emptyFunction);
    // Object's prototype must exist by now, since it becomes the delegate. completeLinks runs
    // last, when Function is registered and has its prototype.
    ObjectClass* objectClass = static_cast<ObjectClass*>(builtinClass(top, kObjectClassId));
    emptyFunction->setDelegate(objectClass->prototype());
    objectClass->completeLinks();
}

FunctionObject* FunctionClass::createEmptyFunction()
{
    MethodEnv* env = staticMethodEnv(this, builtin::methods::Function_static_createEmptyFunction);
    // argc does not count the receiver: with 0 arguments argv still holds one atom, here the class
    // itself.
    Atom argv[1] = {toAtom()};
    const Atom made = env->method()->invoker()(env, 0, argv);
    return static_cast<FunctionObject*>(atomObject(made));
}

Atom FunctionClass::construct(int32_t argc, Atom*)
{
    // Only the count matters, so even an empty body text raises the error.
    if (argc > 0) {
        auto* evalError = static_cast<ErrorClass*>(toplevel()->builtinClass(kEvalErrorClassId));
        evalError->throwError(kFunctionBodyTextError);
    }
    return createEmptyFunction()->toAtom();
}

// A weak method closure whose method died has no environment left and
// answers as a function without parameters.
int32_t FunctionClass::getLength(FunctionObject* self, MethodEnv*)
{
    MethodEnv* callee = self->callEnvironment();
    return callee ? callee->method()->getMethodSignature()->paramCount() : 0;
}

Atom FunctionClass::as3Call(FunctionObject* self, Atom thisArg, const Atom* args, int32_t argc, MethodEnv*)
{
    const Atom receiver = self->coerceReceiver(thisArg);
    MethodEnv* callee = self->callEnvironment();
    return callee ? self->core()->execMgr()->callWithArgs(callee, receiver, argc, args) : undefinedAtom;
}

Atom FunctionClass::as3Apply(FunctionObject* self, Atom thisArg, Atom argArray, MethodEnv*)
{
    // Coerced before argArray is examined, so a receiver that cannot be coerced is reported ahead
    // of a bad array.
    const Atom receiver = self->coerceReceiver(thisArg);
    VmCore* core = self->core();
    MethodEnv* callee = self->callEnvironment();
    if (isNullOrUndefined(argArray))
        return callee ? core->execMgr()->callWithArgs(callee, receiver, 0, nullptr) : undefinedAtom;
    if (!isArray(core, argArray))
        self->toplevel()->throwTypeError(kApplyNeedsArrayError);
    VmObject* array = atomObject(argArray);
    // Read once, so that the buffer size and the loop bound agree.
    const uint32_t count = array->getLengthProperty();
    NativeArgumentBuffer values(core->gc(), count);
    Atom* atoms = reinterpret_cast<Atom*>(values.slots());
    for (uint32_t i = 0; i < count; ++i)
        atoms[i] = array->getByIndex(i);
    // The environment is tested last: for a dead method closure a non-array still raises 1116, and
    // the elements are still read.
    return callee ? core->execMgr()->callWithArgs(callee, receiver, int32_t(count), atoms) : undefinedAtom;
}

} // namespace razuvez
