/*
 * Makes the XMLList class object and carries out calling and constructing it. Both operations
 * first turn a missing, null or undefined argument into the empty text. Construction then hands
 * every value that is not a list to the call path, and fills a fresh list from one that is.
 */
#include "vm/builtins/e4x/XmlListClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

ClassClosure* XmlListClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    // The traits' total size can exceed the C++ class, so the difference is allocated behind the
    // object.
    const size_t extra = classTable->traits()->totalSize() - sizeof(XmlListClass);
    return new (TVgc::GC::collectorOf(classTable), extra) XmlListClass(classTable);
}

XmlListClass::XmlListClass(DispatchTable* classTable) : ClassClosure(classTable) { createPrototype(); }

XmlListClass* XmlListClass::of(Toplevel* toplevel)
{
    return static_cast<XmlListClass*>(toplevel->builtinClasses()->getOrCreateClass(builtin::classes::XMLList));
}

namespace {

Atom argumentOrEmptyText(VmCore* core, int32_t argc, const Atom* argv)
{
    // argc does not count the receiver in argv[0]: with argc = 1 the argument is argv[1].
    const Atom value = argc > 0 ? argv[1] : undefinedAtom;
    return isNullOrUndefined(value) ? core->emptyString()->toAtom() : value;
}

} // namespace

Atom XmlListClass::call(int32_t argc, Atom* argv)
{
    return XmlListObject::toXmlList(toplevel(), argumentOrEmptyText(core(), argc, argv))->toAtom();
}

Atom XmlListClass::construct(int32_t argc, Atom* argv)
{
    const Atom value = argumentOrEmptyText(core(), argc, argv);
    if (!XmlListObject::fromAtom(value))
        return call(argc, argv);
    XmlListObject* list = newXmlListObject(this, nullObjectAtom, nullptr);
    list->appendValue(value);
    return list->toAtom();
}

} // namespace razuvez
