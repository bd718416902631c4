// The XML natives of class 253 and the accessors of node and document
// objects: the tree methods with their refusals, clones, serialisation,
// namespace lookups, the document properties and their defaults, parse
// status, node creation, and receivers that are not nodes.

#include "../PlayerFixture.h"

#include <string>
#include <vector>

#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/xml/XMLDocumentRecord.h"
#include "player/core/legacy/xml/XMLNatives.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Drives the natives as a script would: methods through function objects, properties through the
// getters and setters found on two prototypes made by hand. Every object a helper creates or
// receives is kept until TearDown, so tests can hold plain atoms. Most expectations compare the
// serialised tree, which shows structure, order and escaping at once.
class XMLNativesTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The class chain of documents: XML's prototype inherits XMLNode's.
        m_nodePrototype = kept(ScriptAtom::newObject(*player));
        m_documentPrototype = kept(ScriptAtom::newObject(*player));
        m_documentPrototype.asObject()->setPrototype(m_nodePrototype, 0);
        // The members are installed through an object that inherits the node prototype. get() and
        // set() look them up on the prototypes, so this must happen before either is used.
        XMLNatives::installNodeMembers(withPrototype(m_nodePrototype).asObject());
    }

    void TearDown() override
    {
        // Must run before the fixture's teardown, while the objects the slots refer to still
        // exist.
        for (ScriptAtom& slot : m_kept)
            slot.clear();
        m_kept.clear();
        PlayerFixture::TearDown();
    }

    // Assigns the value to a counted slot and returns it unchanged, so that calls can be wrapped
    // in it without a separate variable.
    ScriptAtom kept(ScriptAtom value)
    {
        m_kept.emplace_back(ScriptAtom::undefined());
        m_kept.back().assign(value);
        return value;
    }

    // A fresh plain object that inherits the given prototype; this is the state in which a
    // constructor finds its receiver.
    ScriptAtom withPrototype(ScriptAtom prototype)
    {
        const ScriptAtom object = kept(ScriptAtom::newObject(*player));
        object.asObject()->setPrototype(prototype, 0);
        return object;
    }

    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }

    // Makes a new function for the method number of class 253 on every call. Function and result
    // are both kept, so a returned node stays valid even when no tree holds it.
    ScriptAtom call(uint32_t method, ScriptAtom receiver, std::vector<ScriptAtom> arguments, bool construct = false)
    {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, 253, method, false, function);
        kept(function);
        return kept(function.asObject()->call(receiver, arguments.data(), int32_t(arguments.size()), construct));
    }

    ScriptAtom document(const std::string& source)
    {
        const ScriptAtom object = withPrototype(m_documentPrototype);
        // The construct flag is needed: it is what lets the native turn the plain receiver into a
        // document.
        call(XMLNatives::kDocumentConstructor, object, {text(source)}, true);
        return object;
    }

    ScriptAtom node(int type, const std::string& value)
    {
        const ScriptAtom object = withPrototype(m_nodePrototype);
        // Type 1 makes an element and takes the second argument as its name; for type 3 the same
        // argument is the text of the node.
        call(XMLNatives::kNodeConstructor, object, {number(type), text(value)}, true);
        return object;
    }

    // The accessors of the class chain, whatever the object's own chain:
    // node objects the tree makes get their class prototype from the
    // global classes.
    PropertyEntry* accessor(ScriptAtom, const char* name)
    {
        const ScriptAtom atom = player->internAtom(name);
        // Starts at the document prototype and climbs to the node prototype, so document accessors
        // are found as well, even for a plain node. Whether they apply to that object is left to
        // the accessor itself.
        for (ScriptObject* o = m_documentPrototype.asObject(); o; o = o->getPrototype())
            if (PropertyEntry* entry = o->findPropertyEntry(atom))
                return entry;
        return nullptr;
    }

    ScriptAtom get(ScriptAtom object, const char* name)
    {
        PropertyEntry* entry = accessor(object, name);
        // A recognisable text instead of undefined, as undefined is a legitimate answer of several
        // properties.
        if (!entry)
            return text("(no accessor)");
        // The getter belongs to the prototype but runs with the object as its receiver, and that
        // is where the value comes from.
        return kept(entry->getter.asObject()->call(object, nullptr, 0, false));
    }

    void set(ScriptAtom object, const char* name, ScriptAtom value)
    {
        if (PropertyEntry* entry = accessor(object, name))
            entry->setter.asObject()->call(object, &value, 1, false);
    }

    // Walks by letters: f for firstChild, n for nextSibling, anything else for lastChild. "fn" is
    // the second child. Every step uses the real accessors, so a broken link in the tree shows up
    // here too.
    ScriptAtom child(ScriptAtom parent, const char* path)
    {
        ScriptAtom at = parent;
        for (const char* step = path; *step; ++step)
            at = get(at, *step == 'f' ? "firstChild" : *step == 'n' ? "nextSibling" : "lastChild");
        return at;
    }

    // Prints a value for comparison, looking through a box first. Null and booleans are handled
    // before the number case at the end, so that they print as words. The value null and the text
    // "null" look alike in the output.
    std::string shown(ScriptAtom value)
    {
        const ScriptAtom seen = value.seen();
        if (seen.isUndefined())
            return "undefined";
        if (seen.valueKind() == ScriptAtom::kNullKind)
            return "null";
        if (seen.valueKind() == ScriptAtom::kBooleanKind)
            return seen == ScriptAtom::fromBool(true) ? "true" : "false";
        if (seen.isText()) {
            char* copy = seen.toUtf8Copy();
            std::string out = copy ? copy : "";
            TVgc::systemFree(copy);
            return out;
        }
        // Objects are not looked into; tests that care which object came back compare asObject().
        if (seen.asObject())
            return "[object]";
        char digits[kNumberText15Size];
        return formatNumber15(seen.toNumber(*player), digits);
    }

    std::string written(ScriptAtom object) { return shown(call(XMLNatives::kToString, object, {})); }

    ScriptAtom m_nodePrototype = ScriptAtom::undefined();
    ScriptAtom m_documentPrototype = ScriptAtom::undefined();

