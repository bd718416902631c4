/*
 * Makes QName objects for script calls, for `new` and for native callers. Calls that cannot return
 * their argument as it is pass on to construct, which chooses between the one-value form and the
 * namespace-and-name form. Instances are allocated on the collector's heap and receive this class
 * object.
 */
#include "vm/builtins/e4x/QNameClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/Namespace.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

ClassClosure* QNameClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    // The traits' total size covers the C++ object and the storage behind it; the part beyond the
    // object is requested as extra bytes. The total must not be smaller than the object, since the
    // subtraction is unsigned.
    const size_t extra = classTable->traits()->totalSize() - sizeof(QNameClass);
    return new (TVgc::GC::collectorOf(classTable), extra) QNameClass(classTable);
}

QNameClass::QNameClass(DispatchTable* classTable) : ClassClosure(classTable) { createPrototype(); }

QNameClass* QNameClass::of(Toplevel* toplevel)
{
    return static_cast<QNameClass*>(toplevel->builtinClasses()->getOrCreateClass(kClassId));
}

QNameObject* QNameClass::fromValue(Atom value, bool attribute)
{
    return new (gc()) QNameObject(this, value, attribute);
}

QNameObject* QNameClass::fromMultiname(const Multiname& name) { return new (gc()) QNameObject(this, name); }

Atom QNameClass::call(int32_t argc, Atom* argv)
{
    // argc leaves out the receiver, so the first argument is argv[1].
    if (argc == 1 && QNameObject::fromAtom(argv[1]))
        return argv[1];
    return construct(argc, argv);
}

Atom QNameClass::construct(int32_t argc, Atom* argv)
{
    if (argc == 0)
        return fromValue(undefinedAtom, false)->toAtom();
    if (argc == 1)
        return QNameObject::fromAtom(argv[1]) ? argv[1] : fromValue(argv[1], false)->toAtom();
    // An undefined namespace is as good as none. Unlike the one-argument case, a QName given as
    // the name still yields a new object here.
    if (argv[1] == undefinedAtom)
        return fromValue(argv[2], false)->toAtom();
    return (new (gc()) QNameObject(this, namespaceArgument(argv[1]), argv[2], false))->toAtom();
}

// Null is any namespace; any other value not a Namespace names a URI.
Namespace* QNameClass::namespaceArgument(Atom value)
{
    if (isNull(value))
        return nullptr;
    if (isNamespaceAtom(value))
        return atomNamespace(value);
    return namespaceFromUri(core(), value);
}

Namespace* QNameClass::namespaceFromUri(VmCore* core, Atom value)
{
    // Without this step a QName would be passed on whole instead of its URI. One with a null URI
    // has none to offer and is passed on as it is.
    if (const QNameObject* qname = QNameObject::fromAtom(value); qname && !isNull(qname->getURI()))
        value = qname->getURI();
    return core->newNamespaceFromUri(value, Namespace::kPublic);
}

String* QNameClass::getLocalName(QNameObject* self, MethodEnv*) { return self->localName(); }

Atom QNameClass::getUri(QNameObject* self, MethodEnv*) { return self->getURI(); }

} // namespace razuvez
