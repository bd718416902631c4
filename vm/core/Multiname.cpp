/*
 * Keeps a name's single namespace or namespace set behind one untyped pointer, and matches and
 * prints names through it. The set flag alone tells what the pointer is, so the setters change
 * both together and the readers test the flag before casting. Matching and printing go through
 * namespaceCount and namespaceAt, which make a single namespace look like a set of one.
 */
#include "vm/core/Multiname.h"

#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/TextWriter.h"

namespace razuvez {

void Multiname::setNamespace(Namespace* ns)
{
    m_flags &= ~kNamespaceSet;
    m_namespace = ns;
}

void Multiname::setNamespaceSet(NamespaceSet* set)
{
    m_flags |= kNamespaceSet;
    m_namespace = set;
}

int32_t Multiname::namespaceCount() const
{
    // A single namespace counts as 1 even when it is null, so callers of namespaceAt must still
    // test the result.
    if (!hasNamespaceSet())
        return 1;
    const NamespaceSet* set = namespaceSet();
    return set ? set->count() : 0;
}

Namespace* Multiname::namespaceAt(int32_t index) const
{
    if (!hasNamespaceSet())
        return static_cast<Namespace*>(m_namespace);
    const NamespaceSet* set = namespaceSet();
    return set ? set->at(index) : nullptr;
}

bool Multiname::containsAnyPublicNamespace() const
{
    if (hasNamespaceSet()) {
        const NamespaceSet* set = namespaceSet();
        return set && set->containsAnyPublic();
    }
    const Namespace* ns = singleNamespace();
    return ns && ns->isPublic();
}

void Multiname::setTypeParameter(uint32_t index)
{
    m_flags |= kTypeParameter;
    m_typeParameter = index;
}

bool Multiname::matches(const Multiname* q) const
{
    if (q && q->isAttribute() != isAttribute())
        return false;
    // An unqualified any name matches before q is needed, even a null one. A qualified any name
    // goes on, since its namespace still has to agree.
    if (!isRuntimeName() && !m_name && !isQualified())
        return true;
    if (!q)
        return false;
    // Skipped for a qualified any name, which leaves the namespace to decide.
    if ((isRuntimeName() || m_name) && m_name != q->m_name)
        return false;
    if (isAnyNamespace())
        return true;
    // Only the first namespace of q is compared, as q is expected to be a qualified name.
    const Namespace* target = q->namespaceAt(0);
    if (!target)
        return false;
    const int32_t count = namespaceCount();
    for (int32_t i = 0; i < count; ++i) {
        const Namespace* ns = namespaceAt(i);
        if (ns && ns->uriAndKind() == target->uriAndKind())
            return true;
    }
    return false;
}

// ---- Printing --------------------------------------------------------------------

void Multiname::printName(TextWriter& writer) const
{
    if (isRuntimeName())
        writer.writeString("[]");
    else if (m_name)
        writer.writeStringOrNull(m_name);
    else
        writer.writeChar('*');
}

void Multiname::printNameWithAttribute(TextWriter& writer) const
{
    if (isAttribute())
        writer.writeChar('@');
    printName(writer);
}

void Multiname::printMembers(TextWriter& writer) const
{
    const int32_t count = namespaceCount();
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            writer.writeChar(',');
        NamespaceSet::printMember(writer, namespaceAt(i));
    }
}

void Multiname::print(TextWriter& writer, PrintMode mode) const
{
    if (isAnyNamespace()) {
        if (isAttribute())
            writer.writeChar('@');
        writer.writeString("*::");
        printName(writer);
        return;
    }
    if (isRuntimeNamespace()) {
        if (isAttribute())
            writer.writeChar('@');
        writer.writeString("[]::");
        printName(writer);
        return;
    }
    if (isQualified() && !hasNamespaceSet()) {
        // Not null here: a null single namespace was printed above as any namespace, or as a
        // runtime one.
        const Namespace* ns = singleNamespace();
        if (!ns->isPublic())
            writer.writeStringOrNull(ns->uri()).writeString("::");
        printNameWithAttribute(writer);
        return;
    }
    // The mode matters only from here on, for namespace sets and for single namespaces without the
    // qualified flag.
    switch (mode) {
    case kPrintFull:
        if (isAttribute())
            writer.writeChar('@');
        writer.writeChar('{');
        printMembers(writer);
        writer.writeString("}::");
        printName(writer);
        break;
    case kPrintShort:
        printName(writer);
        break;
    case kPrintNamespacesOnly:
        printMembers(writer);
        break;
    }
}

} // namespace razuvez
