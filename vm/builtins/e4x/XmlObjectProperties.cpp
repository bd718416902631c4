// The E4X property protocol of XML objects: get, put, delete and has by
// name and by index, the descendants operator, method calls, enumeration.

#include "vm/builtins/e4x/XmlObject.h"

#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlElementNode.h"
#include "vm/builtins/e4x/XmlLeafNode.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/builtins/e4x/XmlSerializer.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/RuntimeHelpers.h"
#include "vm/gc/RCList.h"

namespace razuvez {

namespace {

constexpr int32_t kErrIndexedXmlAssignment = 1087;
// CDATA is left out on purpose of the put path: attribute and text nodes become plain strings
// there, while a CDATA node is copied as a node and keeps its kind.
constexpr uint32_t kStringValueKinds = XmlNode::kAttribute | XmlNode::kText;

XmlElementNode* asElement(XmlNode* node)
{
    return node->isElement() ? static_cast<XmlElementNode*>(node) : nullptr;
}

// Prefixes play no part. The URIs are compared by pointer, so equal text matches only when both
// namespaces share one String, and a null namespace matches nothing.
bool sameUri(const Namespace* a, const Namespace* b) { return a && b && a->uri() == b->uri(); }

// One hit in the name's namespace set is enough. A node without a namespace (null) can match only
// a name that accepts any namespace.
bool namespaceMatches(const Multiname& name, const Namespace* ns)
{
    if (name.isAnyNamespace())
        return true;
    for (int32_t i = 0; i < name.namespaceCount(); ++i) {
        if (sameUri(name.namespaceAt(i), ns))
            return true;
    }
    return false;
}

// The namespace a new node named by the name takes: the name's own, or
// `many` when the name carries a set of several.
Namespace* namespaceOfNewNode(const Multiname& name, Namespace* many)
{
    if (name.hasNamespaceSet() && name.namespaceCount() > 1)
        return many;
    return name.namespaceAt(0);
}

} // namespace

// The index is written only by parseArrayIndex, so callers may read it only after a true result.
// The null test covers names without a string, which parseArrayIndex could not be called on.
bool XmlObject::isIndexName(const Multiname& name, uint32_t& index)
{
    return !name.isAttribute() && name.name() && name.name()->parseArrayIndex(index);
}

bool XmlObject::matchesName(const Multiname& name, const XmlNode* node) const
{
    // Attributes and child nodes never match each other's names, so `@id` does not find an element
    // called id.
    if (name.isAttribute() != (node->getKind() == XmlNode::kAttribute))
        return false;
    // The wildcard is tested before getQName because text and other nameless nodes have no
    // qualified name but must still match `*`.
    if (name.isAnyName())
        return true;
    Multiname own;
    if (!node->getQName(own, m_publicNamespace))
        return false;
    // Local names are compared by pointer, which needs both strings to be interned.
    return own.name() == name.name() && namespaceMatches(name, own.singleNamespace());
}

XmlObject* XmlObject::parentObject()
{
    XmlNode* parent = m_node->parent();
    return parent ? create(toplevel(), parent) : nullptr;
}

// ---- Get, has, delete ---------------------------------------------------------------

Atom XmlObject::getProperty(const Multiname& name)
{
    uint32_t index;
    if (isIndexName(name, index))
        return index == 0 ? toAtom() : undefinedAtom;
    // The list remembers this object and the name it was asked for. It is returned even when
    // nothing matches, so a missing property reads as an empty list and not as undefined;
    // callFallback depends on that.
    XmlListObject* list = newXmlListObject(XmlListClass::of(toplevel()), toAtom(), &name);
    if (name.isAttribute()) {
        for (uint32_t i = 0, n = m_node->numAttributes(); i < n; ++i) {
            if (matchesName(name, m_node->getAttributeAt(i)))
                list->appendNode(m_node->getAttributeAt(i));
        }
    } else {
        for (uint32_t i = 0, n = m_node->numChildren(); i < n; ++i) {
            if (matchesName(name, m_node->childAt(i)))
                list->appendNode(m_node->childAt(i));
        }
    }
    return list->toAtom();
}

// Applies the same tests as getProperty but stops at the first match and builds no list.
bool XmlObject::hasProperty(const Multiname& name)
{
    uint32_t index;
    if (isIndexName(name, index))
        return index == 0;
    if (name.isAttribute()) {
        for (uint32_t i = 0, n = m_node->numAttributes(); i < n; ++i) {
            if (matchesName(name, m_node->getAttributeAt(i)))
                return true;
        }
        return false;
    }
    for (uint32_t i = 0, n = m_node->numChildren(); i < n; ++i) {
        if (matchesName(name, m_node->childAt(i)))
            return true;
    }
    return false;
}

// The answer is true on every path, also for index names and for nodes that are not elements,
// where nothing is removed.
bool XmlObject::deleteProperty(const Multiname& name)
{
    uint32_t index;
    XmlElementNode* element = asElement(m_node);
    if (isIndexName(name, index) || !element)
        return true;
    VmCore* core = this->core();
    if (name.isAttribute()) {
        // Walking from the end keeps the indices still to be visited valid: removing attribute 2
        // of 4 moves the one at 3, which has been handled already.
        for (uint32_t i = element->numAttributes(); i-- > 0;) {
            XmlNode* attribute = element->getAttributeAt(i);
            if (!matchesName(name, attribute))
                continue;
            element->removeAttributeAt(i);
            String* value = attribute->getValue();
            // Sent after the removal, so a notification function already sees the tree without the
            // attribute. A missing value is reported as undefined.
            nonChildChanges(CoreStrings::kAttributeRemoved, attribute->localName()->toAtom(),
                            value ? value->toAtom() : undefinedAtom);
        }
        return true;
    }
    (void)core;
    // Asked once before the loop, which saves creating an XML object for every removed child when
    // nobody listens. Removed text, comments and other non-elements are not reported.
    const bool notify = m_node->notifies();
    for (uint32_t i = element->numChildren(); i-- > 0;) {
        XmlNode* child = element->childAt(i);
        if (!matchesName(name, child))
            continue;
        element->removeChildAtIndex(i);
        if (notify && child->isElement())
            childChanges(CoreStrings::kNodeRemoved, create(toplevel(), child)->toAtom(), nullptr);
    }
    return true;
}

// ---- Put ---------------------------------------------------------------------------------

void XmlObject::putProperty(const Multiname& name, Atom value)
{
    uint32_t index;
    if (isIndexName(name, index))
        toplevel()->throwTypeError(kErrIndexedXmlAssignment);
    // Attributes, text and other leaves have nowhere to put a property, so the assignment is
    // ignored without an error.
    if (!m_node->isElement())
        return;
    // The value is copied before any child is removed or replaced. With `x.a = x.a` the source
    // nodes can therefore leave the tree without harming the value being stored.
    const Atom prepared = prepareValueForPut(value);
    if (name.isAttribute())
        putAttribute(name, prepared);
    else
        putChild(name, prepared);
}

// Reduces a value to one of three forms: a string, a deep copy of a list, or a deep copy of an XML
// object. putChild then needs only isStringAtom to choose its path. The number 5 becomes "5", a
// list holding one text node becomes its string, and a list holding one element stays a list.
Atom XmlObject::prepareValueForPut(Atom value)
{
    if (XmlListObject* list = XmlListObject::fromAtom(value)) {
        if (list->length() == 1 && (list->nodeAt(0)->getKind() & kStringValueKinds))
            return stringValue(toplevel(), list->nodeAt(0))->toAtom();
        return list->deepCopyList()->toAtom();
    }
    if (XmlObject* xml = fromAtom(value)) {
        if (xml->nodeKind() & kStringValueKinds)
            return stringValue(toplevel(), xml->getNode())->toAtom();
        return xml->deepCopyObject()->toAtom();
    }
    return core()->convertToString(value)->toAtom();
}

// A list becomes the string values of its items with one space between them, so items 1 and 2 give
// "1 2" and an empty list gives the empty string.
String* XmlObject::attributeText(Atom value)
{
    VmCore* core = this->core();
    XmlListObject* list = XmlListObject::fromAtom(value);
    if (!list)
        return core->convertToString(value);
    String* text = core->emptyString();
    for (uint32_t i = 0, n = list->length(); i < n; ++i) {
        if (i > 0)
            text = core->concatStrings(text, core->internLatin1(" ", 1));
        text = core->concatStrings(text, stringValue(toplevel(), list->nodeAt(i)));
    }
    return text;
}

void XmlObject::putAttribute(const Multiname& name, Atom value)
{
    String* text = attributeText(value);
    XmlNode* match = nullptr;
    for (uint32_t i = 0; i < m_node->numAttributes(); ++i) {
        XmlNode* attribute = m_node->getAttributeAt(i);
        if (!matchesName(name, attribute))
            continue;
        // The first match is kept and receives the new text; further matches, possible with a
        // wildcard or several namespaces, are deleted.
        if (!match) {
            match = attribute;
            continue;
        }
        Multiname own;
        attribute->getQName(own, m_publicNamespace);
        // Deletes by the attribute's own qualified name, because the wider `name` would match the
        // kept attribute too.
        deleteProperty(own);
        // The removal moves the next attribute into this slot, so the index steps back to visit
        // it. With matches at 1 and 3, deleting 3 sets i to 2 and the loop goes on at 3. A first
        // match always lies before i here, so i cannot drop below zero.
        --i;
    }
    if (!match) {
        addNewAttribute(name, text);
        return;
    }
    // Read before setValue overwrites it, since the notification reports the old value as its
    // detail.
    String* old = match->getValue();
    match->setValue(text);
    nonChildChanges(CoreStrings::kAttributeChanged, match->localName()->toAtom(), old ? old->toAtom() : undefinedAtom);
}

void XmlObject::addNewAttribute(const Multiname& name, String* text)
{
    // The cast holds because putProperty lets only elements through. The attribute is named before
    // it is added, and the notification follows last, when the tree is complete.
    auto* element = static_cast<XmlElementNode*>(m_node);
    XmlNode* attribute = XmlAttributeNode::create(gc(), element, text);
    // A name that carries several namespaces does not say which one is meant, so the attribute is
    // given none.
    attribute->setQName(core(), name.name(), namespaceOfNewNode(name, nullptr));
    element->addAttribute(attribute);
    nonChildChanges(CoreStrings::kAttributeAdded, name.name()->toAtom(), text->toAtom());
}

// Makes an element without a parent; putChild attaches it. A name with several namespaces takes
// the default XML namespace, and the chosen one is also declared on the element.
XmlNode* XmlObject::newElementNamedBy(const Multiname& name)
{
    VmCore* core = this->core();
    XmlElementNode* element = XmlElementNode::create(gc(), nullptr);
    Namespace* ns = namespaceOfNewNode(name, toplevel()->defaultXmlNamespace());
    element->setQName(core, name.name(), ns);
    element->addInScopeNamespace(core, ns, m_publicNamespace);
    return element;
}

// Works in two steps: reduce all matching children to the first one, then replace that one or
// append at the end. Text assigned to a named element changes the element's content, while any
// other value takes the place of the child itself.
void XmlObject::putChild(const Multiname& name, Atom value)
{
    VmCore* core = this->core();
    // A name that is not a valid XML name is dropped without an error, before the tree is touched.
    if (!name.isAnyName() && !core->isXMLName(name.name()->toAtom()))
        return;
    auto* element = static_cast<XmlElementNode*>(m_node);
    const bool notify = m_node->notifies();
    int32_t match = -1;
    // Runs from the last child to the first and removes the previously found match each time an
    // earlier one turns up. For children a, b, a and the name a, match is first 2, then child 2 is
    // removed and match becomes 0. The removed index lies above k, so the positions still to be
    // visited do not move. A wildcard counts every child as a match.
    for (uint32_t k = element->numChildren(); k-- > 0;) {
        XmlNode* child = element->childAt(k);
        if (!name.isAnyName() && !(child->isElement() && matchesName(name, child)))
            continue;
        if (match >= 0) {
            XmlNode* later = element->childAt(uint32_t(match));
            element->removeChildAtIndex(uint32_t(match));
            if (notify && later->isElement())
                childChanges(CoreStrings::kNodeRemoved, create(toplevel(), later)->toAtom(), nullptr);
        }
        match = int32_t(k);
    }
    const bool isText = isStringAtom(value);
    if (match < 0) {
        const uint32_t end = element->numChildren();
        // With no element b present, `x.b = "hi"` appends `<b>hi</b>`. The text is put in through
        // `added` after the insertion, so replaceChild has to attach that very node and not a
        // copy.
        if (isText && !name.isAnyName()) {
            XmlNode* added = newElementNamedBy(name);
            element->replaceChild(toplevel(), end, create(toplevel(), added)->toAtom(), undefinedAtom);
            replaceContentWithText(added, atomString(value));
            return;
        }
        // The index one past the last child makes replaceChild append. The childAt call below must
        // answer null for it, which the test of `current` handles.
        match = int32_t(end);
    }
    XmlNode* current = element->childAt(uint32_t(match));
    // The matched element stays and only its content changes, so its attributes survive: `<b
    // id="1">old</b>` set to "new" becomes `<b id="1">new</b>`.
    if (isText && !name.isAnyName() && current && current->isElement()) {
        replaceContentWithText(current, atomString(value));
        return;
    }
    XmlNode* replaced = element->replaceChild(toplevel(), uint32_t(match), value, undefinedAtom);
    // The bounds test covers a replacement that leaves no child at this index, where there would
    // be no node to report. A null `replaced` means nothing stood here before, so the change
    // counts as an addition.
    if (notify && uint32_t(match) < element->numChildren()) {
        const CoreStrings::Name type = replaced ? CoreStrings::kNodeChanged : CoreStrings::kNodeAdded;
        childChanges(type, create(toplevel(), element->childAt(uint32_t(match)))->toAtom(), replaced);
    }
}

// The element keeps only the text: its children leave, the text (when not
// empty) becomes the one child.
void XmlObject::replaceContentWithText(XmlNode* node, String* text)
{
    auto* element = static_cast<XmlElementNode*>(node);
    // Notifications must start at the element that loses its children, which may be a child of
    // this object's node, so it gets an XML object of its own.
    XmlObject* owner = create(toplevel(), element);
    const bool notify = element->notifies();
    // Taken before the loop empties the element, because replaceChild is handed the former first
    // child along with the new text.
    XmlNode* first = element->childAt(0);
    for (uint32_t i = element->numChildren(); i-- > 0;) {
        XmlNode* child = element->childAt(i);
        element->removeChildAtIndex(i);
        if (notify && child->isElement())
            owner->childChanges(CoreStrings::kNodeRemoved, create(toplevel(), child)->toAtom(), nullptr);
    }
    if (text->isEmpty())
        return;
    const Atom past = first ? create(toplevel(), first)->toAtom() : undefinedAtom;
    element->replaceChild(toplevel(), 0, text->toAtom(), past);
}

// ---- Descendants -------------------------------------------------------------------------

XmlListObject* XmlObject::descendants(const Multiname& name)
{
    XmlListObject* list = newXmlListObject(XmlListClass::of(toplevel()), toAtom(), &name);
    collectDescendants(m_node, name, list);
    return list;
}

// Adds each child before going into it, so the result is in document order: in
// `<a><b><b/></b></a>` the outer b comes before the inner one. The start node itself is not added,
// but its attributes are searched. The stack check guards against very deep trees, as each level
// is one more call.
void XmlObject::collectDescendants(const XmlNode* node, const Multiname& name, XmlListObject* list)
{
    core()->checkStack(toplevel());
    if (name.isAttribute()) {
        for (uint32_t i = 0, n = node->numAttributes(); i < n; ++i) {
            if (matchesName(name, node->getAttributeAt(i)))
                list->appendNode(node->getAttributeAt(i));
        }
    }
    for (uint32_t i = 0, n = node->numChildren(); i < n; ++i) {
        XmlNode* child = node->childAt(i);
        if (!name.isAttribute() && matchesName(name, child))
            list->appendNode(child);
        collectDescendants(child, name, list);
    }
}

// ---- The VmObject protocol ------------------------------------------------------------------

Atom XmlObject::getByIndex(uint32_t index) { return index == 0 ? toAtom() : undefinedAtom; }

void XmlObject::setByIndex(uint32_t, Atom) { toplevel()->throwTypeError(kErrIndexedXmlAssignment); }

// Reports success without removing anything, as deleteProperty does for index names.
bool XmlObject::deleteByIndex(uint32_t) { return true; }

bool XmlObject::hasByIndex(uint32_t index) { return index == 0; }

// Methods on the delegate chain are tried before the node's own children, so a child element
// called `name` does not hide the method `name()`. Only names that include a public namespace are
// looked up there; everything else goes to callFallback. The receiver is written into the caller's
// argv[0].
Atom XmlObject::callByName(const Multiname* name, int32_t argc, Atom* argv)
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
    return callFallback(name, argc, argv);
}

