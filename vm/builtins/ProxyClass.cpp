/*
 * Builds the Proxy class object and resolves, once per class object, the bindings of the methods
 * that proxy instances forward to. Creation installs the instance factory, makes the prototype and
 * then fills the binding table. ProxyInstance later fetches this class object from its toplevel,
 * reads a binding and applies it to its own dispatch table.
 */
#include "vm/builtins/ProxyClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ProxyInstance.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

constexpr const char* kProxyUri = "http://zephyl.razuvez/utils/proxy";

// In the order the class object looks them up.
constexpr struct {
    // The order here need not follow the enum, and does not: nextValue precedes nextName. Each
    // result is stored under its own method value, so the pairing within an entry is what must
    // stay right.
    ProxyClass::Method method;
    const char* name;
} kProxyMethods[] = {
    {ProxyClass::kGetProperty, "getProperty"},     {ProxyClass::kSetProperty, "setProperty"},
    {ProxyClass::kHasProperty, "hasProperty"},     {ProxyClass::kDeleteProperty, "deleteProperty"},
    {ProxyClass::kCallProperty, "callProperty"},   {ProxyClass::kGetDescendants, "getDescendants"},
    {ProxyClass::kNextNameIndex, "nextNameIndex"}, {ProxyClass::kNextValue, "nextValue"},
    {ProxyClass::kNextName, "nextName"},
};

} // namespace

ClassClosure* ProxyClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&proxyInstanceFactory);
    const Traits* classTraits = classTable->traits();
    // The extra bytes hold the slots that follow the C++ object. With a total size of 96 and a
    // native size of 80, for instance, 16 bytes are added.
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        ProxyClass(classTable);
}

ProxyClass::ProxyClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    createPrototype();
    initProxyMethodNames();
}

VmObject* ProxyClass::proxyInstanceFactory(ClassClosure* classObject)
{
    // The table is that of the class being instantiated, so a subclass instance gets its own slot
    // room and its own overrides.
    DispatchTable* table = classObject->instanceTable();
    const Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ProxyInstance(table, classObject->prototype());
}

ProxyClass* ProxyClass::of(Toplevel* toplevel)
{
    // The lookup may create the class object on first use, so callers need not arrange for Proxy
    // to be set up beforehand.
    return static_cast<ProxyClass*>(toplevel->builtinClasses()->getOrCreateClass(kClassId));
}

void ProxyClass::initProxyMethodNames()
{
    VmCore* core = this->core();
    Namespace* proxyNamespace =
        core->internNamespace(core->newNamespaceFromAtoms(undefinedAtom, core->internCString(kProxyUri)->toAtom(),
                                                          Namespace::kPublic));
    Traits* instanceTraits = instanceTable()->traits();
    for (const auto& entry : kProxyMethods) {
        const Multiname name(proxyNamespace, core->internCString(entry.name));
        // Bindings are resolved against Proxy's own instance traits, yet serve subclasses as well:
        // an override keeps the method id of what it overrides, and ProxyInstance::route looks
        // that id up in the instance's table.
        m_bindings[entry.method] = toplevel()->getBinding(instanceTraits, name);
    }
}

bool ProxyClass::isAttribute(ProxyInstance*, Atom name, MethodEnv*)
{
    const QNameObject* qname = QNameObject::fromAtom(name);
    // An atom that is not a QName, such as a plain String, answers false and raises no error.
    return qname && qname->multiname().isAttribute();
}

} // namespace razuvez
