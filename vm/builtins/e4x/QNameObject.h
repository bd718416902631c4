#pragma once

// The native instance of QName: the name of an XML element or attribute as
// a local name and a namespace, either of which may be "any".

#include <cstddef>

#include "vm/core/Atom.h"
#include "vm/core/HeapMultiname.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class ClassClosure;
class Multiname;

class QNameObject final : public VmObject {
public:

    // The one-value construction: a QName's name, namespace and flags are
    // copied; "*" is the any name in any namespace; any other value names a
    // local name (undefined the empty one) in the default XML namespace,
    // TypeError 1082 without one. The attribute switch marks the name as an
    // attribute's.
    QNameObject(ClassClosure* qnameClass, Atom name, bool attribute);
    // The two-value construction: a QName gives its name, undefined the
    // empty one, "*" the any name; a null namespace is any namespace,
    // another is interned and qualifies the name.
    QNameObject(ClassClosure* qnameClass, Namespace* ns, Atom name, bool attribute);
    // The record copied unchanged.
    QNameObject(ClassClosure* qnameClass, const Multiname& name);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // A for-in loop sees "uri" then "localName".
    Atom nameAtIndex(int32_t index) override;
    Atom valueAtIndex(int32_t index) override;
    int32_t nextIndex(int32_t index) override;

    const Multiname& multiname() const { return m_name.get(); }
    // "*" for the any name.
    String* localName() const;
    // Null when in any namespace; the empty string for a set of two or more
    // namespaces; else the namespace's URI.
    Atom getURI() const;

    // The QName object an atom holds, null for any other value.
    static QNameObject* fromAtom(Atom value);

private:
    void initFromValue(Atom name, bool attribute);
    String* nameFromValue(Atom value) const;
    Namespace* defaultXmlNamespace() const;

    HeapMultiname m_name;
};

} // namespace razuvez
