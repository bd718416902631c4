/*
 * Builds the Arrays that hold a call's arguments and its rest parameter. Both read the same boxed
 * layout, the receiver at argv[0] and the arguments from argv[1] on, with argc not counting the
 * receiver. The arguments Array also gets a callee, chosen by the flags of the method.
 */
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/core/FunctionEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

// A script's initialiser is neither a method of a class nor a function: its
// arguments have no callee.
Atom calleeOf(MethodEnv* env, Atom receiver)
{
    const uint32_t flags = env->method()->flags();
    if (flags & MethodInfo::kBoundToClass) {
        ClassClosure* closureClass = ClassClosure::builtinClass(env->toplevel(), ClassClosure::kMethodClosureClassId);
        return MethodClosure::create(closureClass, env, receiver)->toAtom();
    }
    // The cast needs an environment of such a method to be a FunctionEnv, the kind newFunction()
    // makes. One with no function object set falls through to null.
    if (flags & MethodInfo::kIsFunction) {
        if (FunctionObject* function = static_cast<FunctionEnv*>(env)->functionObject())
            return function->toAtom();
    }
    return nullObjectAtom;
}

} // namespace

ArrayObject* MethodEnv::createArguments(Atom* argv, int32_t argc)
{
    ArrayObject* arguments = ArrayClass::of(toplevel())->newArrayFromValues(argv + 1, uint32_t(argc));
    const Atom callee = core()->internCString("callee")->toAtom();
    arguments->setByAtom(callee, calleeOf(this, argv[0]));
    arguments->setEnumerableByAtom(callee, false);
    return arguments;
}

ArrayObject* MethodEnv::createRest(Atom* argv, int32_t argc)
{
    method()->resolveSignature(toplevel());
    const int32_t declared = method()->getMethodSignature()->paramCount();
    ArrayClass* arrayClass = ArrayClass::of(toplevel());
    // Without this test, 1 argument for 2 declared parameters would give -1, a huge count once
    // unsigned. With 5 arguments for 2 parameters, the copy starts at argv[3] and takes 3 values.
    if (argc <= declared)
        return arrayClass->newArray(0);
    return arrayClass->newArrayFromValues(argv + declared + 1, uint32_t(argc - declared));
}

} // namespace razuvez
