/*
 * Makes the XML class object and turns the arguments of a call or of `new` into XML objects. Both
 * entries pass the argument through argumentOrEmptyText and XmlObject::toXml; construct alone goes
 * on to copy.
 */
#include "vm/builtins/e4x/XmlClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

ClassClosure* XmlClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    // The bytes the class object needs beyond its native part, allocated on top of
    // sizeof(XmlClass).
    const size_t extra = classTable->traits()->totalSize() - sizeof(XmlClass);
    return new (TVgc::GC::collectorOf(classTable), extra) XmlClass(classTable);
}

XmlClass::XmlClass(DispatchTable* classTable) : ClassClosure(classTable) { createPrototype(); }

XmlClass* XmlClass::of(Toplevel* toplevel)
{
    return static_cast<XmlClass*>(toplevel->builtinClasses()->getOrCreateClass(builtin::classes::XML));
}

namespace {

Atom argumentOrEmptyText(VmCore* core, int32_t argc, const Atom* argv)
{
    const Atom value = argc > 0 ? argv[1] : undefinedAtom;
    return isNullOrUndefined(value) ? core->emptyString()->toAtom() : value;
}

} // namespace

Atom XmlClass::call(int32_t argc, Atom* argv)
{
    return XmlObject::toXml(toplevel(), argumentOrEmptyText(core(), argc, argv))->toAtom();
}

Atom XmlClass::construct(int32_t argc, Atom* argv)
{
    const Atom value = argumentOrEmptyText(core(), argc, argv);
    XmlObject* xml = XmlObject::toXml(toplevel(), value);
    // The argument decides, not the result: new XML(x) for an XML x yields a separate tree, while
    // XML(x) hands back what toXml gave.
    const bool copied = XmlObject::fromAtom(value) || XmlListObject::fromAtom(value);
    return (copied ? xml->deepCopyObject() : xml)->toAtom();
}

void XmlClass::setSetting(uint8_t flag, bool on) { m_flags = on ? uint8_t(m_flags | flag) : uint8_t(m_flags & ~flag); }

} // namespace razuvez
