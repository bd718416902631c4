/*
 * Converts script values and multinames into the names used for XML access. Text passes through
 * readXmlNameText, which splits off the attribute marker and recognises the wildcard, while QName
 * objects already carry that information and are copied or reused. Unqualified element access also
 * searches the default XML namespace, which is added to the namespaces of the source name.
 */
#include "vm/core/Toplevel.h"

#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr char16_t kAtSign = u'@';

bool startsWithAtSign(const String* text) { return text->length() > 0 && text->charCodeAtIndex(0) == kAtSign; }

// Compares with equals rather than by pointer, and skips null members, which a set may contain.
bool containsNamespace(const Multiname& name, const Namespace* ns)
{
    for (int32_t i = 0; i < name.namespaceCount(); ++i) {
        const Namespace* member = name.namespaceAt(i);
        if (member && member->equals(ns))
            return true;
    }
    return false;
}

} // namespace

Namespace* Toplevel::defaultXmlNamespace()
{
    Namespace* ns = m_core->dxnsOrPublic();
    if (!ns)
        throwTypeError(kErrNoDefaultNamespace);
    return ns;
}

void Toplevel::toXmlName(Atom value, Multiname& name)
{
    if (isNullOrUndefined(value))
        throwTypeError(kErrUndefinedTerm);
    if (const QNameObject* qname = QNameObject::fromAtom(value)) {
        const Multiname& source = qname->multiname();
        // Only the first namespace of the QName is carried over, together with its attribute flag.
        // Its name is copied as it is, with no parsing for "@" or "*".
        name = Multiname(source.namespaceAt(0), source.name());
        name.setAttribute(source.isAttribute());
        return;
    }
    // Starts with a public name whose text is null; readXmlNameText then fills in the text and the
    // attribute flag.
    name = Multiname(m_core->publicNamespaceForCurrentApi(), nullptr);
    readXmlNameText(m_core->convertToString(value), name);
}

void Toplevel::toXmlMultiname(const Multiname& source, Multiname& name)
{
    // Starting from a copy keeps the source's flags. A name that already matches any namespace
    // needs no default namespace, so that step is skipped and cannot raise for it.
    name = source;
    if (!source.isAnyNamespace()) {
        Namespace* dxns = defaultXmlNamespace();
        if (!containsNamespace(source, dxns))
            name.setNamespaceSet(namespacesWith(source, dxns));
    }
    // A null name already means any name and has no text to parse.
    if (source.name())
        readXmlNameText(source.name(), name);
}

QNameObject* Toplevel::toAttributeName(Atom value)
{
    if (isNullOrUndefined(value) || isBooleanAtom(value) || isNumberAtom(value))
        throwTypeError(kErrUndefinedTerm);
    // The QName test must precede the general object test, which would flatten a QName to its
    // string and lose its namespace. A QName that is already an attribute is returned itself,
    // without a new allocation.
    if (QNameObject* qname = QNameObject::fromAtom(value)) {
        if (qname->multiname().isAttribute())
            return qname;
        return newAttributeQName(value);
    }
    if (isObjectAtom(value))
        return newAttributeQName(m_core->convertToString(value)->toAtom());
    if (isNamespaceAtom(value))
        return newAttributeQName(atomNamespace(value)->uri()->toAtom());
    return newAttributeQName(value);
}

// "@" marks an attribute name; "*", with or without it, stands for any name.
void Toplevel::readXmlNameText(String* text, Multiname& name)
{
    // "@id" sets the attribute flag and leaves "id"; "@*" sets the flag and ends as any name. The
    // flag is never cleared here, so one set by the caller survives text without "@".
    if (startsWithAtSign(text)) {
        name.setAttribute(true);
        text = m_core->internSubstring(text, 1, text->length());
    } else {
        text = m_core->internStringObject(text);
    }
    // A pointer comparison, which works only because both branches above intern the text.
    const bool anyName = text == m_core->coreStrings().get(CoreStrings::kAsterisk);
    name.setName(anyName ? nullptr : text);
}

NamespaceSet* Toplevel::namespacesWith(const Multiname& source, Namespace* extra)
{
    const int32_t count = source.namespaceCount();
    // Builds a new set and leaves the source's namespaces untouched. With two namespaces in the
    // source the result has three, and the extra one sits at index 2.
    NamespaceSet* set = m_core->newNamespaceSet(count + 1);
    for (int32_t i = 0; i < count; ++i)
        set->setAt(i, source.namespaceAt(i));
    set->setAt(count, extra);
    return set;
}

QNameObject* Toplevel::newAttributeQName(Atom value)
{
    auto* qnameClass = static_cast<ClassClosure*>(builtinClass(kQNameClassId));
    return new (m_core->gc()) QNameObject(qnameClass, value, true);
}

} // namespace razuvez
