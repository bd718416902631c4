// The older engine's XML tree and documents: parsing into nodes and
// writing them back, the tree's links and refusals, names, prefixes and
// namespaces, clones, the declarations of SWF 5 movies, the status codes,
// id registration by version, and a judge: libxml2's tree of the same
// well-formed text, node for node.

#include "../PlayerFixture.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariableIterator.h"
#include "player/core/legacy/xml/XMLDocumentRecord.h"
#include "player/core/legacy/xml/XmlTextEscaping.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Null comes back as "(null)", so an expectation can tell a missing string from an empty one,
// which comes back as "".
std::string utf8(StringRep16* body)
{
    if (!body)
        return "(null)";
    char* copy = body->toUtf8Copy();
    std::string out = copy ? copy : "";
    // The UTF-8 copy is the caller's to release, and out already holds its own bytes by now.
    TVgc::systemFree(copy);
    return out;
}

class XMLTreeTest : public PlayerFixture {
protected:
    // The units pass as a C string, so a zero byte would end the text early.
    StringRep16* text(const std::string& units) { return ZephylString16::fromCString(*player, units.c_str(), 7).body(); }

    // No owner object is given here. The tests of id registration and of ignoreWhite call create
    // themselves because they need one.
    XMLDocumentRecord* parse(const std::string& source) { return XMLDocumentRecord::create(*player, text(source), nullptr); }

    // A document has to go through writeDocument, which also puts back its XML and DOCTYPE
    // declarations; the cast rests on isDocument. A clone of a document answers false there and so
    // takes the plain write path.
    std::string written(XMLNodeRecord* node)
    {
        std::u16string out;
        if (node->isDocument())
            static_cast<XMLDocumentRecord*>(node)->writeDocument(out);
        else
            node->write(out);
        return utf8(StringRep16::create(gc, out.data(), uint32_t(out.size()), false));
    }

    // Type 1 makes an element, whose text argument becomes its name. With type 3, as in the name
    // test below, the same argument becomes the value instead.
    XMLNodeRecord* element(const char* name) { return XMLNodeRecord::create(*player, 1, 0, 0, text(name), nullptr); }
};

TEST_F(XMLTreeTest, WritesBackWhatItParsed)
{
    struct Case {
        const char* source;
        const char* written;
    };
    // Writing normalizes: an element without children closes with " />", values come back in
    // double quotes, and a CDATA section returns as escaped text because its kind is not kept. An
    // apostrophe in a value comes back as &apos; even where the source had it bare. Of two
    // attributes with one name the first stays, so x="1" x="2" writes x="1", and the status is
    // still 0.
    const Case cases[] = {
        {"<a x=\"1\" y=\"2\"><b/></a>", "<a x=\"1\" y=\"2\"><b /></a>"},
        {"<a z='3' b=\"4\" m=\"5\" />", "<a z=\"3\" b=\"4\" m=\"5\" />"},
        {"<a v=\"&lt;b&gt;\">t&amp;u</a>", "<a v=\"&lt;b&gt;\">t&amp;u</a>"},
        {"<a>x<b>y</b>z</a>", "<a>x<b>y</b>z</a>"},
        {"<a><![CDATA[<i>]]></a>", "<a>&lt;i&gt;</a>"},
        {"<a q=\"&quot;'\"/>", "<a q=\"&quot;&apos;\" />"},
        {"<r x=\"1\" x=\"2\"/>", "<r x=\"1\" />"},
    };
    for (const Case& c : cases) {
        XMLDocumentRecord* document = parse(c.source);
        EXPECT_EQ(document->status(), 0) << c.source;
        EXPECT_EQ(written(document), c.written) << c.source;
    }
}

