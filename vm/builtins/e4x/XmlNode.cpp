/*
 * Implements naming, comparison, copying and teardown for XML tree nodes. A single tagged word
 * holds a node's name: nothing, a counted plain string, or an aux record carrying name, namespace
 * and notification function; every name operation branches on that tag. Tree walks go through the
 * virtual child and attribute accessors, so leaves fall out with zero counts. Comparison, copying
 * and disposal recurse, and each checks the stack before going deeper. Parent links and child
 * lists are separate state, which callers must change together.
 */
#include "vm/builtins/e4x/XmlNode.h"

#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlElementNode.h"
#include "vm/builtins/e4x/XmlLeafNode.h"
#include "vm/builtins/e4x/XmlNodeAux.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/RCList.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// The prefix atom may be undefined rather than a string, and a string atom may hold null, so both
// are ruled out before the string is read.
bool emptyPrefixAndUri(const Namespace* ns)
{
    const Atom prefix = ns->prefix();
    return isStringAtom(prefix) && !isNull(prefix) && atomString(prefix)->isEmpty() && ns->uri()->isEmpty();
}

// Namespaces accepted here are dropped from the node, which loses nothing because a plain name
// reads back as having the empty URI. Prefix "" with URI "" stays plain; prefix "p" with URI "u"
// needs the aux record.
bool keepsPlainName(const Namespace* ns) { return !ns || ns->isPublic() || emptyPrefixAndUri(ns); }

bool sameString(const String* a, const String* b) { return a == b || (a && b && a->equals(b)); }

// Plain names lie in the public namespace, whose URI is empty.
String* uriOf(VmCore* core, const Namespace* ns) { return ns ? ns->uri() : core->emptyString(); }

bool hasDeclarationWithPrefix(const TVgc::RCList<Namespace>& list, const Namespace* ns)
{
    for (uint32_t i = 0, n = list.length(); i < n; ++i) {
        const Namespace* known = list.get(i);
        // A declaration without a prefix has nothing to compare but its URI, so it counts as known
        // once any listed namespace has that URI, prefixed or not.
        const bool same = ns->prefix() == undefinedAtom ? sameString(known->uri(), ns->uri())
                                                         : sameXmlPrefix(known->prefix(), ns->prefix());
        if (same)
            return true;
    }
    return false;
}

// Whether a child of this kind is copied under the XML settings.
bool copiedUnder(const XmlClass* settings, uint32_t kind)
{
    if (kind == XmlNode::kComment)
        return !settings->setting(XmlClass::kIgnoreComments);
    if (kind == XmlNode::kProcessingInstruction)
        return !settings->setting(XmlClass::kIgnoreProcessingInstructions);
    return true;
}

} // namespace

// Identical atoms match at once, which covers two undefined prefixes. Different atoms match only
// as non-null strings with equal text; undefined and "" therefore stay distinct.
bool sameXmlPrefix(uintptr_t a, uintptr_t b)
{
    if (a == b)
        return true;
    return isStringAtom(a) && isStringAtom(b) && !isNull(a) && !isNull(b) && atomString(a)->equals(atomString(b));
}

XmlNode::XmlNode(XmlElementNode* parent) { setParent(parent); }

XmlNode::~XmlNode()
{
    // Only a plain name is counted by this word. An aux record was stored uncounted, so its tagged
    // word must not be released as a string.
    if (!hasAux())
        TVgc::GC::clearRCSlot(&m_nameOrAux);
}

bool XmlNode::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_parent);
    // The tag bit is masked off so that the collector gets the real address for either form.
    gc->markReference(reinterpret_cast<const void*>(m_nameOrAux & ~kAuxTag));
    return false;
}

// Changes only the uncounted upward link; the child lists of the old and new parents are
// untouched.
void XmlNode::setParent(XmlElementNode* parent) { TVgc::GC::writeBarrier(collector(), this, &m_parent, parent); }

void XmlNode::setNameWord(uintptr_t word, bool counted)
{
    TVgc::GC* gc = collector();
    if (counted) {
        TVgc::GC::writeBarrierRC(gc, this, &m_nameOrAux, reinterpret_cast<const void*>(word));
        return;
    }
    // The old word may be a counted string, and it has to be released before the uncounted store
    // overwrites it.
    TVgc::GC::clearRCSlot(&m_nameOrAux);
    TVgc::GC::writeBarrier(gc, this, &m_nameOrAux, reinterpret_cast<const void*>(word));
}

// When there is no name the result is false and the output is left untouched.
bool XmlNode::getQName(Multiname& name, Namespace* publicNamespace) const
{
    String* local = localName();
    if (!local)
        return false;
    name = Multiname(hasAux() ? aux()->ns() : publicNamespace, local);
    name.setQualified(hasAux());
    name.setAttribute(getKind() == kAttribute);
    return true;
}

