// The super expressions: every binding is looked up in the base class's
// Traits, so an override in the receiver's own class is passed by.

#include "vm/abc/Binding.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

constexpr int32_t kErrNotAFunction = 1006;
constexpr int32_t kErrAssignToMethod = 1037;
constexpr int32_t kErrCannotCreateProperty = 1056;
constexpr int32_t kErrPropertyNotFound = 1069;
constexpr int32_t kErrMethodNotFound = 1070;
constexpr int32_t kErrWriteReadOnly = 1074;
constexpr int32_t kErrReadWriteOnly = 1077;

Atom invoke(MethodEnv* env, int32_t argc, Atom* argv) { return env->method()->invoker()(env, argc, argv); }

} // namespace

Atom MethodEnv::callSuper(Atom receiver, const Multiname* name, int32_t argc, Atom* argv)
{
    DispatchTable* base = dispatchTable()->base();
    Traits* baseTraits = base ? base->traits() : nullptr;
    Toplevel* top = toplevel();
    const Binding binding = top->getBinding(baseTraits, *name);
    Atom function;
    switch (bindingKind(binding)) {
    case BindingKind::Method:
        argv[0] = receiver;
        return invoke(base->methodEnv(methodIdOf(binding)), argc, argv);
    case BindingKind::VarSlot:
    case BindingKind::ConstSlot:
        function = atomObject(receiver)->readSlot(slotIndexOf(binding));
        break;
    case BindingKind::Getter:
    case BindingKind::GetSet: {
        Atom getterArgs[] = {receiver};
        function = invoke(base->methodEnv(getterIdOf(binding)), 0, getterArgs);
        break;
    }
    case BindingKind::Setter:
        top->throwReferenceError(kErrReadWriteOnly, name, baseTraits);
    default:
        top->throwReferenceError(kErrMethodNotFound, name, baseTraits);
    }
    if (!isObjectAtom(function))
        top->throwTypeErrorName(kErrNotAFunction, "value");
    argv[0] = receiver;
    return atomObject(function)->call(argc, argv);
}

Atom MethodEnv::getSuper(Atom receiver, const Multiname* name)
{
    DispatchTable* base = dispatchTable()->base();
    Traits* baseTraits = base ? base->traits() : nullptr;
    Toplevel* top = toplevel();
    const Binding binding = top->getBinding(baseTraits, *name);
    switch (bindingKind(binding)) {
    case BindingKind::Method:
        return top->methodClosure(base, binding, receiver);
    case BindingKind::VarSlot:
    case BindingKind::ConstSlot:
        return atomObject(receiver)->readSlot(slotIndexOf(binding));
    case BindingKind::Getter:
    case BindingKind::GetSet: {
        Atom getterArgs[] = {receiver};
        return invoke(base->methodEnv(getterIdOf(binding)), 0, getterArgs);
    }
    case BindingKind::Setter:
        top->throwReferenceError(kErrReadWriteOnly, name, baseTraits);
    default:
        top->throwReferenceError(kErrPropertyNotFound, name, baseTraits);
    }
}

void MethodEnv::setSuper(Atom receiver, const Multiname* name, Atom value)
{
    DispatchTable* base = dispatchTable()->base();
    Traits* baseTraits = base ? base->traits() : nullptr;
    Toplevel* top = toplevel();
    const Binding binding = top->getBinding(baseTraits, *name);
    switch (bindingKind(binding)) {
    case BindingKind::VarSlot:
        atomObject(receiver)->writeSlot(slotIndexOf(binding), value);
        return;
    case BindingKind::ConstSlot:
    case BindingKind::Getter:
        top->throwReferenceError(kErrWriteReadOnly, name, baseTraits);
    case BindingKind::Setter:
    case BindingKind::GetSet: {
        Atom setterArgs[] = {receiver, value};
        invoke(base->methodEnv(setterIdOf(binding)), 1, setterArgs);
        return;
    }
    case BindingKind::Method:
        top->throwReferenceError(kErrAssignToMethod, name, baseTraits);
    default:
        top->throwReferenceError(kErrCannotCreateProperty, name, baseTraits);
    }
}

} // namespace razuvez