// Parsing leaves a text node's value encoded, and the first call of value() decodes it and changes
// textState. The check for kEncodedValueText must therefore come before the read.
TEST_F(XMLTreeTest, DecodesReferencesOnFirstRead)
{
    XMLDocumentRecord* document = parse("<t>&#65;&#x42;&unknown;&nbsp;</t>");
    XMLNodeRecord* value = document->firstChild()->firstChild();
    EXPECT_EQ(value->textState(), XMLNodeRecord::kEncodedValueText);
    // Decimal 65 gives A and hexadecimal 42 gives B. A reference with an unknown name stays as
    // written, ampersand and semicolon included, while &nbsp; becomes U+00A0, two bytes in UTF-8.
    EXPECT_EQ(utf8(value->value()), "AB&unknown;\xc2\xa0");
    EXPECT_EQ(value->textState(), XMLNodeRecord::kValueText);
    EXPECT_EQ(utf8(escapeXmlText(*player, text("plain"))), "plain");
    EXPECT_EQ(utf8(escapeXmlText(*player, text("<\"&'>"))), "&lt;&quot;&amp;&apos;&gt;");
}

TEST_F(XMLTreeTest, RefusesCyclesAndKeepsExistingChildrenInPlace)
{
    XMLNodeRecord* a = element("a");
    XMLNodeRecord* b = element("b");
    XMLNodeRecord* c = element("c");
    a->appendChild(b);
    a->appendChild(c);
    // Here a is already b's parent, so this append would close a loop, and the next would make c
    // its own child. Both are refused without a sign to the caller, so the tree itself has to be
    // checked.
    b->appendChild(a);
    c->appendChild(c);
    EXPECT_EQ(b->childCount(), 0u);
    // Appending a node that is already a child does not move it to the end: b stays before c.
    a->appendChild(b);
    EXPECT_EQ(written(a), "<a><b /><c /></a>");
    // A null reference node does not mean "at the end" here. Nothing is inserted, and the count
    // stays at 2.
    a->insertBefore(element("d"), nullptr);
    EXPECT_EQ(a->childCount(), 2u);
    XMLNodeRecord* d = element("d");
    // An insertion in the middle has to mend links on both sides, so d's two neighbours and c's
    // way back are checked apart from the written text, which would not show a wrong previous
    // link.
    a->insertBefore(d, c);
    EXPECT_EQ(written(a), "<a><b /><d /><c /></a>");
    EXPECT_EQ(d->previousSibling(), b);
    EXPECT_EQ(d->nextSibling(), c);
    EXPECT_EQ(c->previousSibling(), d);
    // Removing the first child must move firstChild on to d, clear b's parent and clear d's link
    // back to b.
    a->removeChild(b);
    EXPECT_EQ(a->firstChild(), d);
    EXPECT_EQ(b->parentNode(), nullptr);
    EXPECT_EQ(d->previousSibling(), nullptr);
    // A node of another parent moves.
    XMLNodeRecord* e = element("e");
    // The append takes c out of a first, so d becomes a's last child and must lose its next link.
    e->appendChild(c);
    EXPECT_EQ(written(a), "<a><d /></a>");
    EXPECT_EQ(d->nextSibling(), nullptr);
}

TEST_F(XMLTreeTest, SplitsNamesAtTheirFirstColon)
{
    struct Case {
        const char* name;
        const char* prefix;
        const char* localName;
    };
    // The split is at the first colon, so p:q:r has the local name q:r. A colon at the very end
    // does not split, and a: keeps its whole name as local name, while a leading colon gives an
    // empty prefix and is dropped from the local name. Without a prefix the answer is an empty
    // string, not null.
    const Case cases[] = {{"a:", "", "a:"}, {"p:x", "p", "x"}, {"x", "", "x"}, {"p:q:r", "p", "q:r"}, {":x", "", "x"}};
    for (const Case& c : cases) {
        XMLNodeRecord* node = element(c.name);
        EXPECT_EQ(utf8(node->prefix()), c.prefix) << c.name;
        EXPECT_EQ(utf8(node->localName()), c.localName) << c.name;
    }
    // A text node has no name at all, so name and prefix are null here, unlike the empty prefix of
    // an unprefixed element.
    XMLNodeRecord* value = XMLNodeRecord::create(*player, 3, 0, 0, text("v"), nullptr);
    EXPECT_EQ(value->prefix(), nullptr);
    EXPECT_EQ(value->name(), nullptr);
}