void XmlNode::setQName(VmCore* core, String* name, Namespace* ns)
{
    if (name && !name->isInterned())
        name = core->internStringObject(name);
    // Once a node has an aux record it keeps it, even for a plain or null name, so that a
    // notification function stored there survives renaming.
    if (hasAux()) {
        aux()->setName(name, ns);
        return;
    }
    if (!name && !ns)
        setNameWord(0, false);
    else if (keepsPlainName(ns))
        setNameWord(reinterpret_cast<uintptr_t>(name), true);
    else
        setNameWord(reinterpret_cast<uintptr_t>(XmlNodeAux::create(collector(), name, ns)) | kAuxTag, false);
}

void XmlNode::setQNameFromMultiname(VmCore* core, const Multiname* name)
{
    if (!name)
        setQName(core, nullptr, nullptr);
    else
        setQName(core, name->name(), name->namespaceAt(0));
}

void XmlNode::setNotification(VmCore* core, VmObject* function, Namespace* publicNamespace)
{
    if (!isElement())
        return;
    if (!hasAux()) {
        String* name = plainName();
        if (name)
            name = core->internStringObject(name);
        // The aux record is made even for a nameless element; its name is then null and getQName
        // still answers false.
        setNameWord(reinterpret_cast<uintptr_t>(XmlNodeAux::create(collector(), name, publicNamespace)) | kAuxTag,
                    false);
    }
    aux()->setNotification(function);
}

VmObject* XmlNode::getNotification() const { return hasAux() ? aux()->notification() : nullptr; }

bool XmlNode::notifies() const
{
    for (const XmlNode* node = this; node; node = node->parent()) {
        if (node->getNotification())
            return true;
    }
    return false;
}

bool XmlNode::isSelfOrAncestor(const XmlNode* node) const
{
    for (const XmlNode* ancestor = this; ancestor; ancestor = ancestor->parent()) {
        if (ancestor == node)
            return true;
    }
    return false;
}

String* XmlNode::localName() const { return hasAux() ? aux()->name() : plainName(); }

Namespace* XmlNode::auxNamespace() const { return hasAux() ? aux()->ns() : nullptr; }

bool XmlNode::sameQualifiedName(VmCore* core, const XmlNode* other) const
{
    const String* name = localName();
    // Two nameless nodes match, a named and a nameless one do not. Past this point URIs decide,
    // not prefixes: plain "a" equals "a" held in an aux record under the public namespace.
    if (!name || !other->localName())
        return !name && !other->localName();
    return sameString(name, other->localName())
        && sameString(uriOf(core, auxNamespace()), uriOf(core, other->auxNamespace()));
}

bool XmlNode::attributesMatch(VmCore* core, Toplevel* toplevel, const XmlNode* other) const
{
    // One count serves both nodes because deepEquals has already found the counts equal.
    const uint32_t count = numAttributes();
    for (uint32_t i = 0; i < count; ++i) {
        bool found = false;
        for (uint32_t j = 0; j < count && !found; ++j)
            found = getAttributeAt(i)->deepEquals(core, toplevel, other->getAttributeAt(j));
        if (!found)
            return false;
    }
    return true;
}

bool XmlNode::childrenMatch(VmCore* core, Toplevel* toplevel, const XmlNode* other) const
{
    for (uint32_t i = 0, n = numChildren(); i < n; ++i) {
        if (!childAt(i)->deepEquals(core, toplevel, other->childAt(i)))
            return false;
    }
    return true;
}

bool XmlNode::deepEquals(VmCore* core, Toplevel* toplevel, const XmlNode* other) const
{
    core->checkStack(toplevel);
    if (this == other)
        return true;
    // The cheap tests come first, and the count test below must precede the matchers, which index
    // the other node by this node's counts. Text and CDATA differ in kind, so they are unequal
    // even with the same value.
    if (getKind() != other->getKind() || !sameQualifiedName(core, other))
        return false;
    if (numAttributes() != other->numAttributes() || numChildren() != other->numChildren())
        return false;
    if (!sameString(getValue(), other->getValue()))
        return false;
    return attributesMatch(core, toplevel, other) && childrenMatch(core, toplevel, other);
}

// An element with no children, or only non-element ones, is simple, as are text and attributes.
// Comments and processing instructions are neither simple nor complex.
bool XmlNode::hasSimpleContent() const
{
    const uint32_t kind = getKind();
    if (kind == kComment || kind == kProcessingInstruction)
        return false;
    for (uint32_t i = 0, n = numChildren(); i < n; ++i) {
        if (childAt(i)->isElement())
            return false;
    }
    return true;
}

bool XmlNode::hasComplexContent() const
{
    if (!isElement())
        return false;
    for (uint32_t i = 0, n = numChildren(); i < n; ++i) {
        if (childAt(i)->isElement())
            return true;
    }
    return false;
}

