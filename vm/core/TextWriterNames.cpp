// The writer's forms of namespaces, namespace sets and multinames.

#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/TextWriter.h"

namespace razuvez {

TextWriter& TextWriter::writeNamespace(const Namespace* ns)
{
    if (!ns)
        return writeString("null");
    // The namespace prints itself into this writer, so its text keeps its place among the other
    // output.
    ns->print(*this);
    return *this;
}

TextWriter& TextWriter::writeNamespaceSet(const NamespaceSet* set)
{
    if (!set)
        return writeString("null");
    set->print(*this);
    return *this;
}

TextWriter& TextWriter::writeMultiname(const Multiname& name)
{
    // The name comes by reference, so unlike the two forms above it needs no "null" case.
    name.print(*this, Multiname::kPrintFull);
    return *this;
}

} // namespace razuvez
