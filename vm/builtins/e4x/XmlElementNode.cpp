/*
 * Stores an element's attributes, namespace declarations and children, and fills the first two
 * from a parsed tag. The attribute and declaration lists are created when first needed, so a null
 * list means none. Children share one word, m_children: zero for none, a tagged pointer for a
 * single child, otherwise a pointer to a list. setAttributesFromTag goes over the tag's pairs
 * twice, declarations before attributes, because prefixes are resolved against the declarations of
 * this node and its ancestors; the parent link must therefore be in place.
 */
#include "vm/builtins/e4x/XmlElementNode.h"

#include "vm/builtins/e4x/XmlLeafNode.h"
#include "vm/builtins/e4x/XmlNamespaceList.h"
#include "vm/builtins/e4x/XmlNodeList.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// The same URI without a prefix; the empty URI keeps the empty prefix.
Namespace* withoutPrefix(VmCore* core, const Namespace* ns)
{
    // An undefined prefix means that none is known, unlike the empty string, which is a prefix in
    // its own right.
    const Atom prefix = ns->uri()->isEmpty() ? core->emptyString()->toAtom() : undefinedAtom;
    return Namespace::create(core->gc(), prefix, ns->uri(), ns->kind(), ns->apiVersion());
}

bool sameUri(const Namespace* a, const Namespace* b) { return a->uri() == b->uri() || a->uri()->equals(b->uri()); }

constexpr int32_t kErrUnboundPrefix = 1083;
constexpr int32_t kErrNotAQName = 1084;
constexpr int32_t kErrDuplicateAttribute = 1104;
constexpr int32_t kDeclarationNameLength = 5;

// "xmlns" alone, or followed by a colon and a prefix (checked by the caller).
bool isDeclarationName(const String* name)
{
    // "xmlns" and "xmlns:p" pass, while "xmlnsp" does not, as the character at index 5 is no
    // colon. Case is ignored.
    return name->length() >= kDeclarationNameLength && name->matchesLatin1IgnoreCaseAt("xmlns", kDeclarationNameLength, 0)
        && (name->length() == kDeclarationNameLength || name->charCodeAtIndex(kDeclarationNameLength) == ':');
}

String* uriOf(VmCore* core, const Namespace* ns) { return ns ? ns->uri() : core->emptyString(); }

} // namespace

XmlElementNode* XmlElementNode::create(TVgc::GC* gc, XmlElementNode* parent)
{
    return new (gc, kAllocFlags) XmlElementNode(parent);
}

bool XmlElementNode::gcTrace(TVgc::GC* gc, size_t cursor)
{
    XmlNode::gcTrace(gc, cursor);
    gc->markReference(m_attributes);
    gc->markReference(m_namespaces);
    // The tag bit is masked off so that the collector gets the real address of the child or the
    // list.
    gc->markReference(reinterpret_cast<const void*>(m_children & ~kInlineChildTag));
    return false;
}

// ---- Attributes and declarations ---------------------------------------------------

uint32_t XmlElementNode::numAttributes() const { return m_attributes ? m_attributes->nodes().length() : 0; }

// The caller keeps i below numAttributes(), since the list is null when there are no attributes.
// The same holds for getNamespaceAt and numNamespaces().
XmlNode* XmlElementNode::getAttributeAt(uint32_t i) const { return m_attributes->nodes().get(i); }

uint32_t XmlElementNode::numNamespaces() const { return m_namespaces ? m_namespaces->namespaces().length() : 0; }

Namespace* XmlElementNode::getNamespaceAt(uint32_t i) const { return m_namespaces->namespaces().get(i); }

void XmlElementNode::addAttribute(XmlNode* attribute)
{
    if (!m_attributes)
        TVgc::GC::writeBarrier(collector(), this, &m_attributes, XmlNodeList::create(collector(), 1));
    m_attributes->nodes().add(attribute);
}

void XmlElementNode::addDeclaration(Namespace* ns)
{
    if (!m_namespaces)
        TVgc::GC::writeBarrier(collector(), this, &m_namespaces, XmlNamespaceList::create(collector(), 1));
    m_namespaces->namespaces().add(ns);
}

// Needs m_namespaces to exist, and looks only at the last declaration with this prefix.
void XmlElementNode::removeDeclarationOfPrefix(Namespace* ns)
{
    TVgc::RCList<Namespace>& declarations = m_namespaces->namespaces();
    for (uint32_t i = declarations.length(); i-- > 0;) {
        if (!sameXmlPrefix(declarations.get(i)->prefix(), ns->prefix()))
            continue;
        if (!sameUri(declarations.get(i), ns))
            declarations.removeAt(i);
        return;
    }
}

