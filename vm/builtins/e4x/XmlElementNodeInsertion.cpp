// Insertion and replacement of an element's children by script values.

#include "vm/builtins/e4x/XmlElementNode.h"

#include "vm/builtins/e4x/XmlLeafNode.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlNamespaceList.h"
#include "vm/builtins/e4x/XmlNodeList.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/RCList.h"

namespace razuvez {

namespace {

// The error number checkNotCyclic throws when a node would end up inside itself.
constexpr int32_t kErrCyclicalLoop = 1118;

} // namespace

void XmlElementNode::removeAttributeAt(uint32_t i)
{
    // The parent link is cleared first, because after removeAt the index i no longer names this
    // attribute. i must be below numAttributes(), as getAttributeAt has no bound check.
    getAttributeAt(i)->setParent(nullptr);
    m_attributes->nodes().removeAt(i);
}

// i must name an existing declaration: m_namespaces starts out null, and a -1 from
// findNamespaceIndex would become 4294967295 here.
void XmlElementNode::removeDeclarationAt(uint32_t i) { m_namespaces->namespaces().removeAt(i); }

int32_t XmlElementNode::findNamespaceIndex(const Namespace* ns) const
{
    for (uint32_t i = 0, n = numNamespaces(); i < n; ++i) {
        const Namespace* declaration = getNamespaceAt(i);
        if (declaration->uri() != ns->uri())
            continue;
        if (ns->prefix() == undefinedAtom)
            return int32_t(i);
        // With the declarations a=u, (empty)=u and b=u, a lookup of prefix b for u passes index 0,
        // stops here at index 1 and answers -1 without reaching index 2. An empty prefix that is
        // looked up gets -1 here too, as this test precedes the comparison.
        if (isStringAtom(declaration->prefix()) && atomString(declaration->prefix())->isEmpty())
            return -1;
        if (sameXmlPrefix(declaration->prefix(), ns->prefix()))
            return int32_t(i);
    }
    return -1;
}

void XmlElementNode::checkNotCyclic(Toplevel* toplevel, const XmlNode* node) const
{
    if (isSelfOrAncestor(node))
        toplevel->throwTypeError(kErrCyclicalLoop);
}

// value must hold an XMLList, since the result of fromAtom is used without a null test. The check
// is a pass of its own, so a cyclic last item stops the call before the first one is inserted.
void XmlElementNode::checkItemsNotCyclic(Toplevel* toplevel, Atom value) const
{
    XmlListObject* list = XmlListObject::fromAtom(value);
    for (uint32_t k = 0, n = list->length(); k < n; ++k)
        checkNotCyclic(toplevel, list->nodeAt(k));
}

void XmlElementNode::insertChildren(Toplevel* toplevel, uint32_t i, Atom value)
{
    XmlListObject* list = XmlListObject::fromAtom(value);
    // This makes replaceChild with an empty list a plain removal.
    if (list && list->length() == 0)
        return;
    if (XmlObject* xml = XmlObject::fromAtom(value))
        checkNotCyclic(toplevel, xml->getNode());
    if (!list) {
        // Text is converted before the null slot below exists. An attribute stays XML here and
        // becomes text in replaceChild.
        const Atom single = XmlObject::fromAtom(value) ? value : toplevel->core()->convertToString(value)->toAtom();
        convertToChildList();
        insertChildAt(i, nullptr);
        replaceChild(toplevel, i, single, undefinedAtom);
        return;
    }
    checkItemsNotCyclic(toplevel, value);
    for (uint32_t k = 0, n = list->length(); k < n; ++k) {
        XmlNode* node = list->nodeAt(k);
        node->setParent(this);
        // The position moves with k to keep the list's order: three items at i = 2 land at 2, 3
        // and 4.
        insertChildAt(i + k, node);
    }
}

XmlNode* XmlElementNode::replaceChild(Toplevel* toplevel, uint32_t i, Atom value, Atom pastValue)
{
    XmlObject* xml = XmlObject::fromAtom(value);
    XmlListObject* list = XmlListObject::fromAtom(value);
    if (xml && xml->getNode()->isElement())
        checkNotCyclic(toplevel, xml->getNode());
    if (list)
        checkItemsNotCyclic(toplevel, value);
    const uint32_t count = numChildren();
    // With 2 children, i = 7 becomes 2, and the null slot made there leaves previous null.
    if (i >= count) {
        i = count;
        setChildAt(i, nullptr);
    }
    XmlNode* previous = childAt(i);
    // An attribute cannot be a child, so it falls through to storeTextAt.
    if (xml && xml->getNode()->getKind() != kAttribute) {
        XmlNode* node = xml->getNode();
        node->setParent(this);
        // When a child is put back in its own place, the second test keeps the parent link that
        // was just set.
        if (previous && previous != node)
            previous->setParent(nullptr);
        setChildAt(i, node);
        return previous;
    }
    if (list) {
        if (previous)
            previous->setParent(nullptr);
        removeChildAt(i);
        insertChildren(toplevel, i, value);
        return previous;
    }
    return storeTextAt(toplevel, i, value, pastValue);
}

XmlNode* XmlElementNode::storeTextAt(Toplevel* toplevel, uint32_t i, Atom value, Atom pastValue)
{
    VmCore* core = toplevel->core();
    XmlNode* previous = childAt(i);
    String* text = core->convertToString(value);
    XmlNode* node = XmlTextNode::create(collector(), this, text);
    if (previous)
        previous->setParent(nullptr);
    setChildAt(i, node);
    if (notifies()) {
        Atom detail = pastValue;
        // A replaced node without a value reports null; only an empty slot keeps pastValue.
        if (previous)
            detail = previous->getValue() ? previous->getValue()->toAtom() : nullObjectAtom;
        XmlObject::notifyChange(toplevel, node, CoreStrings::kTextSet, text->toAtom(), detail);
    }
    return previous;
}

} // namespace razuvez
