// The E4X property protocol of XMLList objects: index names reach the
// items, other names the properties of the element items; puts through a
// list resolve and extend its target.

#include "vm/builtins/e4x/XmlListObject.h"

#include "vm/builtins/e4x/XmlElementNode.h"
#include "vm/builtins/e4x/XmlLeafNode.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {

namespace {

constexpr int32_t kErrListAssignment = 1089;
constexpr uint32_t kStringValueKinds = XmlNode::kAttribute | XmlNode::kText;

bool isEmptyList(Atom value)
{
    XmlListObject* list = XmlListObject::fromAtom(value);
    return list && list->length() == 0;
}

} // namespace

XmlListObject* XmlListObject::gathering(const Multiname* targetProperty)
{
    return newXmlListObject(XmlListClass::of(toplevel()), toAtom(), targetProperty);
}

// ---- Get, has, delete, descendants ----------------------------------------------------

Atom XmlListObject::getProperty(const Multiname& name)
{
    uint32_t index;
    if (XmlObject::isIndexName(name, index))
        return index < length() ? xmlAt(index)->toAtom() : undefinedAtom;
    XmlListObject* result = gathering(&name);
    for (uint32_t i = 0; i < length(); ++i) {
        if (!nodeAt(i)->isElement())
            continue;
        const Atom found = xmlAt(i)->getProperty(name);
        if (!isEmptyList(found))
            result->appendValue(found);
    }
    return result->toAtom();
}

bool XmlListObject::hasProperty(const Multiname& name)
{
    uint32_t index;
    if (XmlObject::isIndexName(name, index))
        return index < length();
    for (uint32_t i = 0; i < length(); ++i) {
        if (nodeAt(i)->isElement() && xmlAt(i)->hasProperty(name))
            return true;
    }
    return false;
}

bool XmlListObject::deleteProperty(const Multiname& name)
{
    uint32_t index;
    if (XmlObject::isIndexName(name, index)) {
        deleteAt(index);
        return true;
    }
    for (uint32_t i = 0; i < length(); ++i) {
        if (nodeAt(i)->isElement())
            xmlAt(i)->deleteProperty(name);
    }
    return true;
}

XmlListObject* XmlListObject::descendants(const Multiname& name)
{
    XmlListObject* result = gathering(nullptr);
    for (uint32_t i = 0; i < length(); ++i) {
        if (!nodeAt(i)->isElement())
            continue;
        XmlListObject* found = xmlAt(i)->descendants(name);
        if (found->length() > 0)
            result->appendValue(found->toAtom());
    }
    return result;
}

// The item's node leaves its parent, then the entry leaves the list.
void XmlListObject::deleteAt(uint32_t i)
{
    if (i >= length())
        return;
    XmlObject* item = xmlAt(i);
    XmlNode* node = item->getNode();
    if (XmlObject* parent = item->parentObject()) {
        if (node->getKind() == XmlNode::kAttribute) {
            Multiname name;
            node->getQName(name, item->publicNamespace());
            parent->deleteProperty(name);
        } else {
            const int32_t at = node->childIndex();
            if (at >= 0)
                parent->getNode()->removeChildAtIndex(uint32_t(at));
            if (node->isElement())
                parent->childChanges(CoreStrings::kNodeRemoved, item->toAtom(), nullptr);
        }
    }
    m_items.removeAt(i);
}

// ---- Put -----------------------------------------------------------------------------------

void XmlListObject::putProperty(const Multiname& name, Atom value)
{
    uint32_t index;
    if (XmlObject::isIndexName(name, index)) {
        putAt(index, value);
        return;
    }
    if (length() > 1)
        toplevel()->throwTypeError(kErrListAssignment);
    if (length() == 0) {
        const Atom resolved = resolveValue();
        if (isNullOrUndefined(resolved))
            return;
        XmlObject* xml = XmlObject::fromAtom(resolved);
        XmlListObject* list = fromAtom(resolved);
        if ((xml && xml->getNode()->numChildren() != 1) || (list && list->length() != 1))
            return;
        appendValue(resolved);
    }
    if (XmlObject* first = xmlAt(0))
        first->putProperty(name, value);
}

XmlObject* XmlListObject::baseForPut()
{
    fixTargetObject();
    if (XmlObject* xml = XmlObject::fromAtom(m_targetObject))
        return xml;
    XmlListObject* list = fromAtom(m_targetObject);
    if (!list)
        return nullptr;
    const Atom resolved = list->resolveValue();
    if (XmlObject* xml = XmlObject::fromAtom(resolved))
        return xml;
    XmlListObject* resolvedList = fromAtom(resolved);
    return resolvedList && resolvedList->length() == 1 ? resolvedList->xmlAt(0) : nullptr;
}