// Simple content lends the String methods; an empty list is no method.
Atom XmlObject::callFallback(const Multiname* name, int32_t argc, Atom* argv)
{
    const Atom property = getByName(name);
    XmlListObject* list = XmlListObject::fromAtom(property);
    // The empty list shows that no child has this name. For `<a>hello</a>`, `toUpperCase()` is
    // then looked up on the string "hello", which also becomes the receiver in place of the XML
    // object.
    if (list && list->length() == 0 && name->name() && m_node->hasSimpleContent()) {
        const Atom text = toString()->toAtom();
        const Atom method = toplevel()->getPublicProperty(text, name->name());
        if (isObjectAtom(method)) {
            argv[0] = text;
            return callFunctionObject(atomObject(method), argc, argv);
        }
    }
    // A list cannot be called, whether it is empty or holds matching children, so only another
    // kind of object gets past this point.
    if (!isObjectAtom(property) || list)
        toplevel()->throwTypeErrorArg(kErrNotAFunction, core()->formatMultiname(name));
    argv[0] = toAtom();
    return callFunctionObject(atomObject(property), argc, argv);
}

// Indices are one-based with 0 as both start and end: 0 leads to 1, and 1 leads back to 0, so a
// loop runs exactly once.
int32_t XmlObject::nextIndex(int32_t index) { return index == 0 ? 1 : 0; }

