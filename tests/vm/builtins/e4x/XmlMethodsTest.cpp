/*
 * Exercises the methods of XML values, first as native functions on parsed markup, then through
 * the prototype, the class object and the AS3 namespace as script would reach them. Most tests
 * parse a small source, apply one method and compare the markup on one line, which shows the
 * effect on the whole tree. Settings belong to the class, so a test that needs comments or
 * processing instructions must change them before it parses. A second fixture at the end repeats
 * the methods that insert values under an older content version, where strings are read
 * differently.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlFixture.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/e4x/XmlMethods.h"

namespace razuvez {
namespace {

// The methods of XML values, called as their natives and through the
// script half.
class XmlMethodsTest : public XmlFixture {
protected:
    Atom s(std::string_view value) { return str(value)->toAtom(); }
    Atom num(double value) { return core->atomFromDouble(value); }
    XmlObject* keptXml(Atom value) { return keep(XmlObject::fromAtom(value)); }
    std::string markupOf(XmlListObject* list) { return compact(keep(list)); }
    // Gives a readable mark for an atom that is no namespace, so a wrong answer fails the
    // comparison instead of being read as a namespace.
    std::string uriOf(Atom ns) { return isNamespaceAtom(ns) ? text(atomNamespace(ns)->uri()) : "(not a namespace)"; }
    Atom xmlClass() { return xmlSettings()->toAtom(); }
    // Goes through the script function and then reads the class directly, so it sees what was
    // stored. The setting remains in force after the call.
    int32_t indentAfterSetSettings(Atom o)
    {
        callFunction(xmlClass(), "setSettings", xmlClass(), {o});
        return xmlSettings()->prettyIndent();
    }
    // A plain Object with a single public property, for passing settings to script functions.
    Atom objectWith(const char* name, Atom value)
    {
        VmObject* o = keep(VmObject::create(gc, builtinClass(ClassClosure::kObjectClassId)->instanceTable(),
                                            builtinClass(ClassClosure::kObjectClassId)->prototype()));
        toplevel->setPublicProperty(o->toAtom(), core->internCString(name), value);
        return o->toAtom();
    }
};

TEST_F(XmlMethodsTest, OnlyTheNameZeroIsEnumerable)
{
    XmlObject* x = parse("<a/>");
    struct Case {
        Atom name;
        bool enumerable;
    };
    // An XML value acts like a list of one, so index 0 is its one enumerable name, as a number or
    // as a string.
    const Case cases[] = {{intAtom(0), true}, {s("0"), true}, {intAtom(1), false}, {undefinedAtom, false}};
    for (const Case& c : cases)
        EXPECT_EQ(XmlMethods::propertyIsEnumerable(x, c.name, nullptr), c.enumerable);
    EXPECT_EQ(errorId([&] { XmlMethods::hasOwnProperty(x, undefinedAtom, nullptr); }), "1010");
}

TEST_F(XmlMethodsTest, StringValuesFollowTheContent)
{
    xmlSettings()->setSetting(XmlClass::kIgnoreComments, false);
    struct Case {
        const char* source;
        const char* string;
    };
    // An element child makes the content complex, so the string is the indented markup. A comment
    // between texts does not, and is left out: "x" and "y" join to "xy". A comment on its own
    // gives its markup, and an element without children an empty string, whatever its attributes.
    const Case cases[] = {
        {"<a>x<b/>y</a>", "<a>\n  x\n  <b/>\n  y\n</a>"},
        {"<a>x<!--c-->y</a>", "xy"},
        {"<!--c-->", "<!--c-->"},
        {"<a k=\"v\"/>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(XmlMethods::toString(parse(c.source), nullptr)), c.string) << c.source;
}

TEST_F(XmlMethodsTest, ChildTakesAnIndexOrAName)
{
    XmlObject* x = parse("<a><b/><c/></a>");
    struct Case {
        Atom name;
        const char* markup;
    };
    // The string "1" works as an index like the number 1. An index past the end and an unknown
    // name both give an empty list, not an error.
    const Case cases[] = {{intAtom(1), "<c/>"}, {s("1"), "<c/>"}, {intAtom(5), ""}, {s("b"), "<b/>"}, {s("z"), ""}};
    for (const Case& c : cases)
        EXPECT_EQ(markupOf(XmlMethods::child(x, c.name, nullptr)), c.markup);
    // A text node has no children, so even index 0 finds nothing.
    EXPECT_EQ(markupOf(XmlMethods::child(parse("t"), intAtom(0), nullptr)), "");
}

TEST_F(XmlMethodsTest, ChildListsPickTheirKinds)
{
    // Both settings must be off before the parse, or the comment and the instruction would not be
    // in the tree.
    xmlSettings()->setSetting(XmlClass::kIgnoreComments, false);
    xmlSettings()->setSetting(XmlClass::kIgnoreProcessingInstructions, false);
    XmlObject* x = parse("<a k=\"v\">t<b/><!--c--><?p d?><![CDATA[e]]><b/></a>");
    EXPECT_EQ(markupOf(XmlMethods::elements(x, s("b"), nullptr)), "<b/>\n<b/>");
    EXPECT_EQ(markupOf(XmlMethods::elements(x, s("*"), nullptr)), "<b/>\n<b/>");
    // An attribute name is accepted but can match no element, so the list is empty rather than an
    // error; the same goes for instructions further down.
    EXPECT_EQ(markupOf(XmlMethods::elements(x, s("@k"), nullptr)), "");
    EXPECT_EQ(markupOf(XmlMethods::processingInstructions(x, s("*"), nullptr)), "<?p d?>");
    EXPECT_EQ(markupOf(XmlMethods::processingInstructions(x, s("p"), nullptr)), "<?p d?>");
    EXPECT_EQ(markupOf(XmlMethods::processingInstructions(x, s("@p"), nullptr)), "");
    EXPECT_EQ(markupOf(XmlMethods::comments(x, nullptr)), "<!--c-->");
    // Text includes CDATA, which keeps its own markup when written.
    EXPECT_EQ(markupOf(XmlMethods::text(x, nullptr)), "t\n<![CDATA[e]]>");
    EXPECT_EQ(markupOf(XmlMethods::attributes(x, nullptr)), "v");
    // The text, two elements, comment, instruction and CDATA make 6; the attribute is no child.
    EXPECT_EQ(XmlMethods::children(x, nullptr)->length(), 6u);
    // Unlike child, attribute does not take a number as a name.
    EXPECT_EQ(errorId([&] { XmlMethods::attribute(x, intAtom(1), nullptr); }), "1010");
    EXPECT_EQ(errorId([&] { XmlMethods::elements(x, nullObjectAtom, nullptr); }), "1010");
}

TEST_F(XmlMethodsTest, InsertionsFindTheirPlaceByTheVeryChild)
{
    XmlObject* x = parse("<a><b/><c/></a>");
    // The c inside x itself. It marks the cases whose reference must be a real child of the tree
    // being changed.
    XmlObject* c = XmlMethods::child(x, intAtom(1), nullptr)->xmlAt(0);
    struct Case {
        bool after;
        Atom reference;
        const char* result;
        bool inserted;
    };
    // With null as the reference, "after" puts the new node first and "before" puts it last.
    // Undefined, or an equal element from another tree, finds no place: the tree stays as it is
    // and the answer is undefined.
    const Case cases[] = {
        {true, nullObjectAtom, "<a><n/><b/><c/></a>", true},
        {false, nullObjectAtom, "<a><b/><c/><n/></a>", true},
        {true, c->toAtom(), "<a><b/><c/><n/></a>", true},
        {false, c->toAtom(), "<a><b/><n/><c/></a>", true},
        {true, undefinedAtom, "<a><b/><c/></a>", false},
        {true, parse("<c/>")->toAtom(), "<a><b/><c/></a>", false},
    };
    for (const Case& c2 : cases) {
        // Each case works on its own copy, so an insertion cannot leak into the next case.
        XmlObject* target = keep(x->deepCopyObject());
        XmlObject* reference = XmlObject::fromAtom(c2.reference);
        Atom ref = c2.reference;
        // The copy has its own nodes, so a reference to the c of x would not be found in it. It is
        // swapped for the child at the same place in the copy.
        if (reference && reference->getNode() == c->getNode())
            ref = XmlMethods::child(target, intAtom(1), nullptr)->xmlAt(0)->toAtom();
        const Atom value = parse("<n/>")->toAtom();
        const Atom answer = c2.after ? XmlMethods::insertChildAfter(target, ref, value, nullptr)
                                     : XmlMethods::insertChildBefore(target, ref, value, nullptr);
        EXPECT_EQ(compact(target), c2.result);
        // Success is answered with the target itself, so exactly one of these two comparisons
        // holds in each case.
        EXPECT_EQ(answer == target->toAtom(), c2.inserted);
        EXPECT_EQ(answer == undefinedAtom, !c2.inserted);
    }
    // A text node cannot take children, so even the null reference, which works for any element
    // above, gives undefined.
    EXPECT_EQ(XmlMethods::insertChildAfter(parse("t"), nullObjectAtom, s("x"), nullptr), undefinedAtom);
}

// Content of the default version keeps values as they are (bit 0 set): the
// list put behind appendChild reads text as XML, prependChild inserts text.
TEST_F(XmlMethodsTest, ChildValuesOfModernContentAreTakenAsTheyAre)
{
    XmlObject* x = parse("<a/>");
    // The answer is the element appended to, not the new child.
    EXPECT_EQ(XmlMethods::appendChild(x, s("<b/>"), nullptr), x);
    EXPECT_EQ(XmlMethods::prependChild(x, s("<z/>"), nullptr), x);
    XmlMethods::appendChild(x, parse("<c/>")->toAtom(), nullptr);
    // The element b went in first, the text was put before it with its brackets escaped, and c was
    // added last.
    EXPECT_EQ(compact(x), "<a>&lt;z/&gt;<b/><c/></a>");
    EXPECT_EQ(x->getNode()->childAt(0)->getKind(), XmlNode::kText);
    XmlObject* empty = parse("<e/>");
    // A string without markup ends up as a text child by the same route that turned "<b/>" into an
    // element.
    XmlMethods::appendChild(empty, s("word"), nullptr);
    EXPECT_EQ(compact(empty), "<e>word</e>");
}

TEST_F(XmlMethodsTest, NormalizeMergesTextsAndDropsWhiteSpace)
{
    XmlElementNode* a = element("a");
    textNode("x", a);
    leaf<XmlCDataNode>("y", a);
    // White space that touches other text belongs to it and must survive; it is dropped only when
    // it stands alone, as in b below.
    textNode("  ", a);
    XmlMethods::normalize(xml(a), nullptr);
    ASSERT_EQ(a->numChildren(), 1u);
    // Text, CDATA and white space merge into one node, and the result is plain text even though
    // CDATA took part.
    EXPECT_EQ(text(a->childAt(0)->getValue()), "xy  ");
    EXPECT_EQ(a->childAt(0)->getKind(), XmlNode::kText);

    XmlElementNode* b = element("b");
    textNode("  ", b);
    XmlElementNode* inner = element("c", nullptr, b);
    textNode("1", inner);
    textNode("2", inner);
    // The lone white space in b goes, and the call also reaches into c, where "1" and "2" become
    // "12".
    XmlMethods::normalize(xml(b), nullptr);
    EXPECT_EQ(compact(xml(b)), "<b><c>12</c></b>");
}

TEST_F(XmlMethodsTest, NamespaceAnswersTheNameOrAPrefixInScope)
{
    XmlObject* plain = parse("<a/>");
    // The count tells whether a prefix was passed: 0 asks for the namespace of the name, 1 looks
    // up the prefix given.
    const Atom own = XmlMethods::_namespace(plain, nullObjectAtom, 0, nullptr);
    EXPECT_EQ(uriOf(own), "");
    // A name without a namespace answers one with an empty uri and an empty string as prefix, not
    // an undefined prefix.
    EXPECT_EQ(atomNamespace(own)->prefix(), core->emptyString()->toAtom());
    // An unknown prefix gives undefined, while a text node, which has no name, gives null.
    EXPECT_EQ(XmlMethods::_namespace(plain, s("p"), 1, nullptr), undefinedAtom);
    EXPECT_EQ(XmlMethods::_namespace(parse("t"), nullObjectAtom, 0, nullptr), nullObjectAtom);
    XmlObject* prefixed = parse("<p:a xmlns:p=\"urn:p\"><b/></p:a>");
    EXPECT_EQ(uriOf(XmlMethods::_namespace(prefixed, nullObjectAtom, 0, nullptr)), "urn:p");
    XmlObject* b = XmlMethods::child(prefixed, intAtom(0), nullptr)->xmlAt(0);
    // The prefix is declared on the parent, so the lookup has to climb from b.
    EXPECT_EQ(uriOf(XmlMethods::_namespace(b, s("p"), 1, nullptr)), "urn:p");
}

TEST_F(XmlMethodsTest, NamespaceListsSeeDeclarationsInScopeAndOwn)
{
    // Even without declarations the list is not empty: it holds the public namespace.
    ArrayObject* none = XmlMethods::inScopeNamespaces(parse("<a/>"), nullptr);
    ASSERT_EQ(none->getLength(), 1u);
    EXPECT_EQ(atomNamespace(none->getByIndex(0)), core->publicNamespaceForCurrentApi());
    // The inner element declares p again with the same uri and adds q, so one declaration is
    // redundant and one is new.
    XmlObject* x = parse("<a xmlns:p=\"urn:p\" xmlns=\"urn:d\"><b xmlns:p=\"urn:p\" xmlns:q=\"urn:q\"/></a>");
    XmlObject* b = XmlMethods::child(x, intAtom(0), nullptr)->xmlAt(0);
    // The default namespace, p and q make 3; p counts once although both elements declare it.
    EXPECT_EQ(XmlMethods::inScopeNamespaces(b, nullptr)->getLength(), 3u);
    ArrayObject* declared = XmlMethods::namespaceDeclarations(b, nullptr);
    // The repeated p adds nothing to what the parent already declares, so q alone is listed.
    ASSERT_EQ(declared->getLength(), 1u);
    EXPECT_EQ(uriOf(declared->getByIndex(0)), "urn:q");
    EXPECT_EQ(XmlMethods::namespaceDeclarations(x, nullptr)->getLength(), 2u);
    EXPECT_EQ(XmlMethods::namespaceDeclarations(parse("t"), nullptr)->getLength(), 0u);
}

TEST_F(XmlMethodsTest, RemoveNamespaceSparesTheVeryDeclarationTheNameUses)
{
    XmlObject* x = parse("<p:a xmlns:p=\"urn:p\"/>");
    // Taken from the element itself, so this is the very namespace object its name refers to.
    const Atom declaration = XmlMethods::namespaceDeclarations(x, nullptr)->getByIndex(0);
    // Passing that object leaves the declaration in place. The uri as a string, passed next, does
    // remove it, although the name has the same uri.
    XmlMethods::removeNamespace(x, declaration, nullptr);
    EXPECT_EQ(x->getNode()->numNamespaces(), 1u);
    XmlMethods::removeNamespace(x, s("urn:p"), nullptr);
    EXPECT_EQ(x->getNode()->numNamespaces(), 0u);
    XmlObject* nested = parse("<a xmlns:q=\"urn:q\"><b xmlns:q=\"urn:q\"/></a>");
    // The removal goes down the tree, so the equal declaration on b disappears as well.
    XmlMethods::removeNamespace(nested, s("urn:q"), nullptr);
    EXPECT_EQ(compact(nested), "<a><b/></a>");
}

TEST_F(XmlMethodsTest, ReplaceByNameOrIndex)
{
    struct Case {
        const char* source;
        Atom name;
        const char* value;
        const char* result;
    };
    // A name that matches several children puts the new value at the first match and removes the
    // others, so b, x, b becomes c, x. The name "*" does this for all children, texts included. A
    // name without a match changes nothing, but an index past the end, such as 4 with one child,
    // appends.
    const Case cases[] = {
        {"<a>t<b/></a>", s("*"), "<c/>", "<a><c/></a>"},
        {"<a><b/><x/><b/></a>", s("b"), "<c/>", "<a><c/><x/></a>"},
        {"<a><b/></a>", s("z"), "<c/>", "<a><b/></a>"},
        {"<a><b/><x/></a>", intAtom(1), "<c/>", "<a><b/><c/></a>"},
        {"<a><b/></a>", intAtom(4), "<c/>", "<a><b/><c/></a>"},
    };
    for (const Case& c : cases) {
        XmlObject* x = parse(c.source);
        XmlMethods::replace(x, c.name, parse(c.value)->toAtom(), nullptr);
        EXPECT_EQ(compact(x), c.result) << c.source;
    }
    XmlObject* x = parse("<a><b/></a>");
    // A plain string goes in as a text child in the place of the element.
    XmlMethods::replace(x, s("b"), s("word"), nullptr);
    EXPECT_EQ(compact(x), "<a>word</a>");
}

TEST_F(XmlMethodsTest, NamesChangeWithinXmlNames)
{
    xmlSettings()->setSetting(XmlClass::kIgnoreProcessingInstructions, false);
    XmlObject* pi = parse("<?p d?>");
    // The target of an instruction is its name, so renaming changes the target and keeps the data.
    // It still has no namespace, hence null below.
    XmlMethods::setName(pi, s("q"), nullptr);
    EXPECT_EQ(compact(pi), "<?q d?>");
    EXPECT_EQ(XmlMethods::_namespace(pi, nullObjectAtom, 0, nullptr), nullObjectAtom);
    XmlObject* x = parse("<a/>");
    // A name starting with a digit or containing a space is no XML name; the call raises an error,
    // and x is still usable afterwards.
    EXPECT_EQ(errorId([&] { XmlMethods::setLocalName(x, s("1a"), nullptr); }), "1117");
    EXPECT_EQ(errorId([&] { XmlMethods::setName(x, s("a b"), nullptr); }), "1117");
    XmlMethods::setLocalName(x, s("b"), nullptr);
    EXPECT_EQ(compact(x), "<b/>");
    XmlMethods::setNamespace(x, s("urn:n"), nullptr);
    // The new namespace has no prefix, so it is written as a default declaration on the element.
    EXPECT_EQ(compact(x), "<b xmlns=\"urn:n\"/>");
    XmlObject* t = parse("t");
    // Naming a text node is ignored without an error: its name stays null and its kind stays text.
    XmlMethods::setName(t, s("n"), nullptr);
    EXPECT_EQ(XmlMethods::name(t, nullptr), nullObjectAtom);
    EXPECT_EQ(text(XmlMethods::nodeKind(t, nullptr)), "text");
}

TEST_F(XmlMethodsTest, SettingsAreReadAndWrittenThroughTheClass)
{
    struct Case {
        const char* what;
        Atom o;
        int32_t indent;
    };
    // The order matters, as the class keeps its settings from case to case. The missing argument
    // follows an indent of 4 and null follows -1, so reading 2 shows that both restore the
    // defaults. A fraction is cut to 4, a numeric string is converted, and a negative value is
    // stored as it is.
    const Case cases[] = {
        {"a fraction", objectWith("prettyIndent", num(4.7)), 4},
        {"a string", objectWith("prettyIndent", s("4")), 4},
        {"no argument", undefinedAtom, 2},
        {"a negative int", objectWith("prettyIndent", intAtom(-1)), -1},
        {"null", nullObjectAtom, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(indentAfterSetSettings(c.o), c.indent) << c.what;
    callFunction(xmlClass(), "setSettings", xmlClass(), {objectWith("ignoreComments", s("false"))});
    // The string "false" does not switch the flag off; the boolean passed next does.
    EXPECT_TRUE(xmlSettings()->setting(XmlClass::kIgnoreComments));
    callFunction(xmlClass(), "setSettings", xmlClass(), {objectWith("ignoreComments", falseAtom)});
    EXPECT_FALSE(xmlSettings()->setting(XmlClass::kIgnoreComments));
    const Atom current = callFunction(xmlClass(), "settings", xmlClass(), {});
    EXPECT_EQ(property(current, "ignoreComments"), falseAtom);
    // The indent is back at its default after the null case, and setting ignoreComments did not
    // touch it.
    EXPECT_EQ(property(current, "prettyIndent"), intAtom(2));
    const Atom defaults = callFunction(xmlClass(), "defaultSettings", xmlClass(), {});
    // The defaults do not follow the current settings: ignoreComments is still true here although
    // it was just switched off.
    EXPECT_EQ(property(defaults, "ignoreComments"), trueAtom);
}

TEST_F(XmlMethodsTest, PrototypeFunctionsTakeOnlyXml)
{
    const Atom prototype = xmlSettings()->prototype()->toAtom();
    XmlObject* x = parse("<a><b/></a>");
    // An XML value has length 1 however many children it has.
    EXPECT_EQ(callFunction(prototype, "length", x->toAtom(), {}), intAtom(1));
    EXPECT_EQ(compact(keep(XmlListObject::fromAtom(callFunction(prototype, "children", x->toAtom(), {})))), "<b/>");
    // A string receiver is refused and not converted, even though a string could be read as XML.
    EXPECT_EQ(errorId([&] { callFunction(prototype, "children", s("x"), {}); }), "1034");
    // The prototype is no XML value, but toString and hasOwnProperty accept it as a receiver: the
    // first gives an empty string, the second finds the prototype's own functions.
    EXPECT_EQ(text(atomString(callFunction(prototype, "toString", prototype, {}))), "");
    EXPECT_EQ(callFunction(prototype, "hasOwnProperty", prototype, {s("toString")}), trueAtom);
    EXPECT_EQ(text(atomString(callFunction(prototype, "toJSON", s("any"), {s("k")}))), "XML");
    EXPECT_EQ(uriOf(callFunction(prototype, "namespace", x->toAtom(), {})), "");
    // Passing an argument turns the call into a prefix lookup, as with the native. Nothing
    // declares p here, so the answer is undefined, while the call without arguments gives the
    // namespace of the name.
    EXPECT_EQ(callFunction(prototype, "namespace", x->toAtom(), {s("p")}), undefinedAtom);
    // The same method reached through the traits of the value instead of the prototype must agree
    // with it.
    EXPECT_EQ(text(atomString(callAs3(x->toAtom(), "toJSON", {s("k")}))), "XML");
    EXPECT_EQ(callAs3(x->toAtom(), "valueOf", {}), x->toAtom());
    EXPECT_EQ(callFunction(prototype, "valueOf", x->toAtom(), {}), x->toAtom());
    // Functions on the prototype must not appear when script loops over its properties.
    EXPECT_FALSE(xmlSettings()->prototype()->isEnumerableByAtom(s("copy")));
}

} // namespace
} // namespace razuvez

namespace razuvez {
namespace {

// Content of the first versions (bit 0 clear) has child values read as XML.
class OldContentXmlMethodsTest : public XmlFixture {
protected:
    // Applies to every test of this fixture; the rest of the set-up is the same as for the other
    // classes.
    void configure() override { core->defaultContentVersion = 1; }
};

TEST_F(OldContentXmlMethodsTest, ChildValuesAreReadAsMarkupOrText)
{
    XmlObject* x = parse("<a><b/></a>");
    XmlMethods::appendChild(x, str("word")->toAtom(), nullptr);
    XmlMethods::prependChild(x, str("<z/>")->toAtom(), nullptr);
    // All three strings are read before they go in: "word" becomes text, while "<z/>" and "<c/>"
    // become elements. In the newer version prependChild would have inserted "<z/>" as escaped
    // text.
    XmlMethods::replace(x, str("b")->toAtom(), str("<c/>")->toAtom(), nullptr);
    EXPECT_EQ(compact(x), "<a><z/><c/>word</a>");
    // A value read as XML has to be one node, so two roots raise the same error as converting such
    // a string directly.
    EXPECT_EQ(errorId([&] { XmlMethods::appendChild(x, str("<p/><q/>")->toAtom(), nullptr); }), "1088");
}

} // namespace
} // namespace razuvez
