/*
 * Stores the members directly behind the object in one allocation sized at creation, so a set can
 * be filled through setAt but never grow, and tracing and printing walk exactly count() slots.
 */
#include "vm/core/NamespaceSet.h"

#include "vm/core/Namespace.h"
#include "vm/core/TextWriter.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

NamespaceSet* NamespaceSet::create(TVgc::GC* gc, int32_t count)
{
    if (count < 0 || count > kMaxCount)
        TVgc::GCHeap::failTooLarge();
    // Zeroed memory makes each member start as null, which printing accepts and setAt's barrier
    // can replace.
    void* memory = gc->allocateExtra(sizeof(NamespaceSet), size_t(count) * sizeof(Namespace*),
                                     TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::ExactTrace);
    return new (memory) NamespaceSet(count);
}

void NamespaceSet::setAt(int32_t index, Namespace* ns)
{
    TVgc::GC::writeBarrierRC(collector(), this, &members()[index], ns);
    // The count sits above this bit: three members are stored as 6, which becomes 7 here, and
    // count() still gives 3.
    if (ns && ns->isPublic())
        m_countAndPublic |= 1;
}

void NamespaceSet::print(TextWriter& writer) const
{
    writer.writeChar('{');
    for (int32_t i = 0; i < count(); ++i) {
        if (i > 0)
            writer.writeChar(',');
        printMember(writer, at(i));
    }
    writer.writeChar('}');
}

void NamespaceSet::printMember(TextWriter& writer, const Namespace* ns)
{
    if (ns && ns->isPublic())
        writer.writeString("public");
    else
        writer.writeStringOrNull(ns ? ns->uri() : nullptr);
}

bool NamespaceSet::gcTrace(TVgc::GC* gc, size_t)
{
    for (int32_t i = 0; i < count(); ++i)
        gc->markReference(at(i));
    return false;
}

} // namespace razuvez