// A name that used the prefix would now seem to be in the new namespace. It keeps its URI and
// loses the prefix: p:a in "u1" stays in "u1" when p is declared for "u2".
void XmlElementNode::dropPrefixOfName(VmCore* core, XmlNode* node, Namespace* ns)
{
    Namespace* own = node->auxNamespace();
    if (own && sameXmlPrefix(own->prefix(), ns->prefix()))
        node->setQName(core, node->localName(), withoutPrefix(core, own));
}

void XmlElementNode::addInScopeNamespace(VmCore* core, Namespace* ns, Namespace* publicNamespace)
{
    if (!ns || ns->prefix() == undefinedAtom)
        return;
    Multiname name;
    const bool named = getQName(name, publicNamespace);
    const bool emptyPrefix = isStringAtom(ns->prefix()) && atomString(ns->prefix())->isEmpty();
    // An element in no namespace cannot take a default namespace, because its unprefixed name
    // would then read as being in it.
    if (emptyPrefix && named && name.singleNamespace() && name.singleNamespace()->uri()->isEmpty())
        return;
    if (m_namespaces)
        removeDeclarationOfPrefix(ns);
    addDeclaration(ns);
    dropPrefixOfName(core, this, ns);
    for (uint32_t i = 0, n = numAttributes(); i < n; ++i)
        dropPrefixOfName(core, getAttributeAt(i), ns);
}

// ---- Children --------------------------------------------------------------------------

XmlNodeList* XmlElementNode::childList() const
{
    return hasInlineChild() ? nullptr : reinterpret_cast<XmlNodeList*>(m_children);
}

// Changes to m_children go through here, so that the collector learns of the new reference, tagged
// or not.
void XmlElementNode::setChildrenWord(uintptr_t word)
{
    TVgc::GC::writeBarrier(collector(), this, &m_children, reinterpret_cast<const void*>(word));
}

uint32_t XmlElementNode::numChildren() const
{
    if (hasInlineChild())
        return 1;
    const XmlNodeList* list = childList();
    return list ? list->nodes().length() : 0;
}

XmlNode* XmlElementNode::childAt(uint32_t i) const
{
    // An index past the end gives null, unlike in getAttributeAt.
    if (i >= numChildren())
        return nullptr;
    return hasInlineChild() ? inlineChild() : childList()->nodes().get(i);
}

void XmlElementNode::clearChildren() { setChildrenWord(0); }

// Afterwards childList() is not null, which the list operations below rely on. An existing list is
// left alone; an inline child becomes entry 0 of a new one.
void XmlElementNode::convertToChildList()
{
    if (m_children && !hasInlineChild())
        return;
    XmlNode* child = hasInlineChild() ? inlineChild() : nullptr;
    XmlNodeList* list = XmlNodeList::create(collector(), child ? 2 : 1);
    if (child)
        list->nodes().add(child);
    setChildrenWord(reinterpret_cast<uintptr_t>(list));
}

void XmlElementNode::setChildAt(uint32_t i, XmlNode* node)
{
    if (i == 0 && hasInlineChild()) {
        setChildrenWord(reinterpret_cast<uintptr_t>(node) | kInlineChildTag);
        return;
    }
    convertToChildList();
    TVgc::GCList<XmlNode>& children = childList()->nodes();
    // Fills a gap with nulls: setting index 2 with one child present grows the list to three
    // entries, and entry 1 stays null.
    while (children.length() <= i)
        children.add(nullptr);
    children.set(i, node);
}

// The node's parent is left as it was, unlike in appendChild.
void XmlElementNode::insertChildAt(uint32_t i, XmlNode* node)
{
    convertToChildList();
    childList()->nodes().insert(i, node, 1);
}

void XmlElementNode::removeChildAt(uint32_t i)
{
    convertToChildList();
    childList()->nodes().removeAt(i);
}

void XmlElementNode::appendChild(XmlNode* node)
{
    node->setParent(this);
    // A first child is stored inline and needs no list; adding the second one builds it.
    if (!m_children) {
        setChildrenWord(reinterpret_cast<uintptr_t>(node) | kInlineChildTag);
        return;
    }
    convertToChildList();
    childList()->nodes().add(node);
}

// ---- Names from XML text ------------------------------------------------------------

Namespace* XmlElementNode::findDeclaration(const String* prefix) const
{
    // Walks outwards from this element, so the nearest declaration of a prefix hides those of its
    // ancestors.
    for (const XmlNode* node = this; node; node = node->parent()) {
        for (uint32_t i = 0, n = node->numNamespaces(); i < n; ++i) {
            Namespace* ns = node->getNamespaceAt(i);
            const bool matches = prefix->isEmpty() ? !ns->hasPrefix() : sameXmlPrefix(ns->prefix(), prefix->toAtom());
            if (matches)
                return ns;
        }
    }
    return nullptr;
}

