#pragma once

// An element: its attributes, the namespaces it declares itself and its
// children. A single child is held in line, without a list object.

#include "vm/builtins/e4x/XmlNode.h"
#include "vm/core/Atom.h"
#include "vm/builtins/e4x/XmlTextParser.h"

namespace razuvez {

class XmlNamespaceList;
class XmlNodeList;

class XmlElementNode final : public XmlNode {
public:
    static XmlElementNode* create(TVgc::GC* gc, XmlElementNode* parent);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    uint32_t getKind() const override { return kElement; }
    uint32_t numAttributes() const override;
    // No bound check.
    XmlNode* getAttributeAt(uint32_t i) const override;
    uint32_t numNamespaces() const override;
    Namespace* getNamespaceAt(uint32_t i) const override;
    uint32_t numChildren() const override;
    XmlNode* childAt(uint32_t i) const override;
    void clearChildren() override;
    // Child 0 of an in-line child is replaced in line; otherwise the list
    // grows to i + 1 when needed.
    void setChildAt(uint32_t i, XmlNode* node) override;
    void insertChildAt(uint32_t i, XmlNode* node) override;
    void removeChildAt(uint32_t i) override;
    void convertToChildList() override;
    void addAttribute(XmlNode* attribute) override;
    // The attribute leaves the element.
    void removeAttributeAt(uint32_t i);
    void removeDeclarationAt(uint32_t i);
    // The index of the declaration that stands for the namespace: same URI,
    // and the same prefix unless the namespace has none; -1 when none does or
    // an unprefixed declaration of the URI comes first.
    int32_t findNamespaceIndex(const Namespace* ns) const;
    // Appended as it is, without the prefix rules of addInScopeNamespace.
    void addDeclaration(Namespace* ns);
    // A declaration with the prefix of another URI gives way to the new one;
    // the element's and its attributes' names lose that prefix.
    void addInScopeNamespace(VmCore* core, Namespace* ns, Namespace* publicNamespace) override;
    void appendChild(XmlNode* node) override;

    // The items of an XMLList, or one XML value, or the text of any other
    // value, inserted at i. TypeError 1118, before anything is inserted, for
    // a node that is this element or one of its ancestors.
    void insertChildren(Toplevel* toplevel, uint32_t i, Atom value);
    // The value put at i (past the end: appended); answers the node it
    // replaced. Nodes are stored themselves, not copies; values that are
    // not XML become a text node, notified as "textSet" with the replaced
    // node's value, or pastValue when there was none.
    XmlNode* replaceChild(Toplevel* toplevel, uint32_t i, Atom value, Atom pastValue);

    // The namespace of a prefixed name as written in XML text, looked up
    // from this element to the root; the name loses its prefix. Null for an
    // unprefixed attribute and for an unprefixed name without a default
    // declaration. TypeError 1084 for a leading colon, 1083 for an unbound
    // prefix ("xml" is always bound).
    Namespace* resolveTagPrefix(VmCore* core, Toplevel* toplevel, String*& name, bool attribute);
    // The attributes and declarations of a parsed start tag; unprefixed
    // attributes take the default namespace. TypeError 1104 for an attribute
    // named twice.
    void setAttributesFromTag(VmCore* core, Toplevel* toplevel, const XmlTextParser::Token& tag,
                              Namespace* defaultNamespace);

private:
    static constexpr uintptr_t kInlineChildTag = 1;

    explicit XmlElementNode(XmlElementNode* parent) : XmlNode(parent) {}

    bool hasInlineChild() const { return (m_children & kInlineChildTag) != 0; }
    XmlNode* inlineChild() const { return reinterpret_cast<XmlNode*>(m_children & ~kInlineChildTag); }
    XmlNodeList* childList() const;
    void setChildrenWord(uintptr_t word);
    void removeDeclarationOfPrefix(Namespace* ns);
    void checkNotCyclic(Toplevel* toplevel, const XmlNode* node) const;
    void checkItemsNotCyclic(Toplevel* toplevel, Atom list) const;
    XmlNode* storeTextAt(Toplevel* toplevel, uint32_t i, Atom value, Atom pastValue);
    void dropPrefixOfName(VmCore* core, XmlNode* node, Namespace* ns);
    Namespace* findDeclaration(const String* prefix) const;
    uint32_t addDeclarationsFromTag(VmCore* core, Toplevel* toplevel, const TVgc::RCList<String>& pairs,
                                    Namespace* defaultNamespace);
    void addAttributeFromTag(VmCore* core, Toplevel* toplevel, String* name, String* value,
                             const XmlTextParser::Token& tag, Namespace* defaultNamespace);

    XmlNodeList* m_attributes = nullptr;
    XmlNamespaceList* m_namespaces = nullptr;
    // 0: none; an XmlNode | 1: one child in line; else an XmlNodeList.
    uintptr_t m_children = 0;
};

} // namespace razuvez
