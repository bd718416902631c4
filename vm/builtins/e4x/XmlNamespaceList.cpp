/*
 * Keeps the namespace list's counted references in step with the collector: created zeroed and
 * finalizable, marked on tracing, and destroyed by hand only outside a sweep.
 */
#include "vm/builtins/e4x/XmlNamespaceList.h"

#include "vm/core/Namespace.h"

namespace razuvez {

XmlNamespaceList* XmlNamespaceList::create(TVgc::GC* gc, uint32_t capacity)
{
    return new (gc, TVgc::GC::Zero | TVgc::GC::Finalize) XmlNamespaceList(gc, capacity);
}

XmlNamespaceList::~XmlNamespaceList()
{
    if (!collector()->isSweeping())
        m_namespaces.~RCList();
}

bool XmlNamespaceList::gcTrace(TVgc::GC* gc, size_t)
{
    m_namespaces.gcTrace(gc);
    return false;
}

} // namespace razuvez
