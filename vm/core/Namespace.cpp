/*
 * Keeps a namespace's URI pointer and kind in one tagged word, next to a prefix atom and an API
 * version. The create method fills both counted slots through the collector's helpers, and the
 * destructor releases the same two. Equality and the public test read the tagged word, while
 * enumeration, size and printing take it apart again.
 */
#include "vm/core/Namespace.h"

#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

Namespace* Namespace::create(TVgc::GC* gc, Atom prefix, String* uri, Kind kind, int32_t apiVersion)
{
    Namespace* ns = new (gc, kAllocFlags) Namespace();
    initAtomSlot(gc, ns, &ns->m_prefix, prefix);
    ns->m_apiVersion = apiVersion;
    // The kind fits in the low three bits only because the URI's address leaves them zero: a URI
    // at 0x1000 with kPrivate (3) is stored as 0x1003, and uri() masks it back to 0x1000.
    TVgc::GC::writeBarrierRC(gc, ns, &ns->m_uriAndKind,
                             reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(uri) | kind));
    return ns;
}

Namespace::~Namespace()
{
    clearAtomSlot(&m_prefix);
    TVgc::GC::clearRCSlot(&m_uriAndKind);
    m_apiVersion = 0;
}

bool Namespace::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markAtom(m_prefix);
    gc->markReference(uri());
    return false;
}

bool Namespace::isPublic() const
{
    const String* s = uri();
    return kind() == kPublic && s && s->isEmpty();
}

bool Namespace::equals(const Namespace* other) const
{
    if (this == other)
        return true;
    if (!isInternable() || !other->isInternable())
        return false;
    // The prefix takes no part: two internable namespaces that differ only in prefix are equal.
    return m_uriAndKind == other->m_uriAndKind && m_apiVersion == other->m_apiVersion;
}

bool Namespace::hasPrefix() const
{
    return isStringAtom(m_prefix) && atomString(m_prefix)->isInterned() && !atomString(m_prefix)->isEmpty();
}

Atom Namespace::nameAt(VmCore* core, int32_t index) const
{
    switch (index) {
    case 1:
        return core->internCString("uri")->toAtom();
    case 2:
        return core->internCString("prefix")->toAtom();
    default:
        return nullStringAtom;
    }
}

Atom Namespace::valueAt(int32_t index) const
{
    switch (index) {
    case 1:
        return uri()->toAtom();
    case 2:
        return m_prefix;
    default:
        return undefinedAtom;
    }
}

size_t Namespace::approximateSize() const
{
    size_t size = TVgc::GC::sizeOf(this);
    if (isStringAtom(m_prefix))
        size += atomString(m_prefix)->bytesUsed();
    // A string shared by several namespaces is counted in full for each.
    if (const String* s = uri())
        size += s->bytesUsed();
    return size;
}

void Namespace::print(TextWriter& writer) const
{
    writer.writeStringOrNull(uri());
}

} // namespace razuvez
