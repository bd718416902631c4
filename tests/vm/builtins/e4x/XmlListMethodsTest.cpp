/*
 * Exercises XMLList methods as native functions and, at the end, through the prototype. The lists
 * come from parsed markup or are filled node by node when a test needs texts side by side or a
 * parent to watch. The natives take the list first and a trailing pointer, passed as null here,
 * and results that are lists are kept before they are written out. Several tests look at the tree
 * behind the list as well, because list methods may change the nodes they refer to.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "XmlFixture.h"
#include "vm/builtins/e4x/XmlListMethods.h"
#include "vm/builtins/e4x/XmlMethods.h"

namespace razuvez {
namespace {

// The methods of XMLList values: one-item methods, gathering methods and
// the list's own operations.
class XmlListMethodsTest : public XmlFixture {
protected:
    Atom s(std::string_view value) { return str(value)->toAtom(); }
    XmlListObject* empty() { return list(); }
    XmlListObject* two() { return parseList("<><b>1</b><c>2</c></>"); }
    // Two text nodes next to each other, built by hand so that they stay two separate items.
    XmlListObject* texts()
    {
        XmlListObject* l = list();
        l->appendNode(textNode("p"));
        l->appendNode(textNode("q"));
        return l;
    }
};

TEST_F(XmlListMethodsTest, OneItemMethodsNameThemselvesWhenTheListHasAnotherLength)
{
    struct Case {
        const char* method;
        std::function<void(XmlListObject*)> call;
    };
    const Case cases[] = {
        {"appendChild", [&](XmlListObject* l) { XmlListMethods::appendChild(l, s("x"), nullptr); }},
        {"namespace", [&](XmlListObject* l) { XmlListMethods::_namespace(l, nullObjectAtom, 0, nullptr); }},
        {"name", [&](XmlListObject* l) { XmlListMethods::name(l, nullptr); }},
        {"setChildren", [&](XmlListObject* l) { XmlListMethods::setChildren(l, s("x"), nullptr); }},
        {"childIndex", [&](XmlListObject* l) { XmlListMethods::childIndex(l, nullptr); }},
    };
    // The message must name the method and not just carry the id, so a debugger is attached while
    // the errors are raised. It lives in this stack frame, so the core has to let go of it before
    // the test returns.
    QuietDebugger debugger(core);
    core->setDebugger(&debugger);
    for (const Case& c : cases) {
        // The empty list and the list of two lie on both sides of the one length these methods
        // accept.
        for (XmlListObject* l : {empty(), two()}) {
            const std::string raised = raisedText([&] { c.call(l); });
            EXPECT_NE(raised.find("1086"), std::string::npos) << c.method << ": " << raised;
            EXPECT_NE(raised.find(std::string("The ") + c.method + " method"), std::string::npos) << raised;
        }
    }
    core->setDebugger(nullptr);
}

TEST_F(XmlListMethodsTest, AOneItemListAnswersForItsItem)
{
    XmlObject* x = parse("<a><b/><c/></a>");
    // Index 1 picks the second child, so this is a list of one holding the c inside x.
    XmlListObject* one = keep(XmlMethods::child(x, intAtom(1), nullptr));
    XmlObject* c = one->xmlAt(0);
    EXPECT_EQ(text(atomString(XmlListMethods::localName(one, nullptr))), "c");
    EXPECT_EQ(text(XmlListMethods::nodeKind(one, nullptr)), "element");
    EXPECT_EQ(XmlListMethods::childIndex(one, nullptr), 1);
    // The answer is the item and not the list. The list refers to the node within x, so the new
    // child shows up in the markup of x below.
    EXPECT_EQ(XmlListMethods::appendChild(one, s("<d/>"), nullptr), c);
    EXPECT_EQ(compact(x), "<a><b/><c><d/></c></a>");
}

TEST_F(XmlListMethodsTest, ContentAndTextFollowTheItems)
{
    struct Case {
        const char* what;
        XmlListObject* l;
        bool simple;
        bool complex;
        const char* string;
        const char* markup;
    };
    // Simple content joins the string values without a separator, as in "pq", whereas markup puts
    // a line break between items. Lists of complex content have no such string value, so both
    // forms give the markup. The list holding one element gives "t" as a string but the whole tag
    // as markup.
    const Case cases[] = {
        {"empty", empty(), true, false, "", ""},
        {"two elements", two(), false, true, "<b>1</b>\n<c>2</c>", "<b>1</b>\n<c>2</c>"},
        {"two texts", texts(), true, false, "pq", "p\nq"},
        {"one element with text", parseList("<a>t</a>"), true, false, "t", "<a>t</a>"},
    };
    // With pretty printing off, the line breaks expected above can come only from joining the
    // items.
    xmlSettings()->setSetting(XmlClass::kPrettyPrinting, false);
    for (const Case& c : cases) {
        EXPECT_EQ(XmlListMethods::hasSimpleContent(c.l, nullptr), c.simple) << c.what;
        EXPECT_EQ(XmlListMethods::hasComplexContent(c.l, nullptr), c.complex) << c.what;
        EXPECT_EQ(text(XmlListMethods::toString(c.l, nullptr)), c.string) << c.what;
        EXPECT_EQ(text(XmlListMethods::toXMLString(c.l, nullptr)), c.markup) << c.what;
    }
    EXPECT_EQ(XmlListMethods::length(two(), nullptr), 2);
}

TEST_F(XmlListMethodsTest, PropertyIsEnumerableTakesAnyNumberBelowTheLength)
{
    XmlListObject* one = parseList("<a/>");
    struct Case {
        Atom name;
        bool enumerable;
    };
    // The length is 1, so any number from 0 up to but not including 1 passes, even 0.5. The string
    // "0" counts as a number, while "x" and -1 do not qualify.
    const Case cases[] = {{core->atomFromDouble(0.5), true}, {intAtom(0), true}, {intAtom(1), false},
                          {intAtom(-1), false}, {s("x"), false}, {s("0"), true}};
    for (const Case& c : cases)
        EXPECT_EQ(XmlListMethods::propertyIsEnumerable(one, c.name, nullptr), c.enumerable);
    EXPECT_EQ(errorId([&] { XmlListMethods::hasOwnProperty(one, nullObjectAtom, nullptr); }), "1010");
}

TEST_F(XmlListMethodsTest, GatheringMethodsCollectFromTheElementItems)
{
    // Comments are dropped while parsing by default, so this must be set before the source is
    // read.
    xmlSettings()->setSetting(XmlClass::kIgnoreComments, false);
    // Three items: an element with b, x and a comment, then the bare text t, then an element with
    // b and y. The text in the middle has no children and adds nothing to the results below.
    XmlListObject* l = parseList("<><a k=\"1\"><b/>x<!--c--></a>t<a k=\"2\"><b/>y</a></>");
    EXPECT_EQ(compact(keep(XmlListMethods::elements(l, s("b"), nullptr))), "<b/>\n<b/>");
    EXPECT_EQ(compact(keep(XmlListMethods::text(l, nullptr))), "x\ny");
    EXPECT_EQ(compact(keep(XmlListMethods::comments(l, nullptr))), "<!--c-->");
    // An attribute's markup here is its bare value, without name or quotes.
    EXPECT_EQ(compact(keep(XmlListMethods::attributes(l, nullptr))), "1\n2");
    // The index applies within each item and not to the list, so the first child of both elements
    // is gathered.
    EXPECT_EQ(compact(keep(XmlListMethods::child(l, intAtom(0), nullptr))), "<b/>\n<b/>");
    // Three children from the first element and two from the last make 5.
    EXPECT_EQ(keep(XmlListMethods::children(l, nullptr))->length(), 5u);
    EXPECT_EQ(keep(XmlListMethods::descendants(l, s("b"), nullptr))->length(), 2u);
}

TEST_F(XmlListMethodsTest, NormalizeMergesItemsAndDropsEmptyTexts)
{
    // The texts get a real parent, so the test can see that merging changes both the list and the
    // tree.
    XmlElementNode* a = element("a");
    XmlListObject* l = list();
    l->appendNode(textNode("a", a));
    l->appendNode(textNode("b", a));
    l->appendNode(textNode("", a));
    XmlListMethods::normalize(l, nullptr);
    // "a" and "b" merge into one item and the empty text goes, so three entries become one, in the
    // list and below the parent alike.
    ASSERT_EQ(l->length(), 1u);
    EXPECT_EQ(text(l->nodeAt(0)->getValue()), "ab");
    EXPECT_EQ(a->numChildren(), 1u);
    EXPECT_EQ(text(a->childAt(0)->getValue()), "ab");
}

TEST_F(XmlListMethodsTest, ParentIsSharedOrUndefined)
{
    XmlObject* x = parse("<a><b/><c/></a>");
    XmlListObject* children = keep(XmlMethods::children(x, nullptr));
    EXPECT_EQ(XmlObject::fromAtom(XmlListMethods::parent(children, nullptr))->getNode(), x->getNode());
    // The first item has the parsed a as its parent and the second is a root without one. As the
    // two do not agree, there is no single parent to answer.
    XmlListObject* mixed = list();
    mixed->appendValue(children->xmlAt(0)->toAtom());
    mixed->appendValue(parse("<d/>")->toAtom());
    EXPECT_EQ(XmlListMethods::parent(mixed, nullptr), undefinedAtom);
    EXPECT_EQ(XmlListMethods::parent(empty(), nullptr), undefinedAtom);
}

TEST_F(XmlListMethodsTest, EqualityComparesItemsInOrder)
{
    XmlObject* x = parse("<a/>");
    XmlListObject* holdingX = list();
    holdingX->appendValue(x->toAtom());
    // A list of one equals its item even when the other operand is not a list.
    EXPECT_EQ(core->equals(holdingX->toAtom(), x->toAtom()), trueAtom);
    EXPECT_EQ(core->equals(empty()->toAtom(), undefinedAtom), trueAtom);
    EXPECT_EQ(core->equals(parseList("<><b/><c/></>")->toAtom(), parseList("<><c/><b/></>")->toAtom()), falseAtom);
    EXPECT_EQ(core->equals(parseList("<><b/><c/></>")->toAtom(), parseList("<><b/><c/></>")->toAtom()), trueAtom);
    // The value sought comes from a separate parse, so the match is by equal trees and not by
    // identity.
    EXPECT_TRUE(XmlListMethods::contains(parseList("<><b/><c/></>"), parse("<c/>")->toAtom(), nullptr));
    EXPECT_FALSE(XmlListMethods::contains(parseList("<><b/><c/></>"), parse("<d/>")->toAtom(), nullptr));
}

TEST_F(XmlListMethodsTest, PrototypeFunctionsTakeOnlyLists)
{
    const Atom prototype = XmlListClass::of(toplevel)->prototype()->toAtom();
    EXPECT_EQ(callFunction(prototype, "length", two()->toAtom(), {}), intAtom(2));
    // A single XML value is not taken as a list of one here; the receiver must be an XMLList.
    EXPECT_EQ(errorId([&] { callFunction(prototype, "length", parse("<a/>")->toAtom(), {}); }), "1034");
    // The prototype itself is no list, yet its toString answers an empty string instead of raising
    // an error.
    EXPECT_EQ(text(atomString(callFunction(prototype, "toString", prototype, {}))), "");
    // The receiver's type does not matter to toJSON, which answers the class name even for a
    // string.
    EXPECT_EQ(text(atomString(callFunction(prototype, "toJSON", s("any"), {s("k")}))), "XMLList");
    // Going through the prototype keeps the rule on length: two items raise the same error as the
    // native call.
    EXPECT_EQ(errorId([&] { callFunction(prototype, "namespace", two()->toAtom(), {}); }), "1086");
    XmlListObject* copy = keep(XmlListMethods::copy(two(), nullptr));
    EXPECT_EQ(compact(copy), "<b>1</b>\n<c>2</c>");
}

} // namespace
} // namespace razuvez
