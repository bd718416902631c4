#pragma once

// The native XML instance: a thin script object over one node of an E4X
// tree. Several XML objects may stand for the same node; the identity of XML
// values is the identity of their nodes.

#include <cstddef>
#include <cstdint>

#include "vm/core/VmObject.h"

namespace razuvez {

class Namespace;
class XmlNode;

class XmlObject final : public VmObject {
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
    // The namespace plain names of the node stand in.
    Namespace* publicNamespace() const { return m_publicNamespace; }

    // The string value of a node (see toString).
    static String* stringValue(Toplevel* toplevel, const XmlNode* node);

private:
    XmlObject(DispatchTable* instanceTable, VmObject* prototype, XmlNode* node, Namespace* publicNamespace);

    XmlNode* m_node = nullptr;
    Namespace* m_publicNamespace = nullptr;
};

} // namespace razuvez
