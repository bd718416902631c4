/*
 * Implements the script-visible methods of E4X XML objects, plus the parser and printer settings
 * kept on XmlClass. A method takes the XmlObject wrapper, reaches the tree through getNode(), and
 * hands results back as atoms, strings, arrays or XmlListObjects. Queries walk the direct children
 * or go through the object's own property lookup with a name or the asterisk. Methods that change
 * the tree generally validate or convert their arguments first, then edit the node, and last
 * report the change through childChanges() or nonChildChanges(). That order matters: a throw
 * during validation leaves the node unedited, and listeners are told only after the edit. A
 * compatibility flag decides whether plain values are turned into XML before insertion.
 */
#include "vm/builtins/e4x/XmlMethods.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/e4x/QNameClass.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlElementNode.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/RCList.h"

namespace razuvez {

namespace {

constexpr int32_t kErrInvalidXmlName = 1117;
constexpr int32_t kErrInvalidArgument = 1508;
// Node kinds are single bits, so one & tests a node against several kinds. Processing instructions
// are left out because they do have a name; the namespace methods add that bit themselves where a
// namespace makes no sense.
constexpr uint32_t kNamelessKinds = XmlNode::kText | XmlNode::kCData | XmlNode::kComment;
constexpr uint32_t kTextKinds = XmlNode::kText | XmlNode::kCData;
// Older content hands values to the child insertions as they are.
constexpr uint16_t kKeepChildValues = 0x0001;
constexpr uint32_t kNamespaceListCapacity = 128;

VmCore* coreOf(const XmlObject* self) { return self->core(); }

// Doubles as the guard for element-only work: the cast is made only after isElement(), and callers
// treat null as nothing to do.
XmlElementNode* elementOf(XmlObject* self)
{
    XmlNode* node = self->getNode();
    return node->isElement() ? static_cast<XmlElementNode*>(node) : nullptr;
}

// The list starts empty and has this XML object as its target; callers then append the children
// that match.
XmlListObject* listWithTarget(XmlObject* self)
{
    return newXmlListObject(XmlListClass::of(self->toplevel()), self->toAtom(), nullptr);
}

bool keepsChildValues(VmCore* core) { return (core->currentContextFlags()->word() & kKeepChildValues) != 0; }

Multiname xmlName(XmlObject* self, Atom value)
{
    Multiname name;
    self->toplevel()->toXmlName(value, name);
    return name;
}

// The namespace of a URI as a serialisation would write it: the first of
// the list with that URI, else one made from the URI alone.
Namespace* namespaceForUri(VmCore* core, String* uri, const TVgc::RCList<Namespace>& list)
{
    for (uint32_t i = 0, n = list.length(); i < n; ++i) {
        if (list.get(i)->uri() == uri)
            return list.get(i);
    }
    return core->newNamespaceFromUri(uri->toAtom(), Namespace::kPublic);
}

// A namespace object passes through unchanged, keeping its prefix and its identity. The identity
// counts in removeNamespace(), where declarations are compared by pointer; any other value is read
// as a URI.
Namespace* namespaceFromValue(VmCore* core, Atom value)
{
    return isNamespaceAtom(value) && !isNull(value) ? atomNamespace(value) : QNameClass::namespaceFromUri(core, value);
}

Namespace* nameNamespace(const XmlNode* node, Namespace* publicNamespace)
{
    Multiname name;
    return node->getQName(name, publicNamespace) ? name.singleNamespace() : nullptr;
}

// With comparePrefix off, one URI match is enough whatever the prefixes are; with it on, both URI
// and prefix must agree.
bool listHoldsSame(const TVgc::RCList<Namespace>& list, const Namespace* ns, bool comparePrefix)
{
    for (uint32_t i = 0, n = list.length(); i < n; ++i) {
        const Namespace* known = list.get(i);
        if (known->uri() == ns->uri() && (!comparePrefix || sameXmlPrefix(known->prefix(), ns->prefix())))
            return true;
    }
    return false;
}

ArrayObject* arrayOf(XmlObject* self, const TVgc::RCList<Namespace>& list)
{
    ArrayObject* array = ArrayClass::of(self->toplevel())->newArray(list.length());
    for (uint32_t i = 0, n = list.length(); i < n; ++i) {
        const Atom ns = list.get(i)->toAtom();
        array->push(&ns, 1);
    }
    return array;
}

// Throws a TypeError for a bad name, so callers run it before they touch the node.
String* validXmlName(XmlObject* self, String* name)
{
    if (!coreOf(self)->isXMLName(name->toAtom()))
        self->toplevel()->throwTypeErrorArg(kErrInvalidXmlName, name);
    return name;
}

// normalize() and removeNamespaceBelow() recurse one native frame per tree level, so both call
// this on entry.
void checkStack(XmlObject* self) { coreOf(self)->checkStack(self->toplevel()); }

// The node to insert next to: an XML value's, a one-item list's; null for
// anything else.
XmlNode* referenceNode(Atom value)
{
    if (XmlObject* xml = XmlObject::fromAtom(value))
        return xml->getNode();
    XmlListObject* list = XmlListObject::fromAtom(value);
    return list && list->length() == 1 ? list->nodeAt(0) : nullptr;
}

// Shared body of insertChildAfter() and insertChildBefore(). Returns undefined, with the children
// untouched, when the object is not an element or the reference is not one of its direct children.
Atom insertChild(XmlObject* self, Atom child1, Atom child2, bool after)
{
    XmlElementNode* element = elementOf(self);
    if (!element)
        return undefinedAtom;
    const Atom value = XmlMethods::prepareChildValue(self, child2);
    uint32_t at;
    // A null reference means the far end of the direction: after nothing is the front, index 0,
    // and before nothing is the end, index numChildren().
    if (isNull(child1)) {
        at = after ? 0 : element->numChildren();
    } else {
        XmlNode* reference = referenceNode(child1);
        int32_t found = -1;
        // Matches by node identity, not by equal content, so a lookalike sibling is not taken for
        // the reference. A null reference node skips the loop and leaves found at -1.
        for (uint32_t k = 0, n = element->numChildren(); reference && k < n; ++k) {
            if (element->childAt(k) == reference) {
                found = int32_t(k);
                break;
            }
        }
        if (found < 0)
            return undefinedAtom;
        // With children a, b, c and b as the reference, found is 1: inserting after gives 2,
        // between b and c, and inserting before gives 1, between a and b.
        at = uint32_t(found) + (after ? 1 : 0);
    }
    element->insertChildren(self->toplevel(), at, value);
    self->childChanges(CoreStrings::kNodeAdded, value, nullptr);
    return self->toAtom();
}

// Text values become XML the way child insertions take them.
Atom textAsXml(XmlObject* self, Atom value)
{
    if (keepsChildValues(coreOf(self)))
        return value;
    return XmlObject::toXml(self->toplevel(), value)->toAtom();
}

// Elements are matched by name. Text, comments and other non-element children are matched only by
// the plain asterisk, so replacing "*" covers the whole content while "@*" does not.
bool matchesForReplace(XmlObject* self, const Multiname& name, const XmlNode* child)
{
    if (child->isElement())
        return self->matchesName(name, child);
    return name.isAnyName() && !name.isAttribute();
}

// Space, tab, CR and LF only, or nothing.
bool isWhiteSpace(const String* text)
{
    for (int32_t i = 0, n = text->length(); i < n; ++i) {
        const char16_t c = text->charCodeAtIndex(i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

// The append makes room for the value before it stores it: a value that
// cannot go there is refused first, so that the tree stays as it was.
void checkNotAncestors(XmlObject* self, Atom value)
{
    constexpr int32_t kErrCyclicalLoop = 1118;
    const XmlNode* node = self->getNode();
    if (XmlObject* xml = XmlObject::fromAtom(value); xml && node->isSelfOrAncestor(xml->getNode()))
        self->toplevel()->throwTypeError(kErrCyclicalLoop);
    // All items are checked before the append stores any, so a single ancestor in the list refuses
    // the whole list. A value that is neither XML nor a list passes with no test.
    XmlListObject* list = XmlListObject::fromAtom(value);
    for (uint32_t i = 0, n = list ? list->length() : 0; i < n; ++i) {
        if (node->isSelfOrAncestor(list->nodeAt(i)))
            self->toplevel()->throwTypeError(kErrCyclicalLoop);
    }
}

} // namespace

// ---- Settings ------------------------------------------------------------------------

bool XmlMethods::getIgnoreComments(XmlClass* self, MethodEnv*) { return self->setting(XmlClass::kIgnoreComments); }
// The switches live on the XmlClass object and are not cached here, so a change is seen by
// whatever next reads the setting from that class object.
void XmlMethods::setIgnoreComments(XmlClass* self, bool on, MethodEnv*) { self->setSetting(XmlClass::kIgnoreComments, on); }
bool XmlMethods::getIgnoreProcessingInstructions(XmlClass* self, MethodEnv*)
{
    return self->setting(XmlClass::kIgnoreProcessingInstructions);
}
void XmlMethods::setIgnoreProcessingInstructions(XmlClass* self, bool on, MethodEnv*)
{
    self->setSetting(XmlClass::kIgnoreProcessingInstructions, on);
}
bool XmlMethods::getIgnoreWhitespace(XmlClass* self, MethodEnv*) { return self->setting(XmlClass::kIgnoreWhitespace); }
void XmlMethods::setIgnoreWhitespace(XmlClass* self, bool on, MethodEnv*)
{
    self->setSetting(XmlClass::kIgnoreWhitespace, on);
}
bool XmlMethods::getPrettyPrinting(XmlClass* self, MethodEnv*) { return self->setting(XmlClass::kPrettyPrinting); }
void XmlMethods::setPrettyPrinting(XmlClass* self, bool on, MethodEnv*) { self->setSetting(XmlClass::kPrettyPrinting, on); }
int32_t XmlMethods::getPrettyIndent(XmlClass* self, MethodEnv*) { return self->prettyIndent(); }
void XmlMethods::setPrettyIndent(XmlClass* self, int32_t indent, MethodEnv*) { self->setPrettyIndent(indent); }

// ---- Values, names and kinds ------------------------------------------------------------

String* XmlMethods::toString(XmlObject* self, MethodEnv*) { return self->toString(); }

String* XmlMethods::toXMLString(XmlObject* self, MethodEnv*) { return self->toXMLString(); }

bool XmlMethods::hasOwnProperty(XmlObject* self, Atom name, MethodEnv*) { return self->hasByAtom(name); }

// An XML value behaves like a list of one item, so "0" is the sole enumerable property. Interning
// makes the pointer comparison valid: the number 0 and the string "0" give true, "00" gives false.
bool XmlMethods::propertyIsEnumerable(XmlObject* self, Atom name, MethodEnv*)
{
    VmCore* core = coreOf(self);
    return core->internAtom(name) == core->coreStrings().get(CoreStrings::kZero);
}

int32_t XmlMethods::childIndex(XmlObject* self, MethodEnv*) { return self->getNode()->childIndex(); }

// The same object is accepted at once; otherwise the two trees are compared by content. A value
// that is not a single XML object, such as a list, gives false.
bool XmlMethods::contains(XmlObject* self, Atom value, MethodEnv*)
{
    if (value == self->toAtom())
        return true;
    XmlObject* other = XmlObject::fromAtom(value);
    return other && self->getNode()->deepEquals(coreOf(self), self->toplevel(), other->getNode());
}

XmlObject* XmlMethods::copy(XmlObject* self, MethodEnv*) { return self->deepCopyObject(); }

bool XmlMethods::hasComplexContent(XmlObject* self, MethodEnv*) { return self->getNode()->hasComplexContent(); }

bool XmlMethods::hasSimpleContent(XmlObject* self, MethodEnv*) { return self->getNode()->hasSimpleContent(); }

Atom XmlMethods::localName(XmlObject* self, MethodEnv*)
{
    String* local = self->getNode()->localName();
    return local ? local->toAtom() : nullObjectAtom;
}

Atom XmlMethods::name(XmlObject* self, MethodEnv*)
{
    Multiname name;
    // getQName() fails for a node that has no name, which the script sees as null and not as an
    // empty QName.
    if (!self->getNode()->getQName(name, self->publicNamespace()))
        return nullObjectAtom;
    return QNameClass::of(self->toplevel())->fromMultiname(name)->toAtom();
}

String* XmlMethods::nodeKind(XmlObject* self, MethodEnv*) { return self->getNode()->nodeKindName(coreOf(self)); }

Atom XmlMethods::parent(XmlObject* self, MethodEnv*)
{
    XmlObject* parent = self->parentObject();
    return parent ? parent->toAtom() : undefinedAtom;
}

VmObject* XmlMethods::notification(XmlObject* self, MethodEnv*) { return self->getNode()->getNotification(); }

Atom XmlMethods::setNotification(XmlObject* self, Atom f, MethodEnv*)
{
    VmCore* core = coreOf(self);
    // The null test is separate because null can itself carry the object tag; it must not reach
    // the type check or atomObject().
    const bool function = isObjectAtom(f) && !isNull(f) &&
                          core->atomIsOfType(f, core->builtinTraits().instanceTraits(BuiltinType::Function));
    // Null is let through and clears the notification, while any other non-function throws before
    // the node is changed.
    if (!isNull(f) && !function)
        self->toplevel()->throwArgumentErrorCString(kErrInvalidArgument, "f");
    self->getNode()->setNotification(core, function ? atomObject(f) : nullptr, self->publicNamespace());
    return undefinedAtom;
}

// ---- Lists of children and attributes --------------------------------------------------

XmlListObject* XmlMethods::attribute(XmlObject* self, Atom name, MethodEnv*)
{
    // Turning the name into an attribute name first is what makes the lookup below search
    // attributes and not child elements.
    QNameObject* attributeName = self->toplevel()->toAttributeName(name);
    return XmlListObject::fromAtom(self->getByAtom(attributeName->toAtom()));
}

// The asterisk goes through attribute(), which makes it an attribute wildcard. children() passes
// the same string straight to the lookup and so gets child nodes.
XmlListObject* XmlMethods::attributes(XmlObject* self, MethodEnv* env)
{
    return attribute(self, coreOf(self)->coreStrings().get(CoreStrings::kAsterisk)->toAtom(), env);
}

XmlListObject* XmlMethods::child(XmlObject* self, Atom name, MethodEnv*)
{
    uint32_t index;
    // A name that reads as an array index picks a child by position: child(2) and child("2") both
    // give the third child, of whatever kind. Any other name goes to the ordinary property lookup.
    if (coreOf(self)->convertToString(name)->parseArrayIndex(index)) {
        XmlListObject* list = newXmlListObject(XmlListClass::of(self->toplevel()), nullObjectAtom, nullptr);
        // An index past the last child yields null here, and the caller gets an empty list instead
        // of an error.
        if (XmlNode* node = self->getNode()->childAt(index))
            list->appendNode(node);
        return list;
    }
    return XmlListObject::fromAtom(self->getByAtom(name));
}

XmlListObject* XmlMethods::children(XmlObject* self, MethodEnv*)
{
    return XmlListObject::fromAtom(self->getByAtom(coreOf(self)->coreStrings().get(CoreStrings::kAsterisk)->toAtom()));
}

XmlListObject* XmlMethods::comments(XmlObject* self, MethodEnv*)
{
    XmlListObject* list = listWithTarget(self);
    const XmlNode* node = self->getNode();
    for (uint32_t i = 0, n = node->numChildren(); i < n; ++i) {
        if (node->childAt(i)->getKind() == XmlNode::kComment)
            list->appendNode(node->childAt(i));
    }
    return list;
}

XmlListObject* XmlMethods::text(XmlObject* self, MethodEnv*)
{
    XmlListObject* list = listWithTarget(self);
    const XmlNode* node = self->getNode();
    for (uint32_t i = 0, n = node->numChildren(); i < n; ++i) {
        // The mask accepts both plain text and CDATA children; only direct children are looked at,
        // not text deeper in the tree.
        if (node->childAt(i)->getKind() & kTextKinds)
            list->appendNode(node->childAt(i));
    }
    return list;
}

XmlListObject* XmlMethods::descendants(XmlObject* self, Atom name, MethodEnv*)
{
    return self->descendants(xmlName(self, name));
}

XmlListObject* XmlMethods::elements(XmlObject* self, Atom name, MethodEnv*)
{
    const Multiname wanted = xmlName(self, name);
    XmlListObject* list = listWithTarget(self);
    const XmlNode* node = self->getNode();
    for (uint32_t i = 0, n = node->numChildren(); i < n; ++i) {
        XmlNode* child = node->childAt(i);
        // The kind is tested first, so that a wildcard name does not bring in text, comments or
        // processing instructions.
        if (child->isElement() && self->matchesName(wanted, child))
            list->appendNode(child);
    }
    return list;
}

XmlListObject* XmlMethods::processingInstructions(XmlObject* self, Atom name, MethodEnv*)
{
    const Multiname wanted = xmlName(self, name);
    XmlListObject* list = listWithTarget(self);
    // An attribute name can match no processing instruction, so the result is the empty list
    // without a walk.
    if (wanted.isAttribute())
        return list;
    const XmlNode* node = self->getNode();
    for (uint32_t i = 0, n = node->numChildren(); i < n; ++i) {
        XmlNode* child = node->childAt(i);
        if (child->getKind() == XmlNode::kProcessingInstruction && self->matchesName(wanted, child))
            list->appendNode(child);
    }
    return list;
}

// ---- Namespaces ------------------------------------------------------------------------------

ArrayObject* XmlMethods::inScopeNamespaces(XmlObject* self, MethodEnv*)
{
    TVgc::RCList<Namespace> list(self->gc(), kNamespaceListCapacity);
    self->getNode()->collectInScopeNamespaces(list);
    // A tree without declarations still reports one namespace, the public one, so the script does
    // not get an empty array.
    if (list.length() == 0)
        list.add(coreOf(self)->publicNamespaceForCurrentApi());
    return arrayOf(self, list);
}

// Lists what this element declares beyond its ancestors. If the parent has p=u in scope, a
// repeated p=u is left out, while q=u is listed because its prefix differs. Non-elements give an
// empty array.
ArrayObject* XmlMethods::namespaceDeclarations(XmlObject* self, MethodEnv*)
{
    TVgc::RCList<Namespace> declared(self->gc(), kNamespaceListCapacity);
    XmlNode* node = self->getNode();
    if (node->isElement()) {
        TVgc::RCList<Namespace> inherited(self->gc(), kNamespaceListCapacity);
        // Collection starts at the parent because starting at the node would include its own
        // declarations, and each would then count as inherited. A root has no parent, so nothing
        // is filtered out.
        if (node->parent())
            node->parent()->collectInScopeNamespaces(inherited);
        for (uint32_t i = 0, n = node->numNamespaces(); i < n; ++i) {
            Namespace* ns = node->getNamespaceAt(i);
            // An unprefixed declaration is compared by URI alone, so it is dropped when an
            // ancestor binds that URI under some prefix. One with neither prefix nor URI declares
            // nothing and is skipped.
            const bool prefixed = ns->hasPrefix();
            if (!prefixed && ns->uri()->isEmpty())
                continue;
            if (!listHoldsSame(inherited, ns, prefixed))
                declared.add(ns);
        }
    }
    return arrayOf(self, declared);
}

Atom XmlMethods::_namespace(XmlObject* self, Atom prefix, int32_t argc, MethodEnv*)
{
    VmCore* core = coreOf(self);
    XmlNode* node = self->getNode();
    TVgc::RCList<Namespace> inScope(self->gc(), kNamespaceListCapacity);
    node->collectInScopeNamespaces(inScope);
    // The argument count, not the value, tells a call with a prefix from one without. With a
    // prefix the answer is the in-scope namespace bound to it, or undefined; without one it is the
    // namespace of the node's own name, or null.
    if (argc != 0) {
        // Prefixes are compared as atoms, so the argument is interned first to make equal text the
        // same atom.
        const Atom wanted = core->internAtom(prefix)->toAtom();
        for (uint32_t i = 0, n = inScope.length(); i < n; ++i) {
            if (inScope.get(i)->prefix() == wanted)
                return inScope.get(i)->toAtom();
        }
        return undefinedAtom;
    }
    if (node->getKind() & (kNamelessKinds | XmlNode::kProcessingInstruction))
        return nullObjectAtom;
    Namespace* own = nameNamespace(node, self->publicNamespace());
    if (!own)
        return nullObjectAtom;
    // Looking the URI up among the in-scope namespaces returns the declared object with its
    // prefix, where one exists.
    return namespaceForUri(core, own->uri(), inScope)->toAtom();
}

XmlObject* XmlMethods::addNamespace(XmlObject* self, Atom value, MethodEnv*)
{
    Namespace* ns = namespaceFromValue(coreOf(self), value);
    self->getNode()->addInScopeNamespace(coreOf(self), ns, self->publicNamespace());
    self->nonChildChanges(CoreStrings::kNamespaceAdded, ns->toAtom(), undefinedAtom);
    return self;
}

namespace {

// Whether a name of the element resolves, over its own declarations, to
// this very namespace object.
bool nameUsesDeclaration(XmlObject* self, const XmlNode* named, const TVgc::RCList<Namespace>& declarations,
                         const Namespace* ns)
{
    // Only the first declaration with the URI counts as used. With a=u and b=u, an element named
    // in u resolves to a, so a is held in place but b can be removed.
    Multiname name;
    if (!named->getQName(name, self->publicNamespace()) || !name.singleNamespace())
        return false;
    return namespaceForUri(self->core(), name.singleNamespace()->uri(), declarations) == ns;
}

// A declaration must stay while the element's own name or the name of one of its attributes
// resolves to it. Child names are not looked at here; the recursion tests each child element in
// turn.
bool removalIsBlocked(XmlObject* self, XmlElementNode* element, const Namespace* ns)
{
    TVgc::RCList<Namespace> declarations(self->gc(), element->numNamespaces() + 1);
    for (uint32_t i = 0, n = element->numNamespaces(); i < n; ++i)
        declarations.add(element->getNamespaceAt(i));
    if (nameUsesDeclaration(self, element, declarations, ns))
        return true;
    for (uint32_t i = 0, n = element->numAttributes(); i < n; ++i) {
        if (nameUsesDeclaration(self, element->getAttributeAt(i), declarations, ns))
            return true;
    }
    return false;
}

// Expects an element: removeNamespace() checks this before the first call, and the recursion
// checks each child. A blocked element ends the walk for its whole subtree, since its descendants
// may rely on the declaration it keeps.
void removeNamespaceBelow(XmlObject* self, Namespace* ns)
{
    checkStack(self);
    XmlElementNode* element = elementOf(self);
    if (removalIsBlocked(self, element, ns))
        return;
    // A negative index means that this element does not declare the namespace; its children are
    // still visited, as they may declare it themselves.
    const int32_t index = element->findNamespaceIndex(ns);
    if (index >= 0)
        element->removeDeclarationAt(uint32_t(index));
    for (uint32_t i = 0, n = element->numChildren(); i < n; ++i) {
        XmlNode* child = element->childAt(i);
        if (child->isElement())
            removeNamespaceBelow(XmlObject::create(self->toplevel(), child), ns);
    }
}

} // namespace

XmlObject* XmlMethods::removeNamespace(XmlObject* self, Atom value, MethodEnv*)
{
    if (!elementOf(self))
        return self;
    Namespace* ns = namespaceFromValue(coreOf(self), value);
    // The walk makes the same test again, but it is needed here so that a refused removal returns
    // without reporting a change.
    if (removalIsBlocked(self, elementOf(self), ns))
        return self;
    removeNamespaceBelow(self, ns);
    self->nonChildChanges(CoreStrings::kNamespaceRemoved, ns->toAtom(), undefinedAtom);
    return self;
}

void XmlMethods::setNamespace(XmlObject* self, Atom value, MethodEnv*)
{
    VmCore* core = coreOf(self);
    XmlNode* node = self->getNode();
    if (node->getKind() & (kNamelessKinds | XmlNode::kProcessingInstruction))
        return;
    Namespace* ns = QNameClass::namespaceFromUri(core, value);
    if (String* local = node->localName())
        node->setQName(core, local, ns);
    // Attributes cannot carry declarations, so the namespace of an attribute is declared on its
    // parent element. An attribute without a parent gets the new name and no declaration.
    XmlNode* declaring = node->getKind() == XmlNode::kAttribute ? node->parent() : node;
    if (declaring)
        declaring->addInScopeNamespace(core, ns, self->publicNamespace());
    self->nonChildChanges(CoreStrings::kNamespaceSet, ns->toAtom(), undefinedAtom);
}

// ---- Names -------------------------------------------------------------------------------------

void XmlMethods::setLocalName(XmlObject* self, Atom value, MethodEnv*)
{
    VmCore* core = coreOf(self);
    XmlNode* node = self->getNode();
    if (node->getKind() & kNamelessKinds)
        return;
    const QNameObject* qname = QNameObject::fromAtom(value);
    // A QName contributes its local part only; its namespace is ignored. Validation comes before
    // any change, so a bad name throws with the node intact.
    String* local = validXmlName(self, qname ? qname->localName() : core->internAtom(value));
    Multiname name;
    if (!node->getQName(name, self->publicNamespace()))
        return;
    // Kept before the local part is overwritten, because the change report needs both names. The
    // rest of the multiname, including its namespace, is written back as it was.
    String* previous = name.name();
    name.setName(local);
    node->setQNameFromMultiname(core, &name);
    self->nonChildChanges(CoreStrings::kNameSet, local->toAtom(), previous->toAtom());
}

void XmlMethods::setName(XmlObject* self, Atom value, MethodEnv*)
{
    VmCore* core = coreOf(self);
    XmlNode* node = self->getNode();
    if (node->getKind() & kNamelessKinds)
        return;
    // A QName with a null URI names no particular namespace, so it is reduced to its local name
    // and resolved like a plain string. The reduced value is also what the change report carries.
    if (const QNameObject* qname = QNameObject::fromAtom(value); qname && isNull(qname->getURI()))
        value = qname->localName()->toAtom();
    QNameObject* q = QNameClass::of(self->toplevel())->fromValue(value, false);
    validXmlName(self, q->localName());
    Multiname previous;
    if (!node->getQName(previous, self->publicNamespace()))
        return;
    // A processing instruction takes just the local name, in the public namespace, and declares
    // nothing, whatever namespace the QName had.
    if (node->getKind() == XmlNode::kProcessingInstruction) {
        node->setQName(core, q->localName(), core->publicNamespaceForCurrentApi());
    } else {
        node->setQNameFromMultiname(core, &q->multiname());
        const Atom uri = q->getURI();
        XmlNode* declaring = node->getKind() == XmlNode::kAttribute ? node->parent() : node;
        // An empty URI means no namespace, so there is nothing to declare. Otherwise the namespace
        // is read back from the renamed node and declared on it, or on the parent for an
        // attribute.
        if (declaring && !(isStringAtom(uri) && atomString(uri)->isEmpty()))
            declaring->addInScopeNamespace(core, nameNamespace(node, self->publicNamespace()), self->publicNamespace());
    }
    self->nonChildChanges(CoreStrings::kNameSet, value, previous.name()->toAtom());
}

// ---- Changing the children ------------------------------------------------------------------

Atom XmlMethods::prepareChildValue(XmlObject* self, Atom value)
{
    if (keepsChildValues(coreOf(self)) || XmlObject::fromAtom(value) || XmlListObject::fromAtom(value))
        return value;
    return XmlObject::toXml(self->toplevel(), coreOf(self)->convertToString(value)->toAtom())->toAtom();
}

XmlObject* XmlMethods::appendChild(XmlObject* self, Atom child, MethodEnv* env)
{
    const Atom value = prepareChildValue(self, child);
    checkNotAncestors(self, value);
    XmlListObject* list = children(self, env);
    // Writing one past the last index appends: with three children, at 0 to 2, the value goes to
    // index 3. The ancestor check has to come before this, as the list makes room before it
    // stores.
    list->setByIndex(self->getNode()->numChildren(), value);
    return self;
}

XmlObject* XmlMethods::prependChild(XmlObject* self, Atom child, MethodEnv*)
{
    const Atom value = prepareChildValue(self, child);
    if (XmlElementNode* element = elementOf(self))
        element->insertChildren(self->toplevel(), 0, value);
    self->childChanges(CoreStrings::kNodeAdded, value, nullptr);
    return self;
}

Atom XmlMethods::insertChildAfter(XmlObject* self, Atom child1, Atom child2, MethodEnv*)
{
    return insertChild(self, child1, child2, true);
}

Atom XmlMethods::insertChildBefore(XmlObject* self, Atom child1, Atom child2, MethodEnv*)
{
    return insertChild(self, child1, child2, false);
}

XmlObject* XmlMethods::setChildren(XmlObject* self, Atom value, MethodEnv*)
{
    // Assigning to the asterisk property replaces the content through the ordinary property write,
    // so the conversion and change reports are those of that path.
    self->setByAtom(coreOf(self)->coreStrings().get(CoreStrings::kAsterisk)->toAtom(), value);
    return self;
}

// Replaces the child at an index, or all children matching a name by a single value placed where
// the first match stood. Without a match the tree is left alone.
XmlObject* XmlMethods::replace(XmlObject* self, Atom name, Atom value, MethodEnv*)
{
    XmlElementNode* element = elementOf(self);
    if (!element)
        return self;
    Toplevel* toplevel = self->toplevel();
    VmCore* core = coreOf(self);
    Atom prepared;
    if (XmlObject* xml = XmlObject::fromAtom(value))
        prepared = xml->deepCopyObject()->toAtom();
    else if (XmlListObject* list = XmlListObject::fromAtom(value))
        prepared = list->deepCopyList()->toAtom();
    else
        prepared = textAsXml(self, core->convertToString(value)->toAtom());
    uint32_t index;
    if (core->convertToString(name)->parseArrayIndex(index)) {
        XmlNode* previous = element->replaceChild(toplevel, index, prepared, undefinedAtom);
        self->childChanges(CoreStrings::kNodeChanged, prepared, previous);
        return self;
    }
    const Multiname wanted = QNameClass::of(toplevel)->fromValue(name, false)->multiname();
    const bool notify = element->notifies();
    int32_t match = -1;
    // Walking backwards keeps the first match and drops the later ones, without shifting the
    // indices still to visit. For children a, b, a, a and name a: match is 3, then 3 is removed
    // and match is 2, then 2 is removed and match is 0, leaving a, b.
    for (uint32_t k = element->numChildren(); k-- > 0;) {
        if (!matchesForReplace(self, wanted, element->childAt(k)))
            continue;
        if (match >= 0) {
            // Fetched before the removal, since the index no longer leads to this node afterwards.
            XmlNode* later = element->childAt(uint32_t(match));
            element->removeChildAtIndex(uint32_t(match));
            if (notify && later->isElement())
                self->childChanges(CoreStrings::kNodeRemoved, XmlObject::create(toplevel, later)->toAtom(), nullptr);
        }
        match = int32_t(k);
    }
    if (match < 0)
        return self;
    XmlNode* previous = element->replaceChild(toplevel, uint32_t(match), prepared, undefinedAtom);
    // No previous node means that there was nothing to swap out, so the change is reported as an
    // addition.
    self->childChanges(previous ? CoreStrings::kNodeChanged : CoreStrings::kNodeAdded, prepared, previous);
    return self;
}

// Joins neighbouring text and CDATA nodes, drops those left empty or blank, and does the same in
// child elements. The children "a", "b", a comment and " " become "ab" and the comment.
XmlObject* XmlMethods::normalize(XmlObject* self, MethodEnv* env)
{
    checkStack(self);
    XmlNode* node = self->getNode();
    Toplevel* toplevel = self->toplevel();
    VmCore* core = coreOf(self);
    const bool notify = node->notifies();
    uint32_t i = 0;
    // The count is read anew on each pass because the body removes children; i advances only past
    // a child that stays.
    while (i < node->numChildren()) {
        XmlNode* child = node->childAt(i);
        if (child->isElement()) {
            normalize(XmlObject::create(toplevel, child), env);
            ++i;
            continue;
        }
        if (!(child->getKind() & kTextKinds)) {
            ++i;
            continue;
        }
        // Remembered so that the end of the pass can tell by pointer whether a join gave the node
        // a new string.
        String* old = child->getValue();
        // Index i + 1 stays fixed while the following nodes are pulled in one by one; the loop
        // ends at a null past the last child or at a node of another kind.
        while (XmlNode* next = node->childAt(i + 1)) {
            if (!(next->getKind() & kTextKinds))
                break;
            // A text node may have no value at all, so null is treated as the empty string before
            // joining.
            String* joined = core->concatStrings(child->getValue() ? child->getValue() : core->emptyString(),
                                                 next->getValue() ? next->getValue() : core->emptyString());
            child->setValue(joined);
            node->removeChildAtIndex(i + 1);
            if (notify)
                self->childChanges(CoreStrings::kNodeRemoved, XmlObject::create(toplevel, next)->toAtom(), nullptr);
        }
        String* value = child->getValue();
        if (!value || isWhiteSpace(value)) {
            // After this removal the next sibling sits at i, so i is not advanced; doing so would
            // skip it.
            node->removeChildAtIndex(i);
            if (notify)
                self->childChanges(CoreStrings::kNodeRemoved, XmlObject::create(toplevel, child)->toAtom(), nullptr);
        } else {
            ++i;
        }
        // Reported once per run of joined nodes, after their removals, and on the text node
        // itself, not on the parent. For "a" joined with "b", the listener gets the removal of "b"
        // and then the text change from "a" to "ab".
        if (value != old && notify)
            XmlObject::create(toplevel, child)
                ->nonChildChanges(CoreStrings::kTextSet, value ? value->toAtom() : nullObjectAtom,
                                  old ? old->toAtom() : undefinedAtom);
    }
    return self;
}

} // namespace razuvez