// The search starts at the node and climbs through its parents. The prefix p is found on c, one
// step up; the unprefixed e finds nothing for itself on c and goes on to the default namespace of
// r. The prefix q is declared nowhere, which gives an empty string.
TEST_F(XMLTreeTest, FindsNamespacesOnTheWayUp)
{
    XMLDocumentRecord* document = parse("<r xmlns=\"urn:root\"><c xmlns:p=\"urn:p\"><p:e/><e/><q:e/></c></r>");
    XMLNodeRecord* child = document->firstChild()->firstChild();
    XMLNodeRecord* prefixed = child->firstChild();
    XMLNodeRecord* plain = prefixed->nextSibling();
    EXPECT_EQ(utf8(prefixed->namespaceURI()), "urn:p");
    EXPECT_EQ(utf8(plain->namespaceURI()), "urn:root");
    EXPECT_EQ(utf8(plain->nextSibling()->namespaceURI()), "");
    EXPECT_EQ(utf8(plain->prefixForNamespace(text("urn:p"))), "p");
    // The two kinds of empty answer differ: an empty string means that the default namespace
    // matches, null that no declaration in reach has this URI.
    EXPECT_EQ(utf8(plain->prefixForNamespace(text("urn:root"))), "");
    EXPECT_EQ(plain->prefixForNamespace(text("urn:none")), nullptr);
}

// Setting a value on an element clears its name, and writing puts out tags only for a named node.
// The attributes and children stay and are still written, which leaves the attribute text bare in
// front of the child.
TEST_F(XMLTreeTest, AValueOnAnElementDropsItsTags)
{
    XMLDocumentRecord* document = parse("<a k=\"v\"><b/></a>");
    XMLNodeRecord* a = document->firstChild();
    a->setValue(text("x"));
    EXPECT_EQ(a->name(), nullptr);
    EXPECT_EQ(written(a), " k=\"v\"<b />");
}

TEST_F(XMLTreeTest, ClonesShallowAndDeep)
{
    XMLDocumentRecord* document = parse("<a k=\"v\" l=\"w\"><b>t</b></a>");
    XMLNodeRecord* a = document->firstChild();
    // A shallow clone takes the attributes but not the children, and it starts without a parent.
    XMLNodeRecord* shallow = a->clone(false);
    EXPECT_EQ(written(shallow), "<a k=\"v\" l=\"w\" />");
    EXPECT_EQ(shallow->parentNode(), nullptr);
    // The deep clone of a document is an ordinary node. It has no tag of its own, so writing it
    // gives just the content of the document.
    XMLNodeRecord* deep = document->clone(true);
    EXPECT_FALSE(deep->isDocument());
    EXPECT_EQ(written(deep), "<a k=\"v\" l=\"w\"><b>t</b></a>");
}

// In SWF 5 the two declarations count as children, giving 3 with the element, and in SWF 6 the
// count is 1. Even in SWF 5 they stay outside the links: firstChild is the element, and it has no
// previous sibling. Code that goes by childCount and code that follows the links therefore see
// different trees.
TEST_F(XMLTreeTest, DeclarationsAreChildrenOnlyInSwf5)
{
    for (const int32_t version : {5, 6}) {
        // The version has to be set before parsing, since the count depends on it.
        movie.version = version;
        XMLDocumentRecord* document = parse("<?xml version=\"1.0\"?><!DOCTYPE x><a/>");
        EXPECT_EQ(document->childCount(), version == 5 ? 3u : 1u);
        XMLNodeRecord* a = document->lastChild();
        EXPECT_EQ(a->previousSibling(), nullptr);
        EXPECT_EQ(document->firstChild(), a);
        ScriptObject* list = document->childNodes();
        EXPECT_EQ(list->getLength(), int32_t(document->childCount()));
        // In SWF 5 the first declaration takes place 0 of the list but has no node to show, so the
        // entry is undefined. In SWF 6 place 0 holds the element.
        EXPECT_TRUE(list->getAt(0).isUndefined() == (version == 5));
        EXPECT_EQ(written(document), "<?xml version=\"1.0\"?><!DOCTYPE x><a />");
    }
}

