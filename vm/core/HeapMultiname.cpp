/*
 * Copies a multiname into collector memory and releases it again, minding that one field holds
 * either a counted namespace or an uncounted set.
 */
#include "vm/core/HeapMultiname.h"

#include "vm/gc/WriteBarrier.h"

namespace razuvez {

void HeapMultiname::set(const Multiname& source)
{
    Multiname& m = m_multiname;
    TVgc::GC::writeBarrierRCAtSlot(&m.m_name, source.m_name);
    // When the kind changes, the field is emptied by the old kind's rule first. Otherwise a set
    // would be released as if counted, or a single namespace overwritten without giving back its
    // count.
    if (m.hasNamespaceSet() != source.hasNamespaceSet()) {
        if (m.hasNamespaceSet())
            m.m_namespace = nullptr;
        else
            TVgc::GC::clearRCSlot(&m.m_namespace);
    }
    if (source.hasNamespaceSet())
        TVgc::GC::writeBarrierAtSlot(&m.m_namespace, source.m_namespace);
    else
        TVgc::GC::writeBarrierRCAtSlot(&m.m_namespace, source.m_namespace);
    // The flags follow the namespace because the tests above need the old kind.
    m.m_flags = source.m_flags;
    m.m_typeParameter = source.m_typeParameter;
}

void HeapMultiname::clear()
{
    Multiname& m = m_multiname;
    TVgc::GC::clearRCSlot(&m.m_name);
    if (m.hasNamespaceSet())
        m.m_namespace = nullptr;
    else
        TVgc::GC::clearRCSlot(&m.m_namespace);
    m.m_flags = 0;
    m.m_typeParameter = 0;
}

void HeapMultiname::gcTrace(TVgc::GC* gc) const
{
    gc->markReference(m_multiname.m_name);
    gc->markReference(m_multiname.m_namespace);
}

} // namespace razuvez
