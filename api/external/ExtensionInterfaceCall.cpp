/*
 * Finds the thread's running extension call and inspects script values for the interface
 * functions, which use the answers to choose a result code.
 */
#include "api/external/ExtensionInterfaceCall.h"

#include "api/external/ExtensionCallStack.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {

ExtensionContextObject* InterfaceCall::current() { return ExtensionCallStack::current(); }

bool InterfaceCall::isInstanceOf(ExtensionContextObject* context, razuvez::Atom value, uint32_t classId)
{
    if (!razuvez::isObjectAtom(value))
        return false;
    // The class is taken from the context's own toplevel, so an instance of another toplevel's
    // class need not match.
    auto* classObject = static_cast<razuvez::ClassClosure*>(context->toplevel()->builtinClass(classId));
    return razuvez::atomObject(value)->traits()->isSubtypeOf(classObject->instanceTraits());
}

bool InterfaceCall::errorIdOf(ExtensionContextObject* context, razuvez::Atom thrown, uint32_t& id)
{
    if (!razuvez::isObjectAtom(thrown))
        return false;
    // Reading errorID can itself run script and raise. That second error is dropped, and id keeps
    // its old value because it is assigned only after the conversion succeeds.
    razuvez::Atom ignored = razuvez::undefinedAtom;
    return run(
        context,
        [&] {
            razuvez::Toplevel* toplevel = context->toplevel();
            const razuvez::Atom value = toplevel->getPublicProperty(thrown, context->vmCore()->internCString("errorID"));
            id = context->vmCore()->convertToUint32(value);
        },
        ignored);
}

} // namespace coreplayer::api