String* XmlNode::nodeKindName(VmCore* core) const
{
    switch (getKind()) {
    case kAttribute:
        return core->coreStrings().get(CoreStrings::kAttribute);
    case kText:
    case kCData:
        return core->coreStrings().get(CoreStrings::kText);
    case kComment:
        return core->coreStrings().get(CoreStrings::kComment);
    case kProcessingInstruction:
        return core->coreStrings().get(CoreStrings::kProcessingInstruction);
    default:
        return core->coreStrings().get(CoreStrings::kElement);
    }
}

int32_t XmlNode::childIndex() const
{
    // An attribute has its element as parent but is not among the children, so searching for it
    // would be useless.
    if (!m_parent || getKind() == kAttribute)
        return -1;
    for (uint32_t i = 0, n = m_parent->numChildren(); i < n; ++i) {
        if (m_parent->childAt(i) == this)
            return int32_t(i);
    }
    return -1;
}

void XmlNode::collectInScopeNamespaces(TVgc::RCList<Namespace>& list) const
{
    for (const XmlNode* node = this; node; node = node->parent()) {
        for (uint32_t i = 0, n = node->numNamespaces(); i < n; ++i) {
            Namespace* ns = node->getNamespaceAt(i);
            // Entries already in the caller's list hide declarations too. With p="u1" on the node
            // and p="u2" on its parent, only "u1" is added.
            if (!hasDeclarationWithPrefix(list, ns))
                list.add(ns);
        }
    }
}

void XmlNode::removeChildAtIndex(uint32_t i)
{
    XmlNode* child = childAt(i);
    if (!child)
        return;
    // The link is cleared while the child is still at hand; an index past the end has already
    // returned.
    child->setParent(nullptr);
    removeChildAt(i);
}

void XmlNode::dispose(VmCore* core, Toplevel* toplevel)
{
    core->checkStack(toplevel);
    for (uint32_t i = 0, n = numAttributes(); i < n; ++i)
        getAttributeAt(i)->dispose(core, toplevel);
    for (uint32_t i = 0, n = numChildren(); i < n; ++i) {
        XmlNode* child = childAt(i);
        // The recursion must run before clearChildren, which would otherwise take away the
        // grandchildren it has to reach. The starting node's own child list is not cleared here.
        child->dispose(core, toplevel);
        child->setParent(nullptr);
        child->clearChildren();
    }
}

// Carries over kind and value only; deepCopy adds the name, and a notification function is not
// copied.
XmlNode* XmlNode::emptyCopy(TVgc::GC* gc) const
{
    String* value = getValue();
    switch (getKind()) {
    case kAttribute:
        return XmlAttributeNode::create(gc, nullptr, value);
    case kText:
        return XmlTextNode::create(gc, nullptr, value);
    case kCData:
        return XmlCDataNode::create(gc, nullptr, value);
    case kComment:
        return XmlCommentNode::create(gc, nullptr, value);
    case kProcessingInstruction:
        return XmlProcessingInstructionNode::create(gc, nullptr, value);
    default:
        return XmlElementNode::create(gc, nullptr);
    }
}

XmlNode* XmlNode::deepCopy(VmCore* core, Toplevel* toplevel, Namespace* publicNamespace) const
{
    core->checkStack(toplevel);
    XmlNode* copy = emptyCopy(collector());
    Multiname name;
    // A name whose aux record exists only for a notification comes back with the public namespace,
    // so the copy holds it as a plain name again.
    if (getQName(name, publicNamespace))
        copy->setQName(core, name.name(), name.namespaceAt(0));
    if (isElement())
        copyElementParts(core, toplevel, publicNamespace, copy);
    return copy;
}

void XmlNode::copyElementParts(VmCore* core, Toplevel* toplevel, Namespace* publicNamespace, XmlNode* copy) const
{
    // The cast holds because deepCopy calls this only for elements, for which emptyCopy makes an
    // element node.
    auto* element = static_cast<XmlElementNode*>(copy);
    for (uint32_t i = 0, n = numNamespaces(); i < n; ++i)
        element->addDeclaration(getNamespaceAt(i));
    for (uint32_t i = 0, n = numAttributes(); i < n; ++i) {
        XmlNode* attribute = getAttributeAt(i)->deepCopy(core, toplevel, publicNamespace);
        attribute->setParent(element);
        element->addAttribute(attribute);
    }
    const XmlClass* settings = XmlClass::of(toplevel);
    for (uint32_t i = 0, n = numChildren(); i < n; ++i) {
        const XmlNode* child = childAt(i);
        // The settings filter children only: a comment that is itself the root of the copy is
        // copied even while comments are ignored.
        if (copiedUnder(settings, child->getKind()))
            element->appendChild(child->deepCopy(core, toplevel, publicNamespace));
    }
}

} // namespace razuvez
