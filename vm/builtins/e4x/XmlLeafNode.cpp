/*
 * Keeps a leaf node's value string in a reference-counted slot: the constructor and setValue write
 * it through the barrier, gcTrace marks it, the destructor clears it.
 */
#include "vm/builtins/e4x/XmlLeafNode.h"

#include "vm/gc/WriteBarrier.h"

namespace razuvez {

XmlLeafNode::XmlLeafNode(XmlElementNode* parent, String* value) : XmlNode(parent) { setValue(value); }

XmlLeafNode::~XmlLeafNode() { TVgc::GC::clearRCSlot(&m_value); }

bool XmlLeafNode::gcTrace(TVgc::GC* gc, size_t cursor)
{
    XmlNode::gcTrace(gc, cursor);
    gc->markReference(m_value);
    return false;
}

void XmlLeafNode::setValue(String* value) { TVgc::GC::writeBarrierRC(collector(), this, &m_value, value); }

} // namespace razuvez