// A put at or past the end first appends a node made for the value under
// the target. False when the put ends there.
bool XmlListObject::appendNewNodeFor(uint32_t& i, Atom value)
{
    XmlObject* base = baseForPut();
    const bool hasTargetObject = !isNull(m_targetObject);
    if (hasTargetObject && (!base || !base->getNode()->isElement()))
        return false;
    VmCore* core = this->core();
    const Multiname& property = targetProperty();
    XmlObject* valueXml = XmlObject::fromAtom(value);
    XmlNode* y;
    if (property.isAttribute()) {
        if (!base || base->hasProperty(property))
            return false;
        auto* element = static_cast<XmlElementNode*>(base->getNode());
        y = XmlAttributeNode::create(gc(), element, nullptr);
        y->setQName(core, property.name(), property.namespaceAt(0));
        element->addAttribute(y);
        base->nonChildChanges(CoreStrings::kAttributeAdded, property.name() ? property.name()->toAtom() : nullObjectAtom,
                              undefinedAtom);
    } else {
        const bool textNode = property.isAnyName() || !property.name() ||
                              (valueXml && (valueXml->nodeKind() & kStringValueKinds));
        y = textNode ? static_cast<XmlNode*>(XmlTextNode::create(gc(), nullptr, nullptr))
                     : static_cast<XmlNode*>(XmlElementNode::create(gc(), nullptr));
        if (!textNode)
            y->setQName(core, property.name(), property.namespaceAt(0));
        if (base) {
            auto* element = static_cast<XmlElementNode*>(base->getNode());
            uint32_t at = element->numChildren();
            if (length() > 0) {
                const int32_t last = nodeAt(length() - 1)->childIndex();
                if (last >= 0 && nodeAt(length() - 1)->parent() == element)
                    at = uint32_t(last) + 1;
            }
            y->setParent(element);
            element->insertChildAt(at, y);
        }
        Multiname valueName;
        if (valueXml && valueXml->getNode()->getQName(valueName, valueXml->publicNamespace()))
            y->setQNameFromMultiname(core, &valueName);
        else if (XmlListObject* valueList = fromAtom(value); valueList && valueList->targetProperty().name())
            y->setQNameFromMultiname(core, &valueList->targetProperty());
    }
    i = length();
    appendNode(y);
    return true;
}

void XmlListObject::putAt(uint32_t i, Atom value)
{
    if (i >= length() && !appendNewNodeFor(i, value))
        return;
    XmlListObject* valueList = fromAtom(value);
    XmlObject* valueXml = XmlObject::fromAtom(value);
    if ((valueList && valueList->length() == 1 && (valueList->nodeAt(0)->getKind() & kStringValueKinds)) ||
        (valueXml && (valueXml->nodeKind() & kStringValueKinds)) || (!valueList && !valueXml)) {
        value = core()->convertToString(value)->toAtom();
        valueList = nullptr;
        valueXml = nullptr;
    }
    XmlObject* item = xmlAt(i);
    XmlNode* node = item->getNode();
    if (node->getKind() == XmlNode::kAttribute) {
        // An attribute deleted from its element has no parent to put on.
        XmlObject* parent = item->parentObject();
        if (!parent)
            return;
        Multiname name;
        node->getQName(name, item->publicNamespace());
        parent->putProperty(name, value);
        XmlListObject* now = fromAtom(parent->getProperty(name));
        if (now && now->length() > 0)
            m_items.set(i, now->xmlAt(0)->toAtom());
        return;
    }
    if (valueList) {
        putListAt(i, valueList);
        return;
    }
    if (isStringAtom(value) && node->isElement()) {
        Multiname any;
        item->putProperty(any, value);
        return;
    }
    XmlNode* parent = node->parent();
    if (!valueXml)
        valueXml = XmlObject::toXml(toplevel(), value);
    if (parent) {
        const int32_t at = node->childIndex();
        auto* element = static_cast<XmlElementNode*>(parent);
        element->replaceChild(toplevel(), at >= 0 ? uint32_t(at) : element->numChildren(), valueXml->toAtom(),
                              undefinedAtom);
        XmlObject::create(toplevel(), parent)->childChanges(CoreStrings::kNodeAdded, valueXml->toAtom(), nullptr);
    }
    m_items.set(i, valueXml->toAtom());
}

void XmlListObject::putListAt(uint32_t i, XmlListObject* value)
{
    XmlListObject* copy = newXmlListObject(XmlListClass::of(toplevel()), value->m_targetObject, &value->targetProperty());
    copy->m_items.addAll(value->m_items);
    XmlNode* node = nodeAt(i);
    XmlNode* parent = node->parent();
    if (parent) {
        auto* element = static_cast<XmlElementNode*>(parent);
        const int32_t at = node->childIndex();
        const uint32_t start = at >= 0 ? uint32_t(at) : element->numChildren();
        element->replaceChild(toplevel(), start, copy->toAtom(), undefinedAtom);
        XmlObject* parentObject = XmlObject::create(toplevel(), parent);
        for (uint32_t k = 0; k < copy->length(); ++k) {
            XmlNode* child = element->childAt(start + k);
            copy->m_items.set(k, XmlObject::create(toplevel(), child)->toAtom());
            if (child->parent() != element)
                continue;
            if (k > 0)
                parentObject->childChanges(CoreStrings::kNodeAdded, copy->m_items.get(k), nullptr);
            else if (child != node)
                parentObject->childChanges(CoreStrings::kNodeChanged, copy->m_items.get(k), node);
        }
    }
    m_items.removeAt(i);
    insertEntriesAt(i, copy);
}

