#pragma once

// Writes XML values as XML text: decides where namespace declarations go,
// invents prefixes for namespaces that have none, escapes text and attribute
// values and indents by the XML class's prettyPrinting and prettyIndent.

#include <cstdint>

#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"

namespace TVgc {
template <class T>
class RCList;
}

namespace razuvez {

class Namespace;
class String;
class Toplevel;
class VmCore;
class XmlNode;

class XmlSerializer {
public:
    // Room of the namespace lists made for one node and for each child level.
    static constexpr uint32_t kNamespaceListCapacity = 128;

    // Settings of the toplevel's XML class.
    explicit XmlSerializer(Toplevel* toplevel);
    XmlSerializer(Toplevel* toplevel, bool prettyPrinting, int32_t prettyIndent);

    // ancestors: the namespaces the enclosing output declared; this node's
    // declarations are appended. Without content an element with children
    // is written as its start tag only.
    void serializeXmlNode(const XmlNode* node, TVgc::RCList<Namespace>& ancestors, int32_t indentLevel,
                          bool withContent);
    void writeNewline() { m_writer.writeChar('\n'); }
    // What was written so far.
    String* text() const;

    // The node alone, from an empty namespace list at level 0.
    static String* toXMLString(Toplevel* toplevel, const XmlNode* node);

private:
    bool prettyPrintingApplies() const { return m_prettyPrinting && m_prettyIndent >= 0; }
    void writeIndent(int32_t level);
    void writeString(const String* s) { m_writer.writeStringOrNull(s); }
    void writeLeaf(const XmlNode* node);
    void serializeElement(const XmlNode* element, TVgc::RCList<Namespace>& ancestors, int32_t indentLevel,
                          bool withContent);
    void writeChildren(const XmlNode* element, TVgc::RCList<Namespace>& ancestors, uint32_t declaredFrom,
                       int32_t indentLevel);
    void addInScopeDeclarations(const XmlNode* element, TVgc::RCList<Namespace>& ancestors);
    // The namespace the output uses for the node's name; one with a new
    // prefix is added to the ancestors when the name's has none.
    Namespace* namespaceForName(const XmlNode* node, TVgc::RCList<Namespace>& ancestors);
    Namespace* lookUpUri(String* uri, const TVgc::RCList<Namespace>& ancestors);
    Namespace* namespaceForAttribute(String* uri, TVgc::RCList<Namespace>& ancestors);
    static bool hidden(const Namespace* ns, const TVgc::RCList<Namespace>& ancestors, uint32_t at);
    // The first free prefix from `first` on (the empty one, then aaa, aab ...).
    Namespace* generatePrefix(String* uri, const TVgc::RCList<Namespace>& ancestors, Atom first);
    void writePrefixed(const Namespace* ns, const String* localName);
    void writeDeclaration(const Namespace* ns);

    Toplevel* const m_toplevel;
    VmCore* const m_core;
    const bool m_prettyPrinting;
    const int32_t m_prettyIndent;
    StringOutputBuffer m_buffer;
    TextWriter m_writer{&m_buffer};
};

} // namespace razuvez