TEST_F(XMLTreeTest, ANewDocumentHasItsDefaults)
{
    // With null for the text there is nothing to parse. The status is 0, just as after a
    // successful parse, so it does not tell an empty document from a parsed one.
    XMLDocumentRecord* document = XMLDocumentRecord::create(*player, nullptr, nullptr);
    EXPECT_EQ(document->status(), 0);
    EXPECT_EQ(document->childCount(), 0u);
    EXPECT_FALSE(document->ignoreWhite());
    EXPECT_EQ(document->loaded(), -1);
    EXPECT_EQ(utf8(document->contentType()), "application/x-www-form-urlencoded");
    document->setContentType(text("text/xml"));
    EXPECT_EQ(utf8(document->contentType()), "text/xml");
}

// Creating the document also parses the text, so ignoreWhite must already be found through the
// owner's prototype at that point. Setting it afterwards would leave the blank texts in the tree.
TEST_F(XMLTreeTest, IgnoreWhiteComesFromThePrototype)
{
    const ScriptAtom prototype = ScriptAtom::newObject(*player);
    prototype.asObject()->setVariable(player->internAtom("ignoreWhite"), ScriptAtom::fromBool(true), 0);
    const ScriptAtom owner = ScriptAtom::newObject(*player);
    owner.asObject()->setPrototype(prototype, 0);
    XMLDocumentRecord* document = XMLDocumentRecord::create(*player, text("<a> <b/> </a>"), owner.asObject());
    EXPECT_TRUE(document->ignoreWhite());
    EXPECT_EQ(written(document), "<a><b /></a>");
    // The setting counts from the next parse on. That parse also replaces the earlier tree, as the
    // text written holds one a element and not two.
    document->setIgnoreWhite(false);
    document->parse(text("<a> <b/> </a>"));
    EXPECT_EQ(written(document), "<a> <b /> </a>");
}

// Parsing stops at the first error, and what was built until then stays in the tree and can be
// written. An end tag that names an outer open element gives -9, the same as text that ends with
// elements open; one that matches no open element gives -10. Names are compared whole, so </a>
// does not close ab. An attribute value without quotes gives -6, and its element is not kept.
TEST_F(XMLTreeTest, StatusTellsWhereParsingStopped)
{
    struct Case {
        const char* source;
        int32_t status;
        const char* kept;
    };
    const Case cases[] = {
        {"<a><b></b>", -9, "<a><b /></a>"},
        {"<a></c>", -10, "<a />"},
        {"<a><b></a>", -9, "<a><b /></a>"},
        {"<ab></a>", -10, "<ab />"},
        {"<a><bc></b></a>", -10, "<a><bc /></a>"},
        {"<a><!-- open", -5, "<a />"},
        {"<a><![CDATA[x", -2, "<a />"},
        {"<a x=1/>", -6, ""},
        {"<a>text</a>", 0, "<a>text</a>"},
    };
    for (const Case& c : cases) {
        XMLDocumentRecord* document = parse(c.source);
        EXPECT_EQ(document->status(), c.status) << c.source;
        EXPECT_EQ(written(document), c.kept) << c.source;
    }
}