Atom XmlObject::nameAtIndex(int32_t index) { return index == 1 ? core()->internInt(0)->toAtom() : nullObjectAtom; }

Atom XmlObject::valueAtIndex(int32_t index) { return index == 1 ? toAtom() : undefinedAtom; }

void XmlObject::debugFormat(TextWriter& writer) const
{
    VmObject::debugFormat(writer);
    writer.writeChar(' ');
    writer.writeStringOrNull(m_node->nodeKindName(core()));
    writer.writeChar(' ');
    XmlSerializer serializer(toplevel());
    TVgc::RCList<Namespace> ancestors(gc(), XmlSerializer::kNamespaceListCapacity);
    // Passing false leaves out the content, so an element with children shows just its start tag.
    serializer.serializeXmlNode(m_node, ancestors, 0, false);
    writer.writeStringOrNull(serializer.text());
}

// ---- Notification ----------------------------------------------------------------------------

void XmlObject::notifyChange(Toplevel* toplevel, XmlNode* changed, CoreStrings::Name type, Atom value, Atom detail)
{
    // Leaves before any XML object is created when the changed node reports no listener.
    if (!changed->notifies())
        return;
    VmCore* core = toplevel->core();
    const Atom typeName = core->coreStrings().get(type)->toAtom();
    const Atom target = create(toplevel, changed)->toAtom();
    for (XmlNode* node = changed; node; node = node->parent()) {
        VmObject* function = node->getNotification();
        if (!function)
            continue;
        // Slot 0 is the receiver, null here, and is not part of the count of 5. The target object
        // is shared by all calls, while the second slot is made anew for each node that carries a
        // function.
        Atom argv[] = {nullObjectAtom, create(toplevel, node)->toAtom(), typeName, target, value, detail};
        callFunctionObject(function, 5, argv);
    }
}

void XmlObject::nonChildChanges(CoreStrings::Name type, Atom value, Atom detail)
{
    notifyChange(toplevel(), m_node, type, value, detail);
}

void XmlObject::childChanges(CoreStrings::Name type, Atom value, XmlNode* detail)
{
    if (!fromAtom(value) && !XmlListObject::fromAtom(value))
        return;
    const Atom detailAtom = detail ? create(toplevel(), detail)->toAtom() : undefinedAtom;
    notifyChange(toplevel(), m_node, type, value, detailAtom);
}

} // namespace razuvez
