#pragma once

// Builds E4X trees from XML text: the tokens of the text parser become
// nodes, tags nest, prefixes resolve against the declarations in scope, and
// the XML class settings decide what is kept.

#include <cstdint>

#include "vm/builtins/e4x/XmlTextParser.h"

namespace razuvez {

class Namespace;
class String;
class Toplevel;
class VmCore;
class XmlClass;
class XmlElementNode;
class XmlNode;

class XmlTreeBuilder {
public:
    // The two choices older content depends on, which the caller takes from
    // the running code's compatibility flags: the strict end-tag test, and
    // NUL characters kept in the text.
    XmlTreeBuilder(Toplevel* toplevel, bool strictEndTags, bool keepNul);

    // With a default namespace, a wrapper element "parent" in it that holds
    // the top-level nodes; without, the first top-level node, later ones
    // joining it when it is an element closed by an end tag (TypeError 1088
    // when there is no element to join). Null for a text without nodes and
    // without a default namespace.
    XmlNode* parse(String* text, Namespace* defaultNamespace);
    // E4X ToXML of a text, in the default XML namespace (TypeError 1082 when
    // none is set): an empty text node for no nodes, else the single node or
    // the single element among comments, instructions, CDATA and white
    // space (TypeError 1088 otherwise), taken out of the wrapper.
    XmlNode* parseSingleNode(String* text);

private:
    void readToken(XmlTextParser::Token& token);
    void startElement(const XmlTextParser::Token& token);
    void endElement(const XmlTextParser::Token& token);
    bool endTagMatches(const String* closing) const;
    void addLeaf(XmlNode* leaf);
    XmlNode* processingInstruction(String* text);
    // Comments, instructions, CDATA and white space may stand beside it.
    XmlNode* singleElementAmong(const XmlNode* wrapper) const;
    void addWrapper(Namespace* defaultNamespace);
    [[noreturn]] void throwParseError(int32_t code) const;
    [[noreturn]] void throwNotWellFormed() const;

    Toplevel* const m_toplevel;
    VmCore* const m_core;
    XmlClass* const m_settings;
    const bool m_strictEndTags;
    const bool m_keepNul;
    Namespace* m_publicNamespace = nullptr;
    Namespace* m_defaultNamespace = nullptr;
    XmlNode* m_root = nullptr;
    XmlElementNode* m_current = nullptr;
};

} // namespace razuvez