TEST_F(XMLTreeTest, DeepTextStopsAtTheOpenElementLimit)
{
    std::string deep;
    // The count must stay above kMaxOpenElements. With fewer start tags the text would simply end
    // with open elements, which gives -9 and not the -7 expected here.
    for (int32_t i = 0; i < 1100; ++i)
        deep += "<e>";
    XMLDocumentRecord* document = parse(deep);
    EXPECT_EQ(document->status(), -7);
    int32_t depth = 0;
    // Each element has at most one child, so following firstChild counts the nesting. It must come
    // to the limit exactly: the element that would pass it is not added.
    for (XMLNodeRecord* node = document->firstChild(); node; node = node->firstChild())
        ++depth;
    EXPECT_EQ(depth, XMLDocumentRecord::kMaxOpenElements);
}

// With one stack frame for each level, a depth of 100000 could run out of stack, so write and
// clone have to walk the tree by its links. The open element limit belongs to parsing and does not
// hold for trees built by append.
TEST_F(XMLTreeTest, DeepScriptBuiltTreesWriteAndCloneWithoutRecursion)
{
    constexpr int32_t kDepth = 100000;
    // Built from the leaf up, so that no append walks a long way up.
    XMLNodeRecord* root = element("e");
    for (int32_t i = 1; i < kDepth; ++i) {
        XMLNodeRecord* parent = element("e");
        parent->appendChild(root);
        root = parent;
    }
    const std::string out = written(root);
    // Each of the 99999 outer elements writes <e> and </e>, 7 characters together, and the
    // innermost writes <e /> with 5, which makes 699998.
    EXPECT_EQ(out.size(), size_t(kDepth - 1) * 7 + 5);
    XMLNodeRecord* copy = root->clone(true);
    EXPECT_EQ(written(copy), out);
}

// From SWF 8 on, the node goes into an idMap object on the owner; in 6 and 7 it becomes a variable
// of the owner itself. There an id such as __proto__ or __resolve would overwrite a name the
// engine uses, so it is left out, and in SWF 6 CONSTRUCTOR is caught in capitals too. In idMap the
// same __proto__ is an ordinary entry.
TEST_F(XMLTreeTest, IdsRegisterByVersion)
{
    struct Case {
        int32_t version;
        const char* id;
        bool onDocument;
        bool inIdMap;
    };
    const Case cases[] = {
        {8, "item", false, true},     {7, "item", true, false},       {6, "onLoad", true, false},
        {7, "__proto__", false, false}, {6, "CONSTRUCTOR", false, false}, {7, "__resolve", false, false},
        {8, "__proto__", false, true},
    };
    for (const Case& c : cases) {
        movie.version = c.version;
        const ScriptAtom owner = ScriptAtom::newObject(*player);
        ScriptObject* object = owner.asObject();
        XMLDocumentRecord* document =
            XMLDocumentRecord::create(*player, text(std::string("<a id=\"") + c.id + "\"/>"), object);
        // Passing false asks for the node's object without making one, so the result can be null
        // when the id was not registered.
        ScriptObject* node = document->firstChild()->scriptObject(false);
        ScriptVariable* own = object->getVariableByName(c.id);
        // The last term keeps a variable without an object from matching a node without an object,
        // as two null pointers would compare equal.
        EXPECT_EQ(own && own->value.asObject() == node && node, c.onDocument) << c.id << " " << c.version;
        ScriptVariable* map = object->getVariableByName("idMap");
        ScriptVariable* entry = map && map->value.asObject() ? map->value.asObject()->getVariableByName(c.id) : nullptr;
        EXPECT_EQ(entry && entry->value.asObject() == node, c.inIdMap) << c.id << " " << c.version;
        // An id of __proto__ must not turn the node into the owner's prototype. A node without an
        // object cannot have done so.
        EXPECT_EQ(object->proto() != node || !node, true);
    }
}