private:
    std::vector<ScriptAtom> m_kept;
};

TEST_F(XMLNativesTest, ANewDocumentHasTheDefaults)
{
    const ScriptAtom xml = document("");
    EXPECT_EQ(xml.asObject()->kind(), XMLNodeRecord::kDocumentKind);
    // Three kinds of absence are kept apart here: properties not yet set are undefined, missing
    // nodes and names are null, and status and ignoreWhite start with real values. The document
    // itself reports type 1, like an element.
    const std::pair<const char*, const char*> cases[] = {
        {"status", "0"},          {"ignoreWhite", "false"}, {"loaded", "undefined"},
        {"xmlDecl", "undefined"}, {"docTypeDecl", "undefined"},
        {"contentType", "application/x-www-form-urlencoded"},
        {"firstChild", "null"},   {"nodeName", "null"},     {"nodeType", "1"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(shown(get(xml, name)), expected) << name;
    EXPECT_EQ(shown(call(XMLNatives::kHasChildNodes, xml, {})), "false");
}

TEST_F(XMLNativesTest, DocumentPropertiesTakeAndConvertTheirValues)
{
    struct Case {
        const char* name;
        ScriptAtom value;
        const char* read;
    };
    const ScriptAtom xml = document("");
    // All rows share one document, so their order counts: ignoreWhite is first set to true, and
    // the undefined of the next row has to leave it so. A status loses its fraction, 3.7 becoming
    // 3, and loaded turns numbers into booleans.
    const Case cases[] = {
        {"status", number(3.7), "3"},
        {"status", number(-9), "-9"},
        {"loaded", number(1), "true"},
        {"loaded", number(0), "false"},
        {"ignoreWhite", ScriptAtom::fromBool(true), "true"},
        {"ignoreWhite", ScriptAtom::undefined(), "true"}, // undefined changes nothing
        {"contentType", text("text/xml"), "text/xml"},
        {"xmlDecl", text("<?xml a=\"1\"?>"), "<?xml a=\"1\"?>"},
        {"docTypeDecl", ScriptAtom::null(), "null"},
    };
    for (const Case& c : cases) {
        set(xml, c.name, c.value);
        EXPECT_EQ(shown(get(xml, c.name)), c.read) << c.name;
    }
    // The document's own properties are not a plain node's.
    const ScriptAtom plain = node(1, "a");
    // The accessor exists on the shared chain but answers undefined for a receiver that is no
    // document.
    EXPECT_EQ(shown(get(plain, "status")), "undefined");
}

TEST_F(XMLNativesTest, IgnoreWhiteComesFromThePrototypeUntilSet)
{
    // Has to be in place before the document is made, because the constructor already parses its
    // text.
    m_documentPrototype.asObject()->setVariable(player->internAtom("ignoreWhite"), ScriptAtom::fromBool(true), 0);
    const ScriptAtom xml = document("<a> <b/> </a>");
    EXPECT_EQ(shown(get(xml, "ignoreWhite")), "true");
    // With the flag inherited as true, the two texts made only of spaces are dropped and b is the
    // only child.
    EXPECT_EQ(written(xml), "<a><b /></a>");
    set(xml, "ignoreWhite", ScriptAtom::fromBool(false));
    // The flag acts while parsing and not while writing, so the same source has to be parsed again
    // for the spaces to appear. The second parse replaces the first tree.
    call(XMLNatives::kParseXML, xml, {text("<a> <b/> </a>")});
    EXPECT_EQ(written(xml), "<a> <b /> </a>");
}

TEST_F(XMLNativesTest, ParseXMLReportsItsStatusAndKeepsThePartialTree)
{
    struct Case {
        const char* source;
        const char* status;
        const char* written;
    };
    // An element still open at the end gives -9, and so does an end tag that closes an outer
    // element, as in <a><b></a>. An end tag that matches no open element gives -10; names must
    // match in full, so </ab> does not close <abc>. A comment without its end gives -5. In each
    // case the elements read so far remain and are written as properly closed.
    const Case cases[] = {
        {"<a><b>t</b></a>", "0", "<a><b>t</b></a>"},
        {"<a><b>t</b>", "-9", "<a><b>t</b></a>"},
        {"<a><b></a>", "-9", "<a><b /></a>"},
        {"<a><b></c>", "-10", "<a><b /></a>"},
        {"<abc></ab>", "-10", "<abc />"},
        {"<a><!-- open", "-5", "<a />"},
    };
    const ScriptAtom xml = document("");
    for (const Case& c : cases) {
        // One document takes all the sources in turn, which also shows that neither the status nor
        // the tree of a failed parse leaks into the next.
        call(XMLNatives::kParseXML, xml, {text(c.source)});
        EXPECT_EQ(shown(get(xml, "status")), c.status) << c.source;
        EXPECT_EQ(written(xml), c.written) << c.source;
    }
    // Without a text nothing is parsed.
    call(XMLNatives::kParseXML, xml, {});
    // This is still the tree of the last row, so reordering the table changes what is expected
    // here.
    EXPECT_EQ(written(xml), "<a />");
}

TEST_F(XMLNativesTest, AppendChildRefusesCyclesAndDoesNotMoveAChild)
{
    const ScriptAtom xml = document("<r><a><b/></a><c/></r>");
    // Handles are taken before anything moves; they keep naming the same nodes wherever these end
    // up.
    const ScriptAtom r = child(xml, "f");
    const ScriptAtom a = child(r, "f");
    const ScriptAtom b = child(a, "f");
    // Accepting this would make a its own ancestor, and any walk of the tree would never end.
    call(XMLNatives::kAppendChild, b, {a});         // into its own descendant
    call(XMLNatives::kAppendChild, a, {a});         // into itself
    call(XMLNatives::kAppendChild, r, {a});         // already r's child
    call(XMLNatives::kAppendChild, r, {ScriptAtom::undefined()});
    call(XMLNatives::kAppendChild, r, {text("<x/>")}); // not a node
    // All five calls above were refused. In particular a was not moved behind c, although it is
    // already a child of r.
    EXPECT_EQ(written(xml), "<r><a><b /></a><c /></r>");
    // Appending a node that has another parent takes it out there first: a is left empty and b
    // comes after c.
    call(XMLNatives::kAppendChild, r, {b}); // from another parent
    EXPECT_EQ(written(xml), "<r><a /><c /><b /></r>");
    // Compares objects and not texts, so reading a node through different paths must give the same
    // script object.
    EXPECT_EQ(get(b, "parentNode").asObject(), r.asObject());
    // "fn" leads from a to c, whose next sibling has to be the newly appended b.
    EXPECT_EQ(get(child(r, "fn"), "nextSibling").asObject(), b.asObject());
}

TEST_F(XMLNativesTest, InsertBeforeByItsSecondArgument)
{
    struct Case {
        const char* what;
        int before; // 0 null, 1 undefined, 2 a text, 3 the first child, 4 a node elsewhere, 5 missing
        const char* written;
    };
    // Null and a missing second argument leave the tree alone, while undefined or a text that is
    // no node makes the call append. A real node must be a child of the receiver; one from
    // elsewhere is refused instead of being appended.
    const Case cases[] = {
        {"null", 0, "<r><a /><b /></r>"},
        {"undefined appends", 1, "<r><a /><b /><n /></r>"},
        {"not a node appends", 2, "<r><a /><b /><n /></r>"},
        {"a child", 3, "<r><n /><a /><b /></r>"},
        {"not a child", 4, "<r><a /><b /></r>"},
        {"one argument", 5, "<r><a /><b /></r>"},
    };
    for (const Case& c : cases) {
        // A fresh document for each row, since a successful insertion would change the next row's
        // starting point.
        const ScriptAtom xml = document("<r><a/><b/></r>");
        const ScriptAtom r = child(xml, "f");
        const ScriptAtom n = node(1, "n");
        std::vector<ScriptAtom> arguments = {n};
        switch (c.before) {
        case 0: arguments.push_back(ScriptAtom::null()); break;
        case 1: arguments.push_back(ScriptAtom::undefined()); break;
        case 2: arguments.push_back(text("a")); break;
        // Inserting before the first child exercises the change of the parent's firstChild as
        // well.
        case 3: arguments.push_back(child(r, "f")); break;
        case 4: arguments.push_back(node(1, "z")); break;
        default: break;
        }
        call(XMLNatives::kInsertBefore, r, arguments);
        EXPECT_EQ(written(xml), c.written) << c.what;
    }
}

TEST_F(XMLNativesTest, RemoveNodeAndCloneNode)
{
    const ScriptAtom xml = document("<a k=\"v\" l=\"w\"><b>t</b><c/></a>");
    const ScriptAtom a = child(xml, "f");
    // Without an argument the copy takes name and attributes but no children, and it belongs to no
    // parent.
    const ScriptAtom shallow = call(XMLNatives::kCloneNode, a, {});
    EXPECT_EQ(written(shallow), "<a k=\"v\" l=\"w\" />");
    EXPECT_EQ(shown(get(shallow, "parentNode")), "null");
    const ScriptAtom deep = call(XMLNatives::kCloneNode, a, {ScriptAtom::fromBool(true)});
    EXPECT_EQ(written(deep), "<a k=\"v\" l=\"w\"><b>t</b><c /></a>");
    // The clone is an ordinary node object of its own and is not tied to the document it came
    // from.
    EXPECT_EQ(deep.asObject()->kind(), XMLNodeRecord::kNodeKind);
    call(XMLNatives::kRemoveNode, child(a, "f"), {});
    EXPECT_EQ(written(xml), "<a k=\"v\" l=\"w\"><c /></a>");
    // The source has just lost b and the deep copy still has it, so the two share no children.
    EXPECT_EQ(written(deep), "<a k=\"v\" l=\"w\"><b>t</b><c /></a>");
    call(XMLNatives::kRemoveNode, deep, {}); // no parent: nothing
    EXPECT_EQ(written(deep), "<a k=\"v\" l=\"w\"><b>t</b><c /></a>");
}

TEST_F(XMLNativesTest, NamesValuesAndPrefixes)
{
    struct Case {
        const char* name;
        const char* prefix;
        const char* localName;
    };
    // Only a colon with something behind it separates a prefix: "p:q" splits into p and q, while
    // "end:" stays whole as the local name.
    const Case cases[] = {{"p:q", "p", "q"}, {"plain", "", "plain"}, {"end:", "", "end:"}};
    for (const Case& c : cases) {
        const ScriptAtom element = node(1, c.name);
        EXPECT_EQ(shown(get(element, "nodeName")), c.name);
        EXPECT_EQ(shown(get(element, "prefix")), c.prefix) << c.name;
        EXPECT_EQ(shown(get(element, "localName")), c.localName) << c.name;
    }
    // The references &#65; and &#x42; become A and B while parsing. The unknown &zz; is kept as it
    // stands, and its ampersand is escaped when the text is written.
    const ScriptAtom xml = document("<a k=\"v\"><b/>x &#65;&#x42;&zz;</a>");
    const ScriptAtom a = child(xml, "f");
    EXPECT_EQ(shown(get(child(a, "l"), "nodeValue")), "x AB&zz;");
    EXPECT_EQ(shown(get(child(a, "l"), "nodeName")), "null");
    EXPECT_EQ(shown(get(a, "nodeValue")), "null");
    set(a, "nodeValue", text("v"));
    // Setting a value on an element takes its name away. Its type remains 1, and its attributes
    // and children remain too.
    EXPECT_EQ(shown(get(a, "nodeName")), "null");
    // Without a name the writer leaves out the tags but still writes the attributes and the
    // children, hence the leading space.
    EXPECT_EQ(written(xml), " k=\"v\"<b />x AB&amp;zz;");
    set(a, "nodeName", text("n"));
    set(a, "nodeName", ScriptAtom::undefined());
    set(a, "nodeType", number(3)); // read-only
    EXPECT_EQ(shown(get(a, "nodeType")), "1");
    // The new name brings the tags back. The undefined name and the type 3 that followed had no
    // effect.
    EXPECT_EQ(written(xml), "<n k=\"v\"><b />x AB&amp;zz;</n>");
}

TEST_F(XMLNativesTest, AttributesAreCopiedInOrderAndEscaped)
{
    const ScriptAtom element = node(1, "e");
    const ScriptAtom from = kept(ScriptAtom::newObject(*player));
    // Stored in the order a, b, and so written as b, a. The two values contain the characters that
    // need escaping inside a quoted attribute.
    from.asObject()->setVariable(player->internAtom("a"), text("1<2"), 0);
    from.asObject()->setVariable(player->internAtom("b"), text("\"q\""), 0);
    set(element, "attributes", from);
    set(element, "attributes", text("not an object"));
    // Attributes are written newest first: parsed ones are stored from the
    // last to the first and so come back in their source order.
    EXPECT_EQ(written(element), "<e b=\"&quot;q&quot;\" a=\"1&lt;2\" />");
    // A copy: changing the source later changes nothing.
    from.asObject()->setVariable(player->internAtom("a"), text("3"), 0);
    // The earlier assignment of a text was ignored as well; it did not clear the attributes.
    EXPECT_EQ(written(element), "<e b=\"&quot;q&quot;\" a=\"1&lt;2\" />");
    get(element, "attributes").asObject()->setVariable(player->internAtom("c"), text("&"), 0);
    // What the getter returns is the node's own attribute object and not a copy, so a variable
    // added to it is written, and first, being the newest.
    EXPECT_EQ(written(element), "<e c=\"&amp;\" b=\"&quot;q&quot;\" a=\"1&lt;2\" />");
}

TEST_F(XMLNativesTest, NamespaceLookups)
{
    // Two declarations at different depths: the default namespace on r and the prefix p on c.
    // Neither e declares anything itself, so every answer has to be found by climbing.
    const ScriptAtom xml = document("<r xmlns=\"urn:root\"><c xmlns:p=\"urn:p\"><p:e/><e/></c></r>");
    const ScriptAtom prefixed = child(xml, "fff");
    // "ffl" goes from the document to r, to c, and to the last child of c, the e without a prefix.
    const ScriptAtom plain = child(xml, "ffl");
    EXPECT_EQ(shown(get(prefixed, "namespaceURI")), "urn:p");
    EXPECT_EQ(shown(get(plain, "namespaceURI")), "urn:root");
    struct Case {
        uint32_t method;
        std::vector<ScriptAtom> arguments;
        const char* found;
    };
    // All lookups start at p:e. The default namespace is found under the empty prefix, and looking
    // up urn:root gives that empty prefix back, which differs from the null of a failed search. A
    // missing or undefined argument also gives null.
    const Case cases[] = {
        {XMLNatives::kGetNamespaceForPrefix, {text("p")}, "urn:p"},
        {XMLNatives::kGetNamespaceForPrefix, {text("")}, "urn:root"},
        {XMLNatives::kGetNamespaceForPrefix, {text("q")}, "null"},
        {XMLNatives::kGetNamespaceForPrefix, {ScriptAtom::undefined()}, "null"},
        {XMLNatives::kGetNamespaceForPrefix, {}, "null"},
        {XMLNatives::kGetPrefixForNamespace, {text("urn:p")}, "p"},
        {XMLNatives::kGetPrefixForNamespace, {text("urn:root")}, ""},
        {XMLNatives::kGetPrefixForNamespace, {text("urn:none")}, "null"},
        {XMLNatives::kGetPrefixForNamespace, {}, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(call(c.method, prefixed, c.arguments)), c.found) << c.method;
}

TEST_F(XMLNativesTest, DocumentsMakeNodesWithoutParents)
{
    const ScriptAtom xml = document("<?xml version=\"1.0\"?><r/>");
    const ScriptAtom element = call(XMLNatives::kCreateElement, xml, {text("e")});
    const ScriptAtom words = call(XMLNatives::kCreateTextNode, xml, {text("a<b")});
    EXPECT_EQ(shown(get(element, "nodeType")), "1");
    EXPECT_EQ(shown(get(words, "nodeType")), "3");
    EXPECT_EQ(shown(get(element, "parentNode")), "null");
    // The nodes are joined before they reach the document, so the second append brings a whole
    // subtree with it.
    call(XMLNatives::kAppendChild, element, {words});
    call(XMLNatives::kAppendChild, child(xml, "f"), {element});
    // The declaration is written ahead of the tree but is not a child: the first child of the
    // document is r. The "<" in the text node is escaped on output.
    EXPECT_EQ(written(xml), "<?xml version=\"1.0\"?><r><e>a&lt;b</e></r>");
    EXPECT_EQ(get(child(xml, "f"), "childNodes").asObject()->getLength(), 1);
    // Only documents make nodes, and only with a text.
    EXPECT_EQ(shown(call(XMLNatives::kCreateElement, element, {text("e")})), "undefined");
    // An undefined name makes no node; the native does not fall back to a text such as
    // "undefined".
    EXPECT_EQ(shown(call(XMLNatives::kCreateElement, xml, {ScriptAtom::undefined()})), "undefined");
}

TEST_F(XMLNativesTest, ReceiversThatAreNotNodesGetNothing)
{
    const ScriptAtom plain = kept(ScriptAtom::newObject(*player));
    // Relies on the method numbers from kCloneNode to kParseXML being consecutive; a method
    // numbered outside that range needs a check of its own.
    for (uint32_t method = XMLNatives::kCloneNode; method <= XMLNatives::kParseXML; ++method) {
        // This constructor is meant to receive a plain object, as document() shows, so the rule
        // does not cover it.
        if (method == XMLNatives::kDocumentConstructor)
            continue;
        EXPECT_EQ(shown(call(method, plain, {text("a")})), "undefined") << method;
    }
    // After all those calls the object has not been turned into a node either.
    EXPECT_EQ(plain.asObject()->kind(), ScriptObject::kObjectKind);
    // Constructors need a construct call and two defined arguments.
    const ScriptAtom loose = withPrototype(m_nodePrototype);
    call(XMLNatives::kNodeConstructor, loose, {number(1), text("a")}, false);
    // An undefined second argument stops the constructor even though the construct flag is set, so
    // the object stays plain and can be used again below.
    call(XMLNatives::kNodeConstructor, loose, {number(1), ScriptAtom::undefined()}, true);
    EXPECT_EQ(loose.asObject()->kind(), ScriptObject::kObjectKind);
    // Both arguments are converted: the text "3" becomes the type 3, and the number 5 becomes the
    // text of the node, as a type other than 1 takes it as its value.
    call(XMLNatives::kNodeConstructor, loose, {text("3"), number(5)}, true);
    EXPECT_EQ(shown(get(loose, "nodeType")), "3");
    EXPECT_EQ(shown(get(loose, "nodeValue")), "5");
}

TEST_F(XMLNativesTest, TheLoadVarsConstructorMarksOnlyPlainObjects)
{
    const ScriptAtom plain = kept(ScriptAtom::newObject(*player));
    call(XMLNatives::kLoadVarsConstructor, plain, {}, true);
    EXPECT_EQ(plain.asObject()->kind(), XMLNatives::kLoadVarsKind);
    const ScriptAtom xml = document("<a/>");
    call(XMLNatives::kLoadVarsConstructor, xml, {}, true);
    // An object that already has a special kind keeps it; otherwise the document would no longer
    // be recognised as one by the node natives.
    EXPECT_EQ(xml.asObject()->kind(), XMLNodeRecord::kDocumentKind);
    const ScriptAtom called = kept(ScriptAtom::newObject(*player));
    call(XMLNatives::kLoadVarsConstructor, called, {}, false);
    // Called as a function, without the construct flag, the native leaves the kind alone.
    EXPECT_EQ(called.asObject()->kind(), ScriptObject::kObjectKind);
}

} // namespace
} // namespace coreplayer
