#pragma once

// The native XML instance: a thin script object over one node of an E4X
// tree. Several XML objects may stand for the same node; the identity of XML
// values is the identity of their nodes.

#include <cstddef>
#include <cstdint>

#include "vm/core/CoreStrings.h"
#include "vm/builtins/e4x/XmlNameProtocol.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class Multiname;
class Namespace;
class XmlListObject;
class XmlNode;

class XmlObject final : public XmlNameProtocol<XmlObject> {
public:
    // An XML object of the toplevel's XML class over the node.
    static XmlObject* create(Toplevel* toplevel, XmlNode* node);
    // The XML object an atom holds, null for any other value.
    static XmlObject* fromAtom(Atom value);
    // E4X ToXML: TypeError 1010 for undefined and 1009 for null; an XML
    // object as it is, the item of a one-item list (any other list raises
    // TypeError 1088); any other value's string value parsed in the default
    // XML namespace.
    static XmlObject* toXml(Toplevel* toplevel, Atom value);
    // Text parsed as modern content does: strict end tags, text cut at a NUL.
    static XmlObject* fromText(Toplevel* toplevel, String* text);

    ~XmlObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- The property protocol: names by atom go through toXmlName, names
    // from compiled code through toXmlMultiname; index names ("0", "1" ...)
    // stand for the object itself at 0 and nothing beyond.
    Atom callByName(const Multiname* name, int32_t argc, Atom* argv) override;
    Atom getByIndex(uint32_t index) override;
    // TypeError 1087.
    void setByIndex(uint32_t index, Atom value) override;
    bool deleteByIndex(uint32_t index) override;
    bool hasByIndex(uint32_t index) override;
    // A for-in loop sees the name "0", a for-each loop the object itself.
    Atom nameAtIndex(int32_t index) override;
    Atom valueAtIndex(int32_t index) override;
    int32_t nextIndex(int32_t index) override;
    void debugFormat(TextWriter& writer) const override;

    // The operations on names already read as XML names.
    Atom getProperty(const Multiname& name);
    void putProperty(const Multiname& name, Atom value);
    bool deleteProperty(const Multiname& name);
    bool hasProperty(const Multiname& name);
    XmlListObject* descendants(const Multiname& name);
    // Whether the node's qualified name (none for nameless nodes) is one the
    // name stands for.
    bool matchesName(const Multiname& name, const XmlNode* node) const;

    // ---- Notification: from the changed node up to the root, every
    // function set on the way is called with the node that carries it, the
    // type, the changed node, the value and the detail.
    static void notifyChange(Toplevel* toplevel, XmlNode* changed, CoreStrings::Name type, Atom value, Atom detail);
    void nonChildChanges(CoreStrings::Name type, Atom value, Atom detail);
    // The detail node, when there is one, is passed as an XML object; only
    // XML and XMLList values are notified.
    void childChanges(CoreStrings::Name type, Atom value, XmlNode* detail);
    // An attribute, text or CDATA node answers its value; simple content the
    // string values of the children without comments and processing
    // instructions; anything else its markup.
    String* toString() override;

    XmlNode* getNode() const { return m_node; }
    uint32_t nodeKind() const;
    // The kind bits of the node, which `==` tests for attribute, text and CDATA.
    uint32_t nodeClass() const { return nodeKind(); }
    bool hasSimpleContent() const;
    String* toXMLString();
    // A new object over a deep copy of the node.
    XmlObject* deepCopyObject();
    // The explicit disposal of the node's whole tree.
    void dispose();
    // The namespace plain names of the node stand in.
    Namespace* publicNamespace() const { return m_publicNamespace; }

    // The string value of a node (see toString).
    static String* stringValue(Toplevel* toplevel, const XmlNode* node);
    // Whether the name is an index name: a canonical array index, not an
    // attribute's.
    static bool isIndexName(const Multiname& name, uint32_t& index);
    // An XML object over the node's parent, null when it has none.
    XmlObject* parentObject();

private:
    void putAttribute(const Multiname& name, Atom value);
    void putChild(const Multiname& name, Atom value);
    void replaceContentWithText(XmlNode* element, String* text);
    Atom prepareValueForPut(Atom value);
    String* attributeText(Atom value);
    void addNewAttribute(const Multiname& name, String* text);
    XmlNode* newElementNamedBy(const Multiname& name);
    void collectDescendants(const XmlNode* node, const Multiname& name, XmlListObject* list);
    Atom callFallback(const Multiname* name, int32_t argc, Atom* argv);

    XmlObject(DispatchTable* instanceTable, VmObject* prototype, XmlNode* node, Namespace* publicNamespace);

    XmlNode* m_node = nullptr;
    Namespace* m_publicNamespace = nullptr;
};

} // namespace razuvez