TEST_F(XMLTreeTest, KeepsEveryDeclaration)
{
    // A second XML declaration is added to the first and does not replace it. The DOCTYPE is kept
    // apart, and writeDocument puts both ahead of the tree.
    XMLDocumentRecord* document = parse("<?xml version=\"1.0\"?><?xml a=\"b\"?><!DOCTYPE d><d/>");
    EXPECT_EQ(utf8(document->xmlDecl()), "<?xml version=\"1.0\"?><?xml a=\"b\"?>");
    EXPECT_EQ(utf8(document->docTypeDecl()), "<!DOCTYPE d>");
    EXPECT_EQ(written(document), "<?xml version=\"1.0\"?><?xml a=\"b\"?><!DOCTYPE d><d />");
}

// ---- libxml2 as the judge ------------------------------------------------------------

// Well-formed text with namespaces, entities, CDATA, mixed content and
// several attributes, from a seed.
class JudgedText {
public:
    // The seed alone decides the text, so a failing document can be made again from its seed.
    explicit JudgedText(uint32_t seed) : m_state(seed) {}

    std::string document()
    {
        // Both namespaces are declared on the root, so the prefix p can be used at any depth below
        // it.
        std::string out = "<root xmlns=\"urn:d\" xmlns:p=\"urn:p\">";
        element(out, 0);
        return out + "</root>";
    }

private:
    // The state wraps at 32 bits. The lowest bits of such a generator repeat after short periods,
    // so the shift drops them before the remainder is taken. The result runs from 0 to n - 1, and
    // n must not be 0.
    uint32_t next(uint32_t n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % n;
    }

    std::string characters(bool inValue)
    {
        static const char* const pieces[] = {"a", "Zy", "1 2", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
                                             "&#65;", "&#x263A;", "\xc3\xa9", "-", "x_y", " "};
        std::string out;
        const uint32_t count = 1 + next(4);
        // The bound 13 leaves out the last piece, the lone blank, for attribute values. A new
        // piece has to go before it, with both bounds raised by one.
        for (uint32_t i = 0; i < count; ++i)
            out += pieces[next(inValue ? 13 : 14)];
        return out;
    }

    void element(std::string& out, int32_t depth)
    {
        const uint32_t children = 1 + next(4);
        for (uint32_t i = 0; i < children; ++i) {
            // Up to depth 3 two of the five outcomes are elements. From depth 4 on only texts,
            // comments and CDATA remain, which is what ends the recursion.
            switch (next(depth < 4 ? 5 : 3)) {
            case 0: out += characters(false); break;
            case 1: out += "<!-- c -->"; break;
            // Inside the section &amp; is plain characters, so a parser that decoded it would
            // differ from libxml2. The dot after it makes sure that two sections never touch.
            case 2: out += "<![CDATA[<i>&amp;]]>."; break;
            default: {
                static const char* const names[] = {"a", "p:b", "c-d", "e.f"};
                const std::string name = std::string(names[next(4)]) + std::to_string(depth);
                out += "<" + name;
                const uint32_t attributes = next(4);
                // The names run k3, p:k2, k1. They differ, as well-formed text requires, and they
                // fall in number, so a tree that sorted its attributes would not match the source
                // order.
                for (uint32_t j = 0; j < attributes; ++j)
                    out += " " + std::string(j % 2 ? "p:" : "") + "k" + std::to_string(3 - j) + "=\"" + characters(true) + "\"";
                if (next(4) == 0) {
                    out += "/>";
                    // This leaves the switch, so an element closed in its start tag gets neither
                    // content nor an end tag.
                    break;
                }
                out += ">";
                element(out, depth + 1);
                out += "</" + name + ">";
            }
            }
        }
    }

    uint32_t m_state;
};

std::string judgedName(const xmlChar* prefix, const xmlChar* name)
{
    std::string out = prefix ? reinterpret_cast<const char*>(prefix) + std::string(":") : "";
    return out + reinterpret_cast<const char*>(name);
}