// Splits the caller's name in place: "p:a" leaves "a" in name and looks up p. Null means that no
// namespace was found for an unprefixed name.
Namespace* XmlElementNode::resolveTagPrefix(VmCore* core, Toplevel* toplevel, String*& name, bool attribute)
{
    const int32_t colon = name->indexOfCharCode(':', 0, name->length());
    if (colon == 0)
        toplevel->throwTypeErrorArg(kErrNotAQName, name);
    String* prefix = core->emptyString();
    if (colon > 0) {
        prefix = core->internStringObject(name->substring(0, colon));
        name = core->internStringObject(name->substring(colon + 1, name->length()));
    }
    // As XML namespaces have it, a default namespace declaration does not apply to attributes.
    if (attribute && prefix->isEmpty())
        return nullptr;
    if (Namespace* declared = findDeclaration(prefix))
        return declared;
    // The prefix xml is bound without being declared; a declaration found above takes precedence.
    if (prefix->equalsLatin1("xml")) {
        return Namespace::create(core->gc(), core->emptyString()->toAtom(),
                                 core->coreStrings().get(CoreStrings::kXmlNamespaceUri), Namespace::kPublic,
                                 core->currentApiVersionValue());
    }
    if (!prefix->isEmpty())
        toplevel->throwTypeErrorArgs(kErrUnboundPrefix, prefix, name);
    return nullptr;
}

uint32_t XmlElementNode::addDeclarationsFromTag(VmCore* core, Toplevel* toplevel, const TVgc::RCList<String>& pairs,
                                                Namespace* defaultNamespace)
{
    uint32_t attributeCount = 0;
    // Names are at even positions, each followed by its value.
    for (uint32_t i = 0; i + 1 < pairs.length(); i += 2) {
        String* name = pairs.get(i);
        if (!isDeclarationName(name)) {
            ++attributeCount;
            continue;
        }
        // "xmlns:" with no prefix after the colon.
        if (name->length() == kDeclarationNameLength + 1)
            toplevel->throwTypeErrorArg(kErrNotAQName, name);
        String* prefix = name->length() == kDeclarationNameLength
            ? core->emptyString()
            : core->internStringObject(name->substring(kDeclarationNameLength + 1, name->length()));
        Namespace* ns = core->newNamespaceFromAtoms(prefix->toAtom(), pairs.get(i + 1)->toAtom(), Namespace::kPublic);
        if (ns)
            addInScopeNamespace(core, ns, defaultNamespace);
        else
            ++attributeCount;
    }
    return attributeCount;
}

void XmlElementNode::addAttributeFromTag(VmCore* core, Toplevel* toplevel, String* name, String* value,
                                         const XmlTextParser::Token& tag, Namespace* defaultNamespace)
{
    XmlAttributeNode* attribute = XmlAttributeNode::create(collector(), this, value);
    String* localName = name;
    Namespace* ns = resolveTagPrefix(core, toplevel, localName, true);
    attribute->setQName(core, localName, ns ? ns : defaultNamespace);
    String* uri = uriOf(core, attribute->auxNamespace());
    for (uint32_t i = 0, n = numAttributes(); i < n; ++i) {
        const XmlNode* known = getAttributeAt(i);
        // Compared after resolution, so p:a and q:a clash when p and q are bound to the same URI.
        if (known->localName() == attribute->localName() && uriOf(core, known->auxNamespace())->equals(uri))
            toplevel->throwTypeErrorArgs(kErrDuplicateAttribute, localName, tag.text);
    }
    addAttribute(attribute);
}

void XmlElementNode::setAttributesFromTag(VmCore* core, Toplevel* toplevel, const XmlTextParser::Token& tag,
                                          Namespace* defaultNamespace)
{
    const TVgc::RCList<String>& pairs = tag.attributes;
    TVgc::GC::writeBarrier(collector(), this, &m_attributes, nullptr);
    TVgc::GC::writeBarrier(collector(), this, &m_namespaces, nullptr);
    // Must precede the attributes: in <e p:x="1" xmlns:p="u"/> the prefix is used before the pair
    // that declares it.
    const uint32_t attributeCount = addDeclarationsFromTag(core, toplevel, pairs, defaultNamespace);
    if (attributeCount == 0)
        return;
    TVgc::GC::writeBarrier(collector(), this, &m_attributes, XmlNodeList::create(collector(), attributeCount));
    for (uint32_t i = 0; i + 1 < pairs.length(); i += 2) {
        if (!isDeclarationName(pairs.get(i)))
            addAttributeFromTag(core, toplevel, pairs.get(i), pairs.get(i + 1), tag, defaultNamespace);
    }
}

} // namespace razuvez
