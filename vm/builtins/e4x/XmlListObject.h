#pragma once

// The native XMLList instance: a list of XML values with the object and the
// property name it was read from (its target). Items stay bare nodes until
// they are read as XML objects; the wrapper made then takes their place.

#include <cstddef>
#include <cstdint>

#include "vm/core/AtomList.h"
#include "vm/core/HeapMultiname.h"
#include "vm/builtins/e4x/XmlNameProtocol.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class ClassClosure;
class XmlNode;
class XmlObject;

class XmlListObject final : public XmlNameProtocol<XmlListObject> {
public:
    // An empty list of the XMLList class with the target recorded (null: no
    // target property).
    XmlListObject(ClassClosure* listClass, Atom targetObject, const Multiname* targetProperty);
    // The XMLList object an atom holds, null for any other value.
    static XmlListObject* fromAtom(Atom value);
    // E4X ToXMLList: TypeError 1010 for undefined and 1009 for null; a list
    // as it is; an XML object in a new list whose target is its parent and
    // name; any other value's string value ("<>" ... "</>" unwrapped) parsed
    // in the default XML namespace as a sequence of nodes.
    static XmlListObject* toXmlList(Toplevel* toplevel, Atom value);

    ~XmlListObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- The property protocol: index names reach the items, other names
    // the element items' properties.
    Atom callByName(const Multiname* name, int32_t argc, Atom* argv) override;
    Atom getByIndex(uint32_t index) override;
    void setByIndex(uint32_t index, Atom value) override;
    bool deleteByIndex(uint32_t index) override;
    bool hasByIndex(uint32_t index) override;
    // A for-in loop sees "0", "1", ...; a for-each loop the items.
    Atom nameAtIndex(int32_t index) override;
    Atom valueAtIndex(int32_t index) override;
    int32_t nextIndex(int32_t index) override;

    // The operations on names already read as XML names.
    Atom getProperty(const Multiname& name);
    // TypeError 1089 on a list of more than one item.
    void putProperty(const Multiname& name, Atom value);
    bool deleteProperty(const Multiname& name);
    bool hasProperty(const Multiname& name);
    XmlListObject* descendants(const Multiname& name);

    // E4X [[ResolveValue]]: the list itself when not empty, else what its
    // target holds under the target property, created when absent.
    Atom resolveValue();
    // The target of a list that was appended to becomes the last item's
    // parent and name.
    void fixTargetObject();
    // Same target, deep copies of the items.
    XmlListObject* deepCopyList();
    // With simple content the string values of the items without comments
    // and processing instructions; else the markup.
    String* toString() override;

    uint32_t length() const { return m_items.length(); }
    // Null past the end; a bare node is wrapped and the wrapper kept.
    XmlObject* xmlAt(uint32_t i);
    // Null past the end; never wraps.
    XmlNode* nodeAt(uint32_t i) const;
    Atom targetObject() const { return m_targetObject; }
    const Multiname& targetProperty() const { return m_targetProperty.get(); }
    bool appended() const { return m_appended; }

    // A bare node entry.
    void appendNode(XmlNode* node);
    // An XMLList takes over the value's target and appends its entries as
    // they are; an XML object is appended; anything else is ignored.
    void appendValue(Atom value);

    // `==` with any value: undefined equals the empty list; a one-item list
    // compares its item; two lists compare item by item.
    bool equals(Atom value);
    // An empty list answers true, one item its node's answer; otherwise
    // whether no item is an element.
    bool hasSimpleContent() const;
    // The items' markups, one line apart.
    String* toXMLString();

private:
    void putAt(uint32_t i, Atom value);
    bool appendNewNodeFor(uint32_t& i, Atom value);
    XmlObject* baseForPut();
    void putListAt(uint32_t i, XmlListObject* value);
    void deleteAt(uint32_t i);
    void insertEntriesAt(uint32_t i, XmlListObject* from);
    XmlListObject* gathering(const Multiname* targetProperty);
    static bool isBareNode(Atom entry) { return atomKind(entry) == kDoubleType; }
    static XmlNode* bareNode(Atom entry) { return static_cast<XmlNode*>(atomPtr(entry)); }
    void setTarget(Atom targetObject, const Multiname* targetProperty);
    static XmlListObject* fromText(Toplevel* toplevel, String* text);
    static XmlListObject* holding(Toplevel* toplevel, XmlObject* xml);

    HeapMultiname m_targetProperty;
    Atom m_targetObject = nullObjectAtom;
    bool m_appended = false;
    // A union member, so that the destructor can leave the list alone inside
    // a collector sweep, where the values it holds may be dead.
    union {
        AtomList m_items;
    };
};

// A new empty list of the class; `+` makes one without any target.
XmlListObject* newXmlListObject(ClassClosure* listClass, Atom targetObject, const Multiname* targetProperty);
void appendToXmlList(XmlListObject* list, Atom value);

} // namespace razuvez
