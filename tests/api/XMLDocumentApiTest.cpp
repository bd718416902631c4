// The older DOM-style XML tree of zephyl.xml as script meets it: what a
// document parses text into or refuses, what its tree writes back, the
// tree operations and their refusals, and the pull parser's natives.

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/xml/XMLDocumentDepth.h"
#include "player/core/vm/PlayerToplevel.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class XMLDocumentApiTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        texts.emplace(core);
    }

    void TearDown() override
    {
        texts.reset();
        XMLDocumentDepth::setLimit(0);
        ApiCallFixture::TearDown();
    }

    Atom make(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        return make(toplevel->apiClass(classId), arguments);
    }

    Atom make(razuvez::VmObject* classObject, std::initializer_list<Atom> arguments = {})
    {
        Atom argv[4] = {classObject->toAtom()};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        Atom made = razuvez::nullObjectAtom;
        const RaisedError error = raised([&] { made = classObject->construct(argc, argv); });
        EXPECT_FALSE(error.raised) << error.text;
        return razuvez::isObjectAtom(made) ? hold(razuvez::atomObject(made))->toAtom() : made;
    }

    Atom document() { return make(classes::zephyl_xml_XMLDocument); }
    Atom node(uint32_t type, const char* value) { return make(classes::zephyl_xml_XMLNode, {razuvez::intAtom(int32_t(type)), str(value)}); }
    Atom str(const char* value) { return core->internCString(value)->toAtom(); }

    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    std::string written(Atom value) { return outcome([&] { return call(value, "toString", {}); }); }

    std::optional<MessageTexts> texts;
};

