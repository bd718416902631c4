/*
 * Creates XML objects over nodes, converts values to XML and answers string values. Text goes
 * through fromText, which parses it and hands the single node to create; toXml ends there for a
 * value that is neither XML nor a list. An object points at its node and does not copy it, so
 * deepCopyObject is the way to a separate tree. stringValue works on bare nodes, which lets it
 * recurse without wrapping each child in a script object.
 */
#include "vm/builtins/e4x/XmlObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/builtins/e4x/XmlSerializer.h"
#include "vm/builtins/e4x/XmlTreeBuilder.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Namespace.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr uint32_t kValueKinds = XmlNode::kAttribute | XmlNode::kText | XmlNode::kCData;
constexpr uint32_t kSkippedKinds = XmlNode::kComment | XmlNode::kProcessingInstruction;
constexpr int32_t kErrNotWellFormed = 1088;

String* valueOrEmpty(VmCore* core, const XmlNode* node)
{
    return node->getValue() ? node->getValue() : core->emptyString();
}

} // namespace

XmlObject* XmlObject::create(Toplevel* toplevel, XmlNode* node)
{
    XmlClass* xmlClass = XmlClass::of(toplevel);
    const Traits* traits = xmlClass->instanceTraits();
    // The traits may ask for more room than the C++ object takes, and the difference is allocated
    // along with it. The comparison comes first because the unsigned subtraction would wrap if
    // totalSize were the smaller one.
    const size_t extra = traits->totalSize() > sizeof(XmlObject) ? traits->totalSize() - sizeof(XmlObject) : 0;
    VmCore* core = toplevel->core();
    return new (core->gc(), extra)
        XmlObject(xmlClass->instanceTable(), xmlClass->prototype(), node, core->publicNamespaceForCurrentApi());
}

XmlObject* XmlObject::fromText(Toplevel* toplevel, String* text)
{
    PseudoFrame work(toplevel->core(), "XML");
    XmlTreeBuilder builder(toplevel, true, false);
    return create(toplevel, builder.parseSingleNode(text));
}

XmlObject* XmlObject::toXml(Toplevel* toplevel, Atom value)
{
    // The code after these two checks relies on the throw calls not returning: nothing below
    // handles undefined or null.
    if (value == undefinedAtom)
        toplevel->throwTypeError(kErrUndefinedTerm);
    if (isNull(value))
        toplevel->throwTypeError(kErrNullObjectReference);
    if (XmlObject* xml = fromAtom(value))
        return xml;
    if (XmlListObject* list = XmlListObject::fromAtom(value)) {
        if (list->length() != 1)
            toplevel->throwTypeError(kErrNotWellFormed);
        return list->xmlAt(0);
    }
    return fromText(toplevel, toplevel->core()->convertToString(value));
}

XmlObject* XmlObject::deepCopyObject()
{
    return create(toplevel(), m_node->deepCopy(core(), toplevel(), m_publicNamespace));
}

void XmlObject::dispose() { m_node->dispose(core(), toplevel()); }

XmlObject::XmlObject(DispatchTable* instanceTable, VmObject* prototype, XmlNode* node, Namespace* publicNamespace)
    : XmlNameProtocol(instanceTable, prototype)
{
    // The two slots are released differently: the namespace is reference counted, so the
    // destructor clears its slot, while the node is left to the collector.
    TVgc::GC::writeBarrier(gc(), this, &m_node, node);
    TVgc::GC::writeBarrierRC(gc(), this, &m_publicNamespace, publicNamespace);
}

XmlObject::~XmlObject() { TVgc::GC::clearRCSlot(&m_publicNamespace); }

XmlObject* XmlObject::fromAtom(Atom value)
{
    return atomIsBuiltinKind(value, BuiltinType::XML) ? static_cast<XmlObject*>(atomObject(value)) : nullptr;
}

bool XmlObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_node);
    gc->markReference(m_publicNamespace);
    return false;
}

uint32_t XmlObject::nodeKind() const { return m_node->getKind(); }

bool XmlObject::hasSimpleContent() const { return m_node->hasSimpleContent(); }

String* XmlObject::toXMLString() { return XmlSerializer::toXMLString(toplevel(), m_node); }

String* XmlObject::toString() { return stringValue(toplevel(), m_node); }

String* XmlObject::stringValue(Toplevel* toplevel, const XmlNode* node)
{
    VmCore* core = toplevel->core();
    if (node->getKind() & kValueKinds)
        return valueOrEmpty(core, node);
    // Content that is not simple answers its markup. Otherwise the parts are joined in order with
    // no separator: text x, a comment and text y give "xy".
    if (!node->hasSimpleContent())
        return XmlSerializer::toXMLString(toplevel, node);
    String* text = core->emptyString();
    for (uint32_t i = 0, n = node->numChildren(); i < n; ++i) {
        const XmlNode* child = node->childAt(i);
        if (!(child->getKind() & kSkippedKinds))
            text = core->concatStrings(text, stringValue(toplevel, child));
    }
    return text;
}

} // namespace razuvez