void XmlListObject::insertEntriesAt(uint32_t i, XmlListObject* from)
{
    if (from->length() > 0)
        m_items.splice(i, from->length(), 0, from->m_items, 0);
}

// ---- Resolution and targets --------------------------------------------------------------

Atom XmlListObject::resolveValue()
{
    if (length() > 0)
        return toAtom();
    fixTargetObject();
    const Multiname& property = targetProperty();
    if (isNull(m_targetObject) || property.isAttribute() || property.isAnyName())
        return nullObjectAtom;
    Atom base = m_targetObject;
    if (XmlListObject* list = fromAtom(base))
        base = list->resolveValue();
    if (isNullOrUndefined(base))
        return nullObjectAtom;
    auto getOn = [&](Atom object) {
        if (XmlObject* xml = XmlObject::fromAtom(object))
            return xml->getProperty(property);
        return fromAtom(object)->getProperty(property);
    };
    const Atom found = getOn(base);
    if (!isEmptyList(found))
        return found;
    XmlListObject* baseList = fromAtom(base);
    if (baseList && baseList->length() > 1)
        toplevel()->throwTypeError(kErrListAssignment);
    if (XmlObject* xml = XmlObject::fromAtom(base))
        xml->putProperty(property, core()->emptyString()->toAtom());
    else
        baseList->putProperty(property, core()->emptyString()->toAtom());
    return getOn(base);
}

void XmlListObject::fixTargetObject()
{
    if (!m_appended || length() == 0) {
        m_appended = false;
        return;
    }
    XmlNode* last = nodeAt(length() - 1);
    XmlNode* parent = last->parent();
    XmlObject* current = XmlObject::fromAtom(m_targetObject);
    if (!parent)
        storeAtomWithBarrier(gc(), this, &m_targetObject, nullObjectAtom);
    else if (!current || current->getNode() != parent)
        storeAtomWithBarrier(gc(), this, &m_targetObject, XmlObject::create(toplevel(), parent)->toAtom());
    Multiname name;
    if (last->getKind() != XmlNode::kProcessingInstruction && last->getQName(name, core()->publicNamespaceForCurrentApi()))
        m_targetProperty.set(name);
    m_appended = false;
}

XmlListObject* XmlListObject::deepCopyList()
{
    XmlListObject* copy = newXmlListObject(XmlListClass::of(toplevel()), m_targetObject, &targetProperty());
    for (uint32_t i = 0; i < length(); ++i)
        copy->m_items.add(xmlAt(i)->deepCopyObject()->toAtom());
    return copy;
}

// ---- The VmObject protocol --------------------------------------------------------------------

Atom XmlListObject::getByIndex(uint32_t index) { return index < length() ? xmlAt(index)->toAtom() : undefinedAtom; }

void XmlListObject::setByIndex(uint32_t index, Atom value) { putAt(index, value); }

bool XmlListObject::deleteByIndex(uint32_t index)
{
    deleteAt(index);
    return true;
}

bool XmlListObject::hasByIndex(uint32_t index) { return index < length(); }

Atom XmlListObject::callByName(const Multiname* name, int32_t argc, Atom* argv)
{
    bool found = false;
    const Atom function =
        name->name() && name->containsAnyPublicNamespace()
            ? searchDelegateChain(delegate(), normaliseName(name->name()->toAtom()), found)
            : undefinedAtom;
    if (found && isObjectAtom(function)) {
        argv[0] = toAtom();
        return callFunctionObject(atomObject(function), argc, argv);
    }
    const Atom property = getByName(name);
    if (isEmptyList(property) && length() == 1)
        return xmlAt(0)->callByName(name, argc, argv);
    if (!isObjectAtom(property) || fromAtom(property))
        toplevel()->throwTypeErrorArg(kErrNotAFunction, core()->formatMultiname(name));
    argv[0] = toAtom();
    return callFunctionObject(atomObject(property), argc, argv);
}

int32_t XmlListObject::nextIndex(int32_t index) { return uint32_t(index) < length() ? index + 1 : 0; }

Atom XmlListObject::nameAtIndex(int32_t index)
{
    if (index < 1 || uint32_t(index) > length())
        return nullObjectAtom;
    return core()->internInt(index - 1)->toAtom();
}

Atom XmlListObject::valueAtIndex(int32_t index)
{
    if (index < 1 || uint32_t(index) > length())
        return undefinedAtom;
    return xmlAt(uint32_t(index - 1))->toAtom();
}

} // namespace razuvez
