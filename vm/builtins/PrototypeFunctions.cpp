/*
 * Turns method indices into function objects and sets them as public properties on a class's
 * prototype, then marks the prototype's names not enumerable in one final step. The prototype is
 * read afresh from the class object at each step, never cached. The two free functions build the
 * names that builtin code uses to reach public and AS3 members.
 */
#include "vm/builtins/PrototypeFunctions.h"

#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/ObjectClass.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

PrototypeFunctions::PrototypeFunctions(CompiledFrame& frame, ClassClosure* classObject)
    : m_frame(frame), m_classObject(classObject)
{
}

void PrototypeFunctions::storeOnPrototype(const char* name, Atom function)
{
    VmObject* prototype = m_classObject->prototype();
    if (!prototype)
        m_frame.throwError(Toplevel::kTypeErrorClass, kErrNullObjectReference);
    m_frame.setProperty(builtinName(m_frame, name), prototype->toAtom(), function);
}

void PrototypeFunctions::store(const char* name, int32_t methodIndex)
{
    storeOnPrototype(name, m_frame.newFunction(methodIndex));
}

void PrototypeFunctions::storeTwice(const char* first, const char* second, int32_t methodIndex)
{
    // The function object is made once, outside storeOnPrototype, so that both names share one
    // identity; two calls to store would create two distinct objects.
    const Atom function = m_frame.newFunction(methodIndex);
    storeOnPrototype(first, function);
    storeOnPrototype(second, function);
}

void PrototypeFunctions::hideAll()
{
    VmObject* prototype = m_classObject->prototype();
    // A missing prototype raises nothing at this point; it is passed on as the null object atom.
    ObjectClass::dontEnumPrototype(m_frame.env(), prototype ? prototype->toAtom() : nullObjectAtom);
}

Multiname builtinName(CompiledFrame& frame, const char* name)
{
    VmCore* core = frame.core();
    return Multiname(core->publicNamespaces(), core->internCString(name));
}

Multiname as3Name(CompiledFrame& frame, const char* name)
{
    // Object's instance traits bind isPrototypeOf in the AS3 namespace only
    // (the prototype function of that name is a dynamic property).
    VmCore* core = frame.core();
    Traits* objectTraits = ClassClosure::builtinClass(frame.toplevel(), ClassClosure::kObjectClassId)->instanceTraits();
    Namespace* as3 = nullptr;
    // The lookup goes by name alone and writes the namespace it finds into as3. That namespace is
    // then paired with the requested name, so as3Name(frame, "exec") yields exec in the namespace
    // that Object's isPrototypeOf is bound in.
    objectTraits->getBindings()->names().getName(core->internCString("isPrototypeOf"), as3);
    return Multiname(as3, core->internLatin1(name));
}

} // namespace razuvez