// One line per node: elements with their attributes in order and their
// namespace, texts and CDATA sections as texts; comments are not nodes.
void judgedTree(xmlNodePtr node, int32_t depth, std::vector<std::string>& out)
{
    // The loop takes the siblings and the recursion the children. A comment adds no line, but the
    // texts on its two sides stay separate lines.
    for (; node; node = node->next) {
        const std::string indent(size_t(depth), ' ');
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            out.push_back(indent + "T:" + reinterpret_cast<const char*>(node->content));
        } else if (node->type == XML_ELEMENT_NODE) {
            std::string line = indent + "E:" + judgedName(node->ns ? node->ns->prefix : nullptr, node->name);
            line += " ns=" + std::string(node->ns ? reinterpret_cast<const char*>(node->ns->href) : "");
            // libxml2 keeps namespace declarations in nsDef, apart from the properties. They are
            // spelled here as the source has them, xmlns for the default one and xmlns:p for a
            // prefixed one, to match the names in the player's attributes.
            for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
                line += " " + judgedName(ns->prefix ? reinterpret_cast<const xmlChar*>("xmlns") : nullptr,
                                         ns->prefix ? ns->prefix : reinterpret_cast<const xmlChar*>("xmlns"));
                line += "=" + std::string(reinterpret_cast<const char*>(ns->href));
            }
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                // The call returns a new string that has to be released with xmlFree. The
                // generator gives each value at least one piece, so there is a text child to read.
                xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
                line += " " + judgedName(attribute->ns ? attribute->ns->prefix : nullptr, attribute->name) + "="
                    + reinterpret_cast<const char*>(value);
                xmlFree(value);
            }
            out.push_back(line);
            judgedTree(node->children, depth + 1, out);
        }
    }
}

