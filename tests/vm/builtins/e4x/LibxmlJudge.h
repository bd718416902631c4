/*
 * Parses XML text with libxml2 and compares the result with a tree of XmlNode. Both public checks
 * go through read(), which hands over a Document owning the parser context and the parsed tree.
 * readBackDifference() then walks the two trees in step, and the first mismatch travels up the
 * recursion as a message, with an empty string meaning agreement. Local names, namespace URIs and
 * attribute values are compared; prefixes, text and comments are not.
 */
#pragma once

// libxml2 as the judge of XML text: whether it reads a document at all
// (well-formed and namespace-well-formed), and whether the text an E4X tree
// was written as reads back as the same elements and attributes in the same
// namespaces.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "vm/builtins/e4x/XmlNode.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/StringUtf8View.h"

namespace razuvez {

class LibxmlJudge {
public:
    // The context outlives the parse because its well-formedness flags are read afterwards.
    // Freeing a parser context does not free the document it built, so each pointer needs its own
    // call.
    struct Document {
        xmlParserCtxtPtr context = nullptr;
        xmlDocPtr doc = nullptr;
        ~Document()
        {
            if (doc)
                xmlFreeDoc(doc);
            if (context)
                xmlFreeParserCtxt(context);
        }
    };

    // References are replaced, or namespace names would keep them.
    static std::unique_ptr<Document> read(const std::string& text)
    {
        auto document = std::make_unique<Document>();
        document->context = xmlNewParserCtxt();
        // Without the recover option, doc stays null for text that is not well-formed. The options
        // silence messages only; the flags in the context are still set.
        document->doc = xmlCtxtReadMemory(document->context, text.data(), int(text.size()), "judged.xml", nullptr,
                                          XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        return document;
    }

    // A document libxml2 reads without any error, namespace errors included.
    static bool accepts(const std::string& text)
    {
        auto document = read(text);
        // A namespace error such as the undeclared prefix in <p:a/> leaves a document and
        // wellFormed set, so nsWellFormed has to be asked as well.
        return document->doc && document->context->wellFormed && document->context->nsWellFormed;
    }

    // "" when the text reads back as the element's tree; else the first
    // difference.
    static std::string readBackDifference(const XmlNode* element, const std::string& text)
    {
        auto document = read(text);
        if (!document->doc || !document->context->wellFormed || !document->context->nsWellFormed)
            return "libxml2 refuses " + text;
        return compareElement(element, xmlDocGetRootElement(document->doc));
    }

private:
    // Null becomes "", so a node without a namespace equals one whose URI is empty.
    static std::string utf8(const String* s) { return s ? StringUtf8View(const_cast<String*>(s)).c_str() : ""; }
    static std::string libxml(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

    static std::string uriOf(const XmlNode* node)
    {
        const Namespace* ns = node->auxNamespace();
        return ns ? utf8(ns->uri()) : "";
    }

    static std::string compareElement(const XmlNode* ours, xmlNodePtr theirs)
    {
        const std::string name = utf8(ours->localName());
        // A null theirs means our tree has an element more than the text gave; it must return
        // here, before theirs is dereferenced below.
        if (!theirs || name != libxml(theirs->name))
            return "element " + name + " read as " + (theirs ? libxml(theirs->name) : "nothing");
        if (uriOf(ours) != (theirs->ns ? libxml(theirs->ns->href) : ""))
            return "element " + name + " read in another namespace";
        if (std::string attributes = compareAttributes(ours, theirs); !attributes.empty())
            return attributes;
        xmlNodePtr child = theirs->children;
        for (uint32_t i = 0, n = ours->numChildren(); i < n; ++i) {
            const XmlNode* mine = ours->childAt(i);
            // Only elements are paired, so <a>x<b/></a> matches <a><b/></a>.
            if (!mine->isElement())
                continue;
            while (child && child->type != XML_ELEMENT_NODE)
                child = child->next;
            if (std::string inner = compareElement(mine, child); !inner.empty())
                return inner;
            // child cannot be null here: compareElement returns a message for null, and that has
            // already left the loop.
            child = child->next;
        }
        while (child && child->type != XML_ELEMENT_NODE)
            child = child->next;
        return child ? "element " + name + " read with more children" : "";
    }

    // Order does not matter: the counts must agree, then each of our attributes must be found
    // among theirs by local name, URI and value. Namespace declarations do not disturb the count,
    // since libxml2 keeps them apart from properties.
    static std::string compareAttributes(const XmlNode* ours, xmlNodePtr theirs)
    {
        uint32_t count = 0;
        for (xmlAttrPtr a = theirs->properties; a; a = a->next)
            ++count;
        if (count != ours->numAttributes())
            return "element " + utf8(ours->localName()) + " read with another attribute count";
        for (uint32_t i = 0; i < ours->numAttributes(); ++i) {
            const XmlNode* mine = ours->getAttributeAt(i);
            bool found = false;
            for (xmlAttrPtr a = theirs->properties; a && !found; a = a->next) {
                // The content is a fresh allocation on each pass, so it is compared first and then
                // freed, match or not.
                xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
                found = libxml(a->name) == utf8(mine->localName()) &&
                        (a->ns ? libxml(a->ns->href) : "") == uriOf(mine) && libxml(value) == utf8(mine->getValue());
                xmlFree(value);
            }
            if (!found)
                return "attribute " + utf8(mine->localName()) + " read back otherwise";
        }
        return "";
    }
};

} // namespace razuvez
