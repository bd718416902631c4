#include "vm/builtins/e4x/XmlListObject.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/e4x/XmlElementNode.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/builtins/e4x/XmlSerializer.h"
#include "vm/builtins/e4x/XmlTreeBuilder.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/RCList.h"

namespace razuvez {

namespace {

constexpr uint32_t kSkippedKinds = XmlNode::kComment | XmlNode::kProcessingInstruction;

size_t extraRoom(const ClassClosure* listClass)
{
    const size_t total = listClass->instanceTraits()->totalSize();
    return total > sizeof(XmlListObject) ? total - sizeof(XmlListObject) : 0;
}

// A list's text is parsed as XML's is, and charged to the same frame.
XmlNode* parseWithFrame(Toplevel* toplevel, String* text, Namespace* defaultNamespace)
{
    PseudoFrame work(toplevel->core(), "XML");
    XmlTreeBuilder builder(toplevel, true, false);
    return builder.parse(text, defaultNamespace);
}

} // namespace

XmlListObject* newXmlListObject(ClassClosure* listClass, Atom targetObject, const Multiname* targetProperty)
{
    return new (listClass->gc(), extraRoom(listClass)) XmlListObject(listClass, targetObject, targetProperty);
}

void appendToXmlList(XmlListObject* list, Atom value) { list->appendValue(value); }

XmlListObject* XmlListObject::toXmlList(Toplevel* toplevel, Atom value)
{
    if (value == undefinedAtom)
        toplevel->throwTypeError(kErrUndefinedTerm);
    if (isNull(value))
        toplevel->throwTypeError(kErrNullObjectReference);
    if (XmlListObject* list = fromAtom(value))
        return list;
    if (XmlObject* xml = XmlObject::fromAtom(value))
        return holding(toplevel, xml);
    return fromText(toplevel, toplevel->core()->convertToString(value));
}

XmlListObject* XmlListObject::holding(Toplevel* toplevel, XmlObject* xml)
{
    XmlNode* node = xml->getNode();
    const Atom parent = node->parent() ? XmlObject::create(toplevel, node->parent())->toAtom() : nullObjectAtom;
    Multiname name;
    const bool named = node->getQName(name, xml->publicNamespace());
    XmlListObject* list = newXmlListObject(XmlListClass::of(toplevel), parent, named ? &name : nullptr);
    list->appendValue(xml->toAtom());
    return list;
}

XmlListObject* XmlListObject::fromText(Toplevel* toplevel, String* text)
{
    VmCore* core = toplevel->core();
    const int32_t length = text->length();
    if (length >= 5 && text->matchesLatin1At("<>", 2, 0) && text->matchesLatin1At("</>", 3, length - 3))
        text = text->substring(2, length - 3);
    Namespace* defaultNamespace = core->dxnsOrPublic();
    if (!defaultNamespace)
        toplevel->throwTypeError(kErrNoDefaultNamespace);
    XmlNode* wrapper = parseWithFrame(toplevel, text, defaultNamespace);
    XmlListObject* list = newXmlListObject(XmlListClass::of(toplevel), nullObjectAtom, nullptr);
    Namespace* publicNamespace = core->publicNamespaceForCurrentApi();
    for (uint32_t i = 0, n = wrapper->numChildren(); i < n; ++i) {
        XmlNode* child = wrapper->childAt(i);
        child->setParent(nullptr);
        child->addInScopeNamespace(core, defaultNamespace, publicNamespace);
        list->appendNode(child);
    }
    return list;
}

XmlListObject::XmlListObject(ClassClosure* listClass, Atom targetObject, const Multiname* targetProperty)
    : XmlNameProtocol(listClass->instanceTable(), listClass->prototype()), m_items(gc(), 0)
{
    setTarget(targetObject, targetProperty);
}

XmlListObject::~XmlListObject()
{
    clearAtomSlot(&m_targetObject);
    if (!gc()->isSweeping())
        m_items.~AtomList();
}

XmlListObject* XmlListObject::fromAtom(Atom value)
{
    return atomIsBuiltinKind(value, BuiltinType::XMLList) ? static_cast<XmlListObject*>(atomObject(value)) : nullptr;
}

bool XmlListObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    m_targetProperty.gcTrace(gc);
    gc->markAtom(m_targetObject);
    m_items.gcTrace(gc);
    return false;
}

void XmlListObject::setTarget(Atom targetObject, const Multiname* targetProperty)
{
    storeAtomWithBarrier(gc(), this, &m_targetObject, targetObject);
    if (targetProperty)
        m_targetProperty.set(*targetProperty);
    else
        m_targetProperty.clear();
}

XmlObject* XmlListObject::xmlAt(uint32_t i)
{
    if (i >= length())
        return nullptr;
    const Atom entry = m_items.get(i);
    if (!isBareNode(entry))
        return static_cast<XmlObject*>(atomObject(entry));
    XmlObject* wrapper = XmlObject::create(toplevel(), bareNode(entry));
    m_items.set(i, wrapper->toAtom());
    return wrapper;
}

XmlNode* XmlListObject::nodeAt(uint32_t i) const
{
    if (i >= length())
        return nullptr;
    const Atom entry = m_items.get(i);
    return isBareNode(entry) ? bareNode(entry) : static_cast<XmlObject*>(atomObject(entry))->getNode();
}

void XmlListObject::appendNode(XmlNode* node)
{
    m_items.add(atomFromPointer(node, kDoubleType));
    m_appended = true;
}

void XmlListObject::appendValue(Atom value)
{
    if (XmlListObject* other = fromAtom(value)) {
        setTarget(other->m_targetObject, &other->targetProperty());
        m_appended = false;
        m_items.addAll(other->m_items);
        return;
    }
    if (XmlObject* xml = XmlObject::fromAtom(value)) {
        m_items.add(xml->toAtom());
        m_appended = true;
    }
}

bool XmlListObject::equals(Atom value)
{
    const uint32_t n = length();
    if (value == undefinedAtom && n == 0)
        return true;
    VmCore* core = this->core();
    XmlListObject* other = fromAtom(value);
    if (!other)
        return n == 1 && core->equals(xmlAt(0)->toAtom(), value) == trueAtom;
    if (other->length() != n)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        if (m_items.get(i) == other->m_items.get(i))
            continue;
        if (core->equals(xmlAt(i)->toAtom(), other->xmlAt(i)->toAtom()) != trueAtom)
            return false;
    }
    return true;
}

bool XmlListObject::hasSimpleContent() const
{
    const uint32_t n = length();
    if (n == 1)
        return nodeAt(0)->hasSimpleContent();
    for (uint32_t i = 0; i < n; ++i) {
        if (nodeAt(i)->isElement())
            return false;
    }
    return true;
}

String* XmlListObject::toString()
{
    if (!hasSimpleContent())
        return toXMLString();
    VmCore* core = this->core();
    String* text = core->emptyString();
    for (uint32_t i = 0, n = length(); i < n; ++i) {
        const XmlNode* node = nodeAt(i);
        if (!(node->getKind() & kSkippedKinds))
            text = core->concatStrings(text, XmlObject::stringValue(toplevel(), node));
    }
    return text;
}

String* XmlListObject::toXMLString()
{
    XmlSerializer serializer(toplevel());
    for (uint32_t i = 0, n = length(); i < n; ++i) {
        if (i > 0)
            serializer.writeNewline();
        TVgc::RCList<Namespace> ancestors(gc(), XmlSerializer::kNamespaceListCapacity);
        serializer.serializeXmlNode(nodeAt(i), ancestors, 0, true);
    }
    return serializer.text();
}

} // namespace razuvez