// One table of texts: what the document holds afterwards, written back,
// or the error its parse raised (the document then empty).
TEST_F(XMLDocumentApiTest, TextsParseIntoTreesOrFailWithTheirErrors)
{
    const struct Case {
        const char* source;
        const char* outcome;
        const char* writtenAfter;
    } cases[] = {
        {"<a><b/></a>", "", "<a><b /></a>"},
        {"<a y='2'>t</a>", "", "<a y=\"2\">t</a>"},
        {"<a/></b>", "Error: Error #2070", "<>"},
        {"<a>t</b>", "Error: Error #1096", "<>"},
        {"<a>", "Error: Error #1096", "<>"},
        {"<a b=\"c\"", "Error: Error #1090", "<>"},
        {"<a b=\"c", "Error: Error #1095", "<>"},
        {"<a><![CDATA[x", "Error: Error #1091", "<>"},
        {"<!-- x", "Error: Error #1094", "<>"},
        {"<?xml version=\"1.0\"?><a/>", "", "<?xml version=\"1.0\"?><a />"},
        {"<!DOCTYPE a><a/>", "", "<!DOCTYPE a><a />"},
        {"<a>&amp;&lt;</a>", "", "<a>&amp;&lt;</a>"},
        {"<a>&nbsp;</a>", "", "<a>\u00a0</a>"},
        {"<a><![CDATA[<x>]]></a>", "", "<a>&lt;x&gt;</a>"},
        {"<a><!-- c --><?p i?></a>", "", "<a />"},
        {"<a t=\"&quot;\"/>", "", "<a t=\"&quot;\" />"},
        {"text only", "", "text only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const Atom made = document();
        const std::string answer = outcome([&] { return call(made, "parseXML", {str(c.source)}); });
        if (*c.outcome)
            EXPECT_EQ(answer.rfind(c.outcome, 0), 0u) << answer;
        else
            EXPECT_EQ(answer, "undefined");
        EXPECT_EQ(written(made), c.writtenAfter);
    }
}

TEST_F(XMLDocumentApiTest, ParsedNodesAndTheirFields)
{
    const Atom made = make(classes::zephyl_xml_XMLDocument, {str("<a><b/>t </a>")});
    const Atom a = get(made, "firstChild");
    EXPECT_EQ(text(get(a, "nodeName")), "a");
    EXPECT_EQ(text(get(a, "nodeType")), "1");
    EXPECT_EQ(text(get(get(a, "childNodes"), "length")), "2");
    const Atom b = get(a, "firstChild");
    EXPECT_EQ(text(get(b, "nodeName")), "b");
    EXPECT_EQ(get(b, "parentNode"), a);
    const Atom t = get(b, "nextSibling");
    EXPECT_EQ(text(get(t, "nodeType")), "3");
    EXPECT_EQ(text(get(t, "nodeValue")), "t ");
    EXPECT_EQ(get(t, "previousSibling"), b);
    EXPECT_EQ(get(a, "lastChild"), t);
    EXPECT_EQ(text(get(made, "nodeName")), "null");

    // White space alone between tags goes with ignoreWhite; text keeps its own.
    const Atom white = document();
    set(white, "ignoreWhite", razuvez::trueAtom);
    call(white, "parseXML", {str("<a>\n  <b/>\n  t \n</a>")});
    EXPECT_EQ(written(white), "<a><b />t \n</a>");
    EXPECT_EQ(written(document()), "<>");
}

TEST_F(XMLDocumentApiTest, IdsAreKeptAcrossParsesAndDeclarationsAreWrittenFirst)
{
    const Atom made = make(classes::zephyl_xml_XMLDocument, {str("<?xml version=\"1.0\"?><a id=\"v\"/>")});
    const Atom found = get(get(made, "idMap"), "v");
    EXPECT_EQ(found, get(made, "firstChild"));
    EXPECT_EQ(text(get(made, "xmlDecl")), "<?xml version=\"1.0\"?>");
    call(made, "parseXML", {str("<c id=\"w\"/>")});
    EXPECT_EQ(get(get(made, "idMap"), "v"), found) << "a second parse keeps the first's ids";
    EXPECT_NE(get(get(made, "idMap"), "w"), razuvez::undefinedAtom);
    EXPECT_EQ(text(get(made, "xmlDecl")), "null");
    EXPECT_EQ(written(made), "<c id=\"w\" />");
}

TEST_F(XMLDocumentApiTest, TreeOperationsKeepTheTreeATree)
{
    const Atom root = node(1, "r");
    const Atom a = node(1, "a");
    const Atom b = node(1, "b");
    const Atom cache = get(root, "childNodes");
    call(root, "appendChild", {a});
    call(root, "appendChild", {b});
    EXPECT_EQ(written(root), "<r><a /><b /></r>");
    call(root, "appendChild", {a});
    EXPECT_EQ(written(root), "<r><a /><b /></r>") << "an existing child stays where it is";
    EXPECT_EQ(outcome([&] { return call(root, "insertBefore", {b, a}); }).rfind("Error: Error #2102", 0), 0u);
    const Atom c = node(3, "x<y");
    call(root, "insertBefore", {c, b});
    EXPECT_EQ(written(root), "<r><a />x&lt;y<b /></r>");
    EXPECT_EQ(text(get(cache, "length")), "3") << "the cache follows";
    EXPECT_EQ(get(cache, "1"), c);
    call(c, "removeNode", {});
    EXPECT_EQ(written(root), "<r><a /><b /></r>");
    EXPECT_EQ(text(get(cache, "length")), "2");
    EXPECT_EQ(get(c, "parentNode"), razuvez::nullObjectAtom);

    // Neither way may a node become its own descendant.
    EXPECT_EQ(outcome([&] { return call(a, "appendChild", {root}); }).rfind("Error: Error #2103", 0), 0u);
    EXPECT_EQ(outcome([&] { return call(a, "appendChild", {a}); }).rfind("Error: Error #2103", 0), 0u);
    const Atom inner = node(1, "i");
    call(a, "appendChild", {inner});
    EXPECT_EQ(outcome([&] { return call(a, "insertBefore", {root, inner}); }).rfind("Error: Error #2103", 0), 0u);
    EXPECT_EQ(written(root), "<r><a><i /></a><b /></r>");
    EXPECT_EQ(outcome([&] { return call(root, "appendChild", {razuvez::nullObjectAtom}); }).rfind("TypeError: Error #1009", 0), 0u);
    EXPECT_EQ(outcome([&] { return call(root, "insertBefore", {razuvez::nullObjectAtom, b}); }).rfind("TypeError: Error #1009", 0), 0u);

    // A deep clone copies the attributes and children, not the parent.
    set(get(a, "attributes"), "k", str("v"));
    const Atom clone = call(a, "cloneNode", {razuvez::trueAtom});
    EXPECT_EQ(written(clone), "<a k=\"v\"><i /></a>");
    EXPECT_EQ(get(clone, "parentNode"), razuvez::nullObjectAtom);
    EXPECT_EQ(written(call(a, "cloneNode", {razuvez::falseAtom})), "<a k=\"v\" />");
}

// A tree far deeper than any parse allows is still written and cloned.
TEST_F(XMLDocumentApiTest, AVeryDeepTreeIsWrittenAndClonedWithoutRecursion)
{
    const Atom root = node(1, "d");
    Atom last = root;
    for (int i = 0; i < 5000; ++i) {
        const Atom next = node(1, "d");
        call(last, "appendChild", {next});
        last = next;
    }
    const std::string text = written(root);
    EXPECT_EQ(text.size(), 5000u * 7 + 5);
    EXPECT_EQ(text.substr(0, 6), "<d><d>");
    EXPECT_EQ(written(call(root, "cloneNode", {razuvez::trueAtom})), text);
}

// Links assigned by script can close a loop that the tree operations
// refuse to make: writing, copying and listing the tree then fail with the
// recursion error instead of running without end, and the lookups up the
// parents stop where the chain meets itself. A node linked under two
// parents is no loop and is written under each.
TEST_F(XMLDocumentApiTest, LinksThatScriptClosesIntoALoopEndEveryWalk)
{
    const char* recursion = "Error: Error #2103";
    // A link: node from's field becomes node to; nodes 0 to 3 are the
    // elements r, a, b and c, r the top.
    struct Link {
        int from;
        const char* field;
        int to;
    };
    const struct Case {
        const char* name;
        std::vector<Link> links;
        const char* writtenOrError;
    } cases[] = {
        {"a sibling of itself", {{0, "firstChild", 1}, {1, "nextSibling", 1}}, recursion},
        {"a run back to its first",
         {{0, "firstChild", 1}, {1, "nextSibling", 2}, {2, "nextSibling", 3}, {3, "nextSibling", 1}},
         recursion},
        {"a child that is the top", {{0, "firstChild", 1}, {1, "firstChild", 0}}, recursion},
        {"a grandchild whose next is its parent",
         {{0, "firstChild", 1}, {1, "firstChild", 2}, {2, "nextSibling", 1}},
         recursion},
        {"one node under two parents",
         {{0, "firstChild", 1}, {1, "nextSibling", 2}, {1, "firstChild", 3}, {2, "firstChild", 3}},
         "<r><a><c /></a><b><c /></b></r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom nodes[4] = {node(1, "r"), node(1, "a"), node(1, "b"), node(1, "c")};
        for (const Link& link : c.links)
            set(nodes[link.from], link.field, nodes[link.to]);
        const std::string answer = written(nodes[0]);
        EXPECT_EQ(answer.rfind(c.writtenOrError, 0), 0u) << answer;
        const std::string copied =
            outcome([&] { return call(call(nodes[0], "cloneNode", {razuvez::trueAtom}), "toString", {}); });
        EXPECT_EQ(copied.rfind(c.writtenOrError, 0), 0u) << copied;
    }

    // The children listed, and a document's children written.
    const Atom r = node(1, "r");
    const Atom a = node(1, "a");
    const Atom b = node(1, "b");
    set(r, "firstChild", a);
    set(a, "nextSibling", b);
    set(b, "nextSibling", a);
    EXPECT_EQ(outcome([&] { return get(r, "childNodes"); }).rfind(recursion, 0), 0u);
    const Atom made = document();
    set(made, "firstChild", a);
    EXPECT_EQ(written(made).rfind(recursion, 0), 0u);

    // A parent chain closed on itself: appending below it still works and
    // a prefix looked up through it is not found.
    const Atom p = node(1, "p");
    const Atom q = node(1, "q");
    set(p, "parentNode", q);
    set(q, "parentNode", p);
    const Atom x = node(1, "x");
    EXPECT_EQ(outcome([&] { return call(p, "appendChild", {x}); }), "undefined");
    EXPECT_EQ(written(p), "<p><x /></p>");
    EXPECT_EQ(outcome([&] { return call(x, "getNamespaceForPrefix", {str("n")}); }), "null");
    EXPECT_EQ(outcome([&] { return call(x, "getPrefixForNamespace", {str("urn:n")}); }), "null");
    EXPECT_EQ(outcome([&] { return call(q, "appendChild", {p}); }).rfind(recursion, 0), 0u)
        << "a node on the loop is still its own ancestor";
}

TEST_F(XMLDocumentApiTest, NestingPastTheDepthLimitIsAMalformedElement)
{
    XMLDocumentDepth::setLimit(3);
    const Atom made = document();
    EXPECT_EQ(outcome([&] { return call(made, "parseXML", {str("<a><b><c/></b></a>")}); }), "undefined");
    EXPECT_EQ(outcome([&] { return call(made, "parseXML", {str("<a><b><c><d></d></c></b></a>")}); })
                  .rfind("Error: Error #1090", 0),
              0u);
    EXPECT_EQ(written(made), "<>");
}

// A document written to a ByteArray travels as its text, under AMF3's
// XML-document marker or AMF0's, and is read back as a new document of the
// same text; met twice in one value it is written once and read back as one
// object. A movie clip travels as undefined in both encodings.
TEST_F(XMLDocumentApiTest, DocumentsTravelThroughByteArraysAsTheirText)
{
    const char* source = "<?xml version=\"1.0\"?><a k=\"v &amp; w\">t\u00e9<b /></a>";
    const struct Case {
        int32_t encoding;
        const char* marker;
    } cases[] = {{3, "7"}, {0, "15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        const Atom bytes = make(bytesClass);
        set(bytes, "objectEncoding", razuvez::intAtom(c.encoding));
        const Atom made = make(classes::zephyl_xml_XMLDocument, {core->newStringFromUtf8CString(source)->toAtom()});
        const auto roundTrip = [&](Atom value) {
            call(bytes, "clear", {});
            call(bytes, "writeObject", {value});
            set(bytes, "position", razuvez::intAtom(0));
            return call(bytes, "readObject", {});
        };

        const Atom back = roundTrip(made);
        EXPECT_EQ(text(get(bytes, "0")), c.marker);
        EXPECT_NE(back, made);
        EXPECT_TRUE(PlayerToplevel::from(toplevel)->isApiInstance(razuvez::atomObject(back),
                                                                 classes::zephyl_xml_XMLDocument));
        EXPECT_EQ(written(back), written(made));
        EXPECT_EQ(written(back), source);

        const Atom pair = make(toplevel->builtinClass(razuvez::Toplevel::kObjectClassId));
        set(pair, "first", made);
        set(pair, "second", made);
        set(pair, "clip", make(toplevel->apiClass(classes::zephyl_display_MovieClip)));
        const Atom pairBack = roundTrip(pair);
        EXPECT_EQ(get(pairBack, "first"), get(pairBack, "second"));
        EXPECT_EQ(written(get(pairBack, "first")), source);
        EXPECT_EQ(get(pairBack, "clip"), razuvez::undefinedAtom);
    }
}

// Testing a plain object for a document or a movie clip makes neither class.
TEST_F(XMLDocumentApiTest, WritingAPlainObjectMakesNoDocumentOrClipClass)
{
    for (const int32_t encoding : {3, 0}) {
        SCOPED_TRACE(encoding);
        const Atom bytes = make(toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray));
        set(bytes, "objectEncoding", razuvez::intAtom(encoding));
        const Atom plain = make(toplevel->builtinClass(razuvez::Toplevel::kObjectClassId));
        set(plain, "k", razuvez::intAtom(1));
        call(bytes, "writeObject", {plain});
        EXPECT_EQ(toplevel->apiClasses()->classAt(classes::zephyl_display_MovieClip), nullptr);
        EXPECT_EQ(toplevel->apiClasses()->classAt(classes::zephyl_xml_XMLDocument), nullptr);
    }
}

TEST_F(XMLDocumentApiTest, NamesPrefixesAndNamespaces)
{
    const struct Case {
        const char* name;
        const char* prefix;
        const char* localName;
    } cases[] = {{"p:local", "p", "local"}, {"plain", "", "plain"}, {"a:b:c", "a", "b:c"}, {":x", "", "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom made = node(1, c.name);
        EXPECT_EQ(text(get(made, "prefix")), c.prefix);
        EXPECT_EQ(text(get(made, "localName")), c.localName);
    }
    const Atom text = node(3, "t");
    EXPECT_EQ(this->text(get(text, "prefix")), "null");
    EXPECT_EQ(this->text(get(text, "localName")), "null");

    const Atom made = make(classes::zephyl_xml_XMLDocument,
                           {str("<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:c/><c/></r>")});
    const Atom r = get(made, "firstChild");
    const Atom prefixed = get(r, "firstChild");
    EXPECT_EQ(this->text(get(prefixed, "namespaceURI")), "urn:p");
    EXPECT_EQ(this->text(get(get(prefixed, "nextSibling"), "namespaceURI")), "urn:d");
    EXPECT_EQ(this->text(call(prefixed, "getPrefixForNamespace", {str("urn:p")})), "p");
    EXPECT_EQ(this->text(call(prefixed, "getPrefixForNamespace", {str("urn:d")})), "");
    EXPECT_EQ(this->text(call(prefixed, "getPrefixForNamespace", {str("urn:none")})), "null");
    EXPECT_EQ(this->text(call(prefixed, "getNamespaceForPrefix", {str("q")})), "null");
}

TEST_F(XMLDocumentApiTest, EscapingAndThePullParsersNatives)
{
    const Atom nodeClass = toplevel->apiClass(classes::zephyl_xml_XMLNode)->toAtom();
    const struct {
        Atom value;
        const char* escaped;
    } escapes[] = {
        {str("<"), "&lt;"},
        {str("a\"&'<>b"), "a&quot;&amp;&apos;&lt;&gt;b"},
        {str("plain"), "plain"},
        {str(""), ""},
        {razuvez::nullObjectAtom, ""},
    };
    for (const auto& e : escapes)
        EXPECT_EQ(text(call(nodeClass, "escapeXML", {e.value})), e.escaped);

    const Atom parser = make(classes::zephyl_xml_XMLParser);
    const Atom tag = make(classes::zephyl_xml_XMLTag);
    EXPECT_EQ(text(get(tag, "type")), "0");
    EXPECT_EQ(text(get(tag, "value")), "null");
    EXPECT_EQ(outcome([&] { return call(parser, "getNext", {tag}); }),
              "TypeError: Error #2007: Parameter parser must be non-null.");
    EXPECT_EQ(outcome([&] { return call(parser, "startParse", {razuvez::nullObjectAtom, razuvez::falseAtom}); }),
              "TypeError: Error #2007: Parameter source must be non-null.");
    call(parser, "startParse", {str("<a k=\"1\" k=\"2\"/>"), razuvez::falseAtom});
    EXPECT_EQ(outcome([&] { return call(parser, "getNext", {razuvez::nullObjectAtom}); }),
              "TypeError: Error #2007: Parameter tag must be non-null.");
    EXPECT_EQ(text(call(parser, "getNext", {tag})), "0");
    EXPECT_EQ(text(get(tag, "type")), "1");
    EXPECT_EQ(text(get(tag, "value")), "a");
    EXPECT_EQ(get(tag, "empty"), razuvez::trueAtom);
    EXPECT_EQ(text(get(get(tag, "attrs"), "k")), "2") << "a repeated name keeps its last value";
    EXPECT_EQ(text(call(parser, "getNext", {tag})), "-1");
    EXPECT_EQ(text(get(tag, "value")), "a") << "only a token read is written";
}

} // namespace
} // namespace coreplayer::api
