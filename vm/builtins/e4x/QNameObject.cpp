/*
 * Builds QName values and answers questions about them; the whole state is one Multiname record in
 * m_name. A single value is turned into that record by initFromValue, while a value that comes
 * with a namespace goes through nameFromValue. The accessors and the for-in methods then only read
 * the record, in which an unset name or namespace stands for "any".
 */
#include "vm/builtins/e4x/QNameObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

QNameObject::QNameObject(ClassClosure* qnameClass, Atom name, bool attribute)
    : VmObject(qnameClass->instanceTable(), qnameClass->prototype())
{
    initFromValue(name, attribute);
}

QNameObject::QNameObject(ClassClosure* qnameClass, Namespace* ns, Atom name, bool attribute)
    : VmObject(qnameClass->instanceTable(), qnameClass->prototype())
{
    Multiname record;
    record.setName(nameFromValue(name));
    record.setAttribute(attribute);
    // Without a namespace the record keeps the unset one it began with, so a null namespace with
    // "a" means a in any namespace.
    if (ns) {
        record.setNamespace(core()->internNamespace(ns));
        record.setQualified(true);
    }
    m_name.set(record);
}

// Null is the result for "*", and setName then records it as the any name.
String* QNameObject::nameFromValue(Atom value) const
{
    VmCore* core = this->core();
    String* name;
    if (const QNameObject* other = fromAtom(value))
        name = other->multiname().name();
    else if (value == undefinedAtom)
        name = core->emptyString();
    else
        name = core->internAtom(value);
    // Comparing pointers is enough because both strings are interned, so one text has one String.
    return name == core->coreStrings().get(CoreStrings::kAsterisk) ? nullptr : name;
}

QNameObject::QNameObject(ClassClosure* qnameClass, const Multiname& name)
    : VmObject(qnameClass->instanceTable(), qnameClass->prototype())
{
    m_name.set(name);
}

QNameObject* QNameObject::fromAtom(Atom value)
{
    if (!isObjectAtom(value))
        return nullptr;
    VmObject* object = atomObject(value);
    return object->traits()->builtinType() == BuiltinType::QName ? static_cast<QNameObject*>(object) : nullptr;
}

void QNameObject::initFromValue(Atom value, bool attribute)
{
    Multiname name;
    if (const QNameObject* other = fromAtom(value)) {
        name = other->multiname();
    } else {
        VmCore* core = this->core();
        String* text = value == undefinedAtom ? core->emptyString() : core->internAtom(value);
        // For "*" neither setter runs, and the record stays in its initial state: any name in any
        // namespace.
        if (text != core->coreStrings().get(CoreStrings::kAsterisk)) {
            name.setName(text);
            name.setNamespace(defaultXmlNamespace());
        }
    }
    // Only ever switched on: a QName copied with attribute false keeps the mark it had.
    if (attribute)
        name.setAttribute(true);
    m_name.set(name);
}

Namespace* QNameObject::defaultXmlNamespace() const
{
    VmCore* core = this->core();
    Namespace* ns = core->dxnsOrPublic();
    if (!ns)
        toplevel()->throwTypeError(kErrNoDefaultNamespace);
    return core->getVersionedNamespace(ns, core->currentApiVersion());
}

bool QNameObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // The record is embedded in this object, so its references have to be marked here.
    m_name.gcTrace(gc);
    return false;
}

// Steps 0, 1, 2 and back to 0, which ends the loop.
int32_t QNameObject::nextIndex(int32_t index) { return index == 0 || index == 1 ? index + 1 : 0; }

Atom QNameObject::nameAtIndex(int32_t index)
{
    const CoreStrings& strings = core()->coreStrings();
    if (index == 1)
        return strings.get(CoreStrings::kUri)->toAtom();
    if (index == 2)
        return strings.get(CoreStrings::kLocalName)->toAtom();
    return nullObjectAtom;
}

Atom QNameObject::valueAtIndex(int32_t index)
{
    if (index == 1)
        return getURI();
    if (index == 2)
        return localName()->toAtom();
    return undefinedAtom;
}

String* QNameObject::localName() const
{
    const Multiname& name = multiname();
    return name.isAnyName() ? core()->coreStrings().get(CoreStrings::kAsterisk) : name.name();
}

Atom QNameObject::getURI() const
{
    const Multiname& name = multiname();
    // Tested first, as there is then no namespace whose URI could be read below.
    if (name.isAnyNamespace())
        return nullObjectAtom;
    if (name.hasNamespaceSet() && name.namespaceCount() >= 2)
        return core()->emptyString()->toAtom();
    return name.namespaceAt(0)->uri()->toAtom();
}

} // namespace razuvez
