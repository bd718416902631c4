#pragma once

// A node of an E4X tree. XML values are thin script objects over these
// nodes; the tree itself knows nothing of script objects. Leaves carry a value
// string, elements carry attributes, namespace declarations and children.
// Every node belongs to at most one parent at a time.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace TVgc {
template <class T>
class RCList;
}

namespace razuvez {

class Multiname;
class Namespace;
class String;
class Toplevel;
class VmCore;
class VmObject;
class XmlElementNode;
class XmlNodeAux;

class XmlNode : public TVgc::GCTraceableObject {
public:
    // Kinds are bits so that callers test sets of kinds with masks.
    static constexpr uint32_t kAttribute = 2;
    static constexpr uint32_t kText = 4;
    static constexpr uint32_t kCData = 8;
    static constexpr uint32_t kComment = 16;
    static constexpr uint32_t kProcessingInstruction = 32;
    static constexpr uint32_t kElement = 64;

    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::Finalize;

    explicit XmlNode(XmlElementNode* parent);
    ~XmlNode() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- The operations every kind answers, leaves with their defaults -------

    virtual String* getValue() const { return nullptr; }
    virtual void setValue(String*) {}
    virtual uint32_t getKind() const = 0;
    virtual uint32_t numAttributes() const { return 0; }
    virtual XmlNode* getAttributeAt(uint32_t) const { return nullptr; }
    virtual uint32_t numNamespaces() const { return 0; }
    virtual Namespace* getNamespaceAt(uint32_t) const { return nullptr; }
    virtual uint32_t numChildren() const { return 0; }
    // Null at or past the child count.
    virtual XmlNode* childAt(uint32_t) const { return nullptr; }
    virtual void clearChildren() {}
    virtual void setChildAt(uint32_t, XmlNode*) {}
    virtual void insertChildAt(uint32_t, XmlNode*) {}
    virtual void removeChildAt(uint32_t) {}
    virtual void convertToChildList() {}
    // The caller sets the attribute's parent.
    virtual void addAttribute(XmlNode*) {}
    uint32_t length() const { return numChildren(); }
    virtual void addInScopeNamespace(VmCore*, Namespace*, Namespace*) {}
    virtual void appendChild(XmlNode*) {}

    // ---- Parent and name ------------------------------------------------------

    XmlElementNode* parent() const { return m_parent; }
    void setParent(XmlElementNode* parent);

    // False for a node without a name; else the name with its namespace (a
    // plain name is in the given public namespace), qualified when the name
    // came from the aux record, marked as an attribute's for attributes.
    bool getQName(Multiname& name, Namespace* publicNamespace) const;
    // Interns the name. A null namespace, the public namespace and the empty
    // unprefixed one keep a plain name; any other needs the aux record.
    void setQName(VmCore* core, String* name, Namespace* ns);
    // Null clears the name.
    void setQNameFromMultiname(VmCore* core, const Multiname* name);
    // The local name, null when the node has none.
    String* localName() const;
    // The namespace of an aux name, null for a plain name or none.
    Namespace* auxNamespace() const;

    // ---- Notification ---------------------------------------------------------

    // Leaves keep none. A plain name moves into an aux record in the given
    // namespace.
    void setNotification(VmCore* core, VmObject* function, Namespace* publicNamespace);
    VmObject* getNotification() const;
    // Whether this node or an ancestor carries a notification function.
    bool notifies() const;

    // ---- Tree questions ---------------------------------------------------------

    bool isElement() const { return getKind() == kElement; }
    // The E4X deep equality: kinds, names, attribute and child counts, values,
    // attributes in any order, children pairwise in order.
    bool deepEquals(VmCore* core, Toplevel* toplevel, const XmlNode* other) const;
    // Whether the node is this one or one of its ancestors.
    bool isSelfOrAncestor(const XmlNode* node) const;
    bool hasSimpleContent() const;
    bool hasComplexContent() const;
    // "attribute", "text" (text and CDATA), "comment",
    // "processing-instruction" or "element".
    String* nodeKindName(VmCore* core) const;
    // -1 without a parent and for attributes.
    int32_t childIndex() const;
    // From this node to the root, nearer declarations hiding farther ones
    // with the same prefix.
    void collectInScopeNamespaces(TVgc::RCList<Namespace>& list) const;
    // When i is below the child count, the child leaves the tree.
    void removeChildAtIndex(uint32_t i);
    // The explicit end of a tree: every node below leaves its parent and
    // its children, attributes first.
    void dispose(VmCore* core, Toplevel* toplevel);
    // A copy without parent of the node and everything below it, with the
    // same declaration objects; comments and processing instructions stay
    // behind while the XML settings ignore them.
    XmlNode* deepCopy(VmCore* core, Toplevel* toplevel, Namespace* publicNamespace) const;

private:
    static constexpr uintptr_t kAuxTag = 1;

    bool hasAux() const { return (m_nameOrAux & kAuxTag) != 0; }
    XmlNodeAux* aux() const { return reinterpret_cast<XmlNodeAux*>(m_nameOrAux & ~kAuxTag); }
    String* plainName() const { return hasAux() ? nullptr : reinterpret_cast<String*>(m_nameOrAux); }
    // Only while the node has no aux record: the plain string is counted.
    void setNameWord(uintptr_t word, bool counted);
    bool sameQualifiedName(VmCore* core, const XmlNode* other) const;
    bool attributesMatch(VmCore* core, Toplevel* toplevel, const XmlNode* other) const;
    bool childrenMatch(VmCore* core, Toplevel* toplevel, const XmlNode* other) const;
    XmlNode* emptyCopy(TVgc::GC* gc) const;
    void copyElementParts(VmCore* core, Toplevel* toplevel, Namespace* publicNamespace, XmlNode* copy) const;

    XmlElementNode* m_parent = nullptr;
    // 0: no name; an interned String: a plain name; an XmlNodeAux | 1.
    uintptr_t m_nameOrAux = 0;
};

// Whether two namespace prefixes (atoms) are the same.
bool sameXmlPrefix(uintptr_t a, uintptr_t b);

} // namespace razuvez
