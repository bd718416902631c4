/*
 * Allocates node lists zeroed and with a finaliser, lets the collector trace the entries, and
 * destroys the inner list only outside a sweep.
 */
#include "vm/builtins/e4x/XmlNodeList.h"

#include "vm/builtins/e4x/XmlNode.h"

namespace razuvez {

XmlNodeList* XmlNodeList::create(TVgc::GC* gc, uint32_t capacity)
{
    return new (gc, TVgc::GC::Zero | TVgc::GC::Finalize) XmlNodeList(gc, capacity);
}

XmlNodeList::~XmlNodeList()
{
    if (!collector()->isSweeping())
        m_nodes.~GCList();
}

bool XmlNodeList::gcTrace(TVgc::GC* gc, size_t)
{
    m_nodes.gcTrace(gc);
    return false;
}

} // namespace razuvez