// The lines must have the same form as those of judgedTree, down to one blank of indent for each
// level, because the two lists are compared as text.
void ownTree(XMLNodeRecord* node, int32_t depth, std::vector<std::string>& out)
{
    for (uint32_t i = 0; i < node->childCount(); ++i) {
        XMLNodeRecord* child = node->childAt(i);
        const std::string indent(size_t(depth), ' ');
        if (child->nodeType() == XMLNodeRecord::kTextNode) {
            out.push_back(indent + "T:" + utf8(child->value()));
            continue;
        }
        std::string line = indent + "E:" + utf8(child->name()) + " ns=" + utf8(child->namespaceURI());
        if (ScriptObject* attributes = child->attributes(false)) {
            // Declarations first, as libxml2 keeps them apart from attributes.
            for (const bool declarations : {true, false}) {
                // Each of the two passes needs a fresh walk over the attributes: the first takes
                // the declarations, the second the rest.
                ScriptVariableIterator walk;
                walk.init(attributes, true);
                for (ScriptVariable* record = walk.next(); record; record = walk.next()) {
                    const std::string name = utf8(record->name());
                    // A search that may match only at position 0 tests for the beginning of the
                    // name, so xmlns and xmlns:p both count as declarations. The generated
                    // attributes begin with k or p: and cannot be mistaken for one.
                    if ((name.rfind("xmlns", 0) == 0) == declarations)
                        line += " " + name + "=" + utf8(record->value.asText());
                }
            }
        }
        out.push_back(line);
        ownTree(child, depth + 1, out);
    }
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

TEST_F(XMLTreeTest, AgreesWithLibxml2NodeForNode)
{
    movie.version = 8;
    size_t judgedLines = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const std::string source = JudgedText(seed).document();
        // Blank texts are not dropped and CDATA sections are not merged into texts, since neither
        // option is asked for; the comparison relies on both. A null result would mean that the
        // generator made ill-formed text.
        xmlDocPtr judged = xmlReadMemory(source.data(), int(source.size()), "judged.xml", "UTF-8",
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        ASSERT_NE(judged, nullptr) << source;
        std::vector<std::string> expected;
        judgedTree(xmlDocGetRootElement(judged), 0, expected);
        // The expected lines are copies, so the document can go before the player's own tree is
        // built.
        xmlFreeDoc(judged);
        judgedLines += expected.size();
        XMLDocumentRecord* document = parse(source);
        ASSERT_EQ(document->status(), 0) << source;
        std::vector<std::string> own;
        // This starts at the document and lists its children, whereas judgedTree was given the
        // root element itself. Both therefore put the root at depth 0.
        ownTree(document, 0, own);
        EXPECT_EQ(joined(own), joined(expected)) << source;
    }
    // The documents are not trivial.
    EXPECT_GT(judgedLines, 1000u);
}

TEST_F(XMLTreeTest, IllFormedTextGivesTheScannerOrTreeStatus)
{
    struct Case {
        const char* source;
        int32_t status;
    };
    // Unfinished constructs have their own codes: -3 for the XML declaration, -4 for the DOCTYPE
    // and -8 for a value whose closing quote is missing.
    const Case cases[] = {
        {"<a><b></a>", -9}, {"<a>", -9}, {"</a>", -10}, {"<?xml version=\"1.0\"", -3},
        {"<!DOCTYPE a", -4}, {"<a b=\"c></a>", -8},
    };
    for (const Case& c : cases) {
        xmlDocPtr judged = xmlReadMemory(c.source, int(std::strlen(c.source)), "judged.xml", "UTF-8",
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        // libxml2 has to refuse the text as well, which shows that the case is truly ill-formed.
        // The result is normally null, which xmlFreeDoc accepts.
        EXPECT_EQ(judged, nullptr) << c.source;
        xmlFreeDoc(judged);
        EXPECT_EQ(parse(c.source)->status(), c.status) << c.source;
    }
}

// A collection while a parsed tree is alive keeps each node's attributes
// and script objects: the tree is written back whole afterwards.
TEST_F(XMLTreeTest, ACollectionKeepsTheAttributesOfALiveTree)
{
    XMLDocumentRecord* document = parse("<a k=\"v\"><b id=\"x\" l=\"w\">t</b></a>");
    XMLNodeRecord* root = document->firstChild();
    // The root gets a script object before the collections, so there is one whose survival can be
    // checked. The inner element has attributes only.
    ASSERT_NE(root->scriptObject(true), nullptr);
    gc->collect(true, true);
    gc->collect(true, true);
    EXPECT_EQ(written(document), "<a k=\"v\"><b id=\"x\" l=\"w\">t</b></a>");
    // The link must hold both ways: the node still has its object, and the object still leads back
    // to the same node.
    EXPECT_EQ(XMLNodeRecord::of(root->scriptObject(false)), root);
}

// A node's object made on demand is an XMLNode once the domain's global
// holds the class.
TEST_F(XMLTreeTest, ANodesObjectMadeOnDemandIsAnInstanceOfXmlNode)
{
    // The global object is looked up through the current context, so one has to be set here. It is
    // cleared again at the end of the test.
    player->security().currentContext = player->defaultSecurityContext();
    XMLDocumentRecord* document = parse("<a><b/></a>");
    ScriptObject* before = document->firstChild()->scriptObject(true);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getVariableByName("__proto__"), nullptr) << "the global holds no XMLNode yet";

    ScriptObject* global = LegacyGlobalObject::current(*player);
    const ScriptAtom constructor = ScriptAtom::newObject(*player);
    const ScriptAtom prototype = ScriptAtom::newObject(*player);
    constructor.asObject()->setVariable(player->internAtom("prototype"), prototype, 0);
    global->setVariable(player->internAtom("XMLNode"), constructor, 0);
    // This asks the inner element, because the outer one already has an object, made without a
    // link. The new object takes its __proto__ from the prototype variable of whatever the global
    // holds as XMLNode at that moment.
    ScriptObject* node = document->firstChild()->firstChild()->scriptObject(true);
    ASSERT_NE(node, nullptr);
    ScriptVariable* link = node->getVariableByName("__proto__");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->value.asObject(), prototype.asObject());
    EXPECT_EQ(node->kind(), XMLNodeRecord::kNodeKind);
    player->security().currentContext = nullptr;
}

} // namespace
} // namespace coreplayer
