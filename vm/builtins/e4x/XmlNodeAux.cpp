/*
 * Stores the name, namespace and notification function for nodes whose name word cannot hold them
 * all. The three are counted references, written through the counting barrier and released by the
 * destructor.
 */
#include "vm/builtins/e4x/XmlNodeAux.h"

#include "vm/core/VmObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

XmlNodeAux* XmlNodeAux::create(TVgc::GC* gc, String* name, Namespace* ns)
{
    auto* aux = new (gc, TVgc::GC::Zero | TVgc::GC::Finalize) XmlNodeAux();
    aux->setName(name, ns);
    return aux;
}

XmlNodeAux::~XmlNodeAux()
{
    TVgc::GC::clearRCSlot(&m_name);
    TVgc::GC::clearRCSlot(&m_namespace);
    TVgc::GC::clearRCSlot(&m_notification);
}

bool XmlNodeAux::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_name);
    gc->markReference(m_namespace);
    gc->markReference(m_notification);
    return false;
}

// Replaces name and namespace together and leaves the notification function alone, so a renamed
// node keeps it.
void XmlNodeAux::setName(String* name, Namespace* ns)
{
    TVgc::GC* gc = collector();
    TVgc::GC::writeBarrierRC(gc, this, &m_name, name);
    TVgc::GC::writeBarrierRC(gc, this, &m_namespace, ns);
}

} // namespace razuvez

namespace razuvez {

void XmlNodeAux::setNotification(VmObject* function)
{
    TVgc::GC::writeBarrierRC(collector(), this, &m_notification, function);
}

} // namespace razuvez
