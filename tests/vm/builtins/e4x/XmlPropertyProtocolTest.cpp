/*
 * Runs reads, writes, deletes and tests by name and by index on parsed XML and XMLList values,
 * then compares the result with the compact text of the tree. Names go in as strings, where a
 * leading @ selects attributes, * matches everything of its kind and a number acts as an index. A
 * list taken from an object remembers where it came from, so writing through the list changes that
 * object. Further tests cover descendants, method calls, enumeration, cycles and disposal.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlFixture.h"
#include "vm/builtins/e4x/XmlMethods.h"

namespace razuvez {
namespace {

// Get, put, delete and has on XML and XMLList values by name and index,
// the descendants operator and method calls.
class XmlPropertyProtocolTest : public XmlFixture {
protected:
    Atom s(std::string_view value) { return str(value)->toAtom(); }
    // The value must be an XMLList, since fromAtom gives null for other kinds and the result is
    // used unchecked.
    XmlListObject* listOf(Atom value) { return keep(XmlListObject::fromAtom(value)); }
};

TEST_F(XmlPropertyProtocolTest, AnXmlValueIsItsOwnItemZero)
{
    XmlObject* x = parse("<a><b/></a>");
    EXPECT_EQ(x->getByIndex(0), x->toAtom());
    // The string "0" is taken as an index and not as a name, so it gives the same answer as the
    // number.
    EXPECT_EQ(x->getByAtom(s("0")), x->toAtom());
    EXPECT_EQ(x->getByIndex(1), undefinedAtom);
    EXPECT_TRUE(x->hasByIndex(0));
    EXPECT_FALSE(x->hasByAtom(s("1")));
    // Deleting item 0 reports success but removes nothing, while writing to it raises 1087. The
    // comparison at the end shows that neither touches the tree.
    EXPECT_TRUE(x->deleteByIndex(0));
    EXPECT_EQ(errorId([&] { x->setByIndex(0, s("v")); }), "1087");
    EXPECT_EQ(errorId([&] { x->setByAtom(s("0"), s("v")); }), "1087");
    EXPECT_EQ(compact(x), "<a><b/></a>");
}

TEST_F(XmlPropertyProtocolTest, PuttingByNameFollowsTheE4XRules)
{
    struct Case {
        const char* source;
        const char* name;
        const char* value;
        const char* result;
    };
    // With two matches the first b takes the value and the second is removed. A name without a
    // match is appended, and an empty string empties the element but keeps it. "1bad" is no valid
    // XML name, so that put is dropped without an error. For * the children b and x give way to
    // one text.
    const Case cases[] = {
        {"<a><b>1</b><b>2</b></a>", "b", "t", "<a><b>t</b></a>"},
        {"<a><b/></a>", "c", "t", "<a><b/><c>t</c></a>"},
        {"<a><b><x/></b></a>", "b", "", "<a><b/></a>"},
        {"<a><b/></a>", "1bad", "t", "<a><b/></a>"},
        {"<a/>", "@v", "1", "<a v=\"1\"/>"},
        {"<a v=\"0\"/>", "@v", "1", "<a v=\"1\"/>"},
        {"<a><b/>x</a>", "*", "t", "<a>t</a>"},
    };
    for (const Case& c : cases) {
        XmlObject* x = parse(c.source);
        x->setByAtom(s(c.name), s(c.value));
        EXPECT_EQ(compact(x), c.result) << c.source << " " << c.name;
    }
}

TEST_F(XmlPropertyProtocolTest, AnAttributeTakesAListAsItsItemsJoinedByOneSpace)
{
    XmlObject* x = parse("<a/>");
    x->setByAtom(s("@v"), parseList("<><p>p</p><q>q</q></>")->toAtom());
    EXPECT_EQ(compact(x), "<a v=\"p q\"/>");
    // An empty list still sets the attribute, to an empty value, and does not remove it.
    x->setByAtom(s("@v"), parseList("")->toAtom());
    EXPECT_EQ(compact(x), "<a v=\"\"/>");
}

TEST_F(XmlPropertyProtocolTest, DeletingRemovesEveryMatch)
{
    struct Case {
        const char* source;
        const char* name;
        const char* result;
    };
    // All matches go, not just the first. @* takes the attributes and leaves the children, while *
    // takes the children, text included.
    const Case cases[] = {
        {"<a><b/><c/><b/></a>", "b", "<a><c/></a>"},
        {"<a x=\"1\" y=\"2\"><b/></a>", "@*", "<a><b/></a>"},
        {"<a x=\"1\" y=\"2\"/>", "@y", "<a x=\"1\"/>"},
        {"<a><b/>t</a>", "*", "<a/>"},
    };
    for (const Case& c : cases) {
        XmlObject* x = parse(c.source);
        EXPECT_TRUE(x->deleteByAtom(s(c.name)));
        EXPECT_EQ(compact(x), c.result) << c.source << " " << c.name;
    }
}

TEST_F(XmlPropertyProtocolTest, GettingAndTestingNamesSeeChildrenOrAttributes)
{
    XmlObject* x = parse("<a k=\"v\"><b>1</b><c/><b>2</b></a>");
    XmlListObject* bs = listOf(x->getByAtom(s("b")));
    EXPECT_EQ(compact(bs), "<b>1</b>\n<b>2</b>");
    // The list keeps the object it was read from; later writes through such a list depend on it.
    EXPECT_EQ(bs->targetObject(), x->toAtom());
    EXPECT_EQ(text(listOf(x->getByAtom(s("@k")))->toString()), "v");
    // b, c and b make three: * covers the children and leaves out the attribute k.
    EXPECT_EQ(listOf(x->getByAtom(s("*")))->length(), 3u);
    EXPECT_TRUE(x->hasByAtom(s("c")));
    EXPECT_TRUE(x->hasByAtom(s("@k")));
    // The two kinds never mix: a plain k is looked up among the children only, and @b among the
    // attributes only.
    EXPECT_FALSE(x->hasByAtom(s("k")));
    EXPECT_FALSE(x->hasByAtom(s("@b")));
}

TEST_F(XmlPropertyProtocolTest, DescendantsWalkTheWholeTree)
{
    XmlObject* x = parse("<a n=\"1\"><b n=\"2\"><c/></b><c><c/></c></a>");
    struct Case {
        const char* name;
        uint32_t count;
    };
    // For c the matches are the one in b, the outer c and the one inside it, so 3. @n finds 2
    // because the attributes of the starting element count too. * finds 4, b and the three c,
    // because the starting element itself does not.
    const Case cases[] = {{"c", 3}, {"b", 1}, {"@n", 2}, {"*", 4}, {"z", 0}};
    for (const Case& c : cases) {
        Multiname name;
        toplevel->toXmlName(s(c.name), name);
        EXPECT_EQ(keep(x->descendants(name))->length(), c.count) << c.name;
    }
    XmlListObject* list = parseList("<><p><c/></p><q><c/><c/></q></>");
    Multiname name;
    toplevel->toXmlName(s("c"), name);
    // A list adds up the matches of its items: one under p and two under q.
    EXPECT_EQ(keep(list->descendants(name))->length(), 3u);
}

TEST_F(XmlPropertyProtocolTest, ListsReachTheirItemsByIndexAndTheElementItemsByName)
{
    XmlListObject* list = parseList("<><b><c>1</c></b>t<b><c>2</c></b></>");
    EXPECT_EQ(compact(XmlObject::fromAtom(list->getByIndex(1))), "t");
    EXPECT_EQ(list->getByIndex(3), undefinedAtom);
    EXPECT_TRUE(list->hasByIndex(2));
    EXPECT_FALSE(list->hasByAtom(s("3")));
    // The text item has no children to offer and is passed over, so c is gathered from the two b
    // elements.
    EXPECT_EQ(compact(listOf(list->getByAtom(s("c")))), "<c>1</c>\n<c>2</c>");
    EXPECT_TRUE(list->hasByAtom(s("c")));
    // With several items there is no single object to write to, so the put raises 1089. The delete
    // below needs no such choice and is applied to each element item.
    EXPECT_EQ(errorId([&] { list->setByAtom(s("c"), s("v")); }), "1089");
    list->deleteByAtom(s("c"));
    EXPECT_EQ(compact(list), "<b/>\nt\n<b/>");
}

TEST_F(XmlPropertyProtocolTest, PuttingPastTheEndOfAListCreatesTheTargetProperty)
{
    XmlObject* x = parse("<a><b/></a>");
    // x has no c, so the list is empty, but it remembers x and the name. Writing to index 0
    // creates that property.
    listOf(x->getByAtom(s("c")))->setByIndex(0, s("t"));
    EXPECT_EQ(compact(x), "<a><b/><c>t</c></a>");
    listOf(x->getByAtom(s("@v")))->setByIndex(0, s("1"));
    EXPECT_EQ(compact(x), "<a v=\"1\"><b/><c>t</c></a>");
    XmlListObject* bs = listOf(x->getByAtom(s("b")));
    // The list has one item, so index 1 is just past its end. The new node goes right after the
    // last item b and so lands before c, not at the end of a.
    bs->setByIndex(1, parse("<d/>")->toAtom());
    EXPECT_EQ(compact(x), "<a v=\"1\"><b/><d/><c>t</c></a>");
    // Index 0 exists, and a string put there becomes the content of b instead of replacing the
    // element.
    bs->setByIndex(0, s("u"));
    EXPECT_EQ(compact(x), "<a v=\"1\"><b>u</b><d/><c>t</c></a>");
}

TEST_F(XmlPropertyProtocolTest, AnEmptyListPutByNameResolvesItsTargetFirst)
{
    XmlObject* x = parse("<a/>");
    // The lookup of b is empty, so b is first created in x, and c is then put into the new
    // element.
    listOf(x->getByAtom(s("b")))->setByAtom(s("c"), s("t"));
    EXPECT_EQ(compact(x), "<a><b><c>t</c></b></a>");
}

TEST_F(XmlPropertyProtocolTest, APutOnAnAttributeItemWithoutParentIsIgnored)
{
    XmlObject* x = parse("<a v=\"1\"/>");
    // Taken before the delete, so the list still holds the attribute node after it has lost its
    // parent.
    XmlListObject* attributes = listOf(x->getByAtom(s("@v")));
    x->deleteByAtom(s("@v"));
    EXPECT_EQ(raisedText([&] { attributes->setByIndex(0, s("2")); }), "");
    // The put reaches neither side: x does not get the attribute back, and the detached one keeps
    // its value 1.
    EXPECT_EQ(compact(x), "<a/>");
    EXPECT_EQ(text(attributes->toString()), "1");
}

TEST_F(XmlPropertyProtocolTest, MethodsFallBackToStringForSimpleContentAndToTheSingleItem)
{
    const Multiname upper = publicName("toUpperCase");
    // One slot is needed even for zero arguments, because slot 0 is not counted in argc.
    Atom argv[1] = {nullObjectAtom};
    XmlObject* simple = parse("<a>hi</a>");
    EXPECT_EQ(text(atomString(simple->callByName(&upper, 0, argv))), "HI");
    // A list of one item hands the call to that item, whose simple content then serves as the
    // string.
    XmlListObject* one = parseList("<a>ho</a>");
    EXPECT_EQ(text(atomString(one->callByName(&upper, 0, argv))), "HO");
    // An element child rules out the use as a string, and the two-item list below has no single
    // item to ask, so both calls raise 1006.
    XmlObject* complex = parse("<a><b/></a>");
    EXPECT_EQ(errorId([&] { complex->callByName(&upper, 0, argv); }), "1006");
    XmlListObject* two = parseList("<><a>x</a><a>y</a></>");
    EXPECT_EQ(errorId([&] { two->callByName(&upper, 0, argv); }), "1006");
}

TEST_F(XmlPropertyProtocolTest, EnumerationSeesZeroOnXmlAndEachIndexOnLists)
{
    XmlObject* x = parse("<a/>");
    // Enumeration positions start at 1, because 0 both starts the walk and ends it. The name at a
    // position is one less, so position 1 is named "0".
    EXPECT_EQ(x->nextIndex(0), 1);
    EXPECT_EQ(x->nextIndex(1), 0);
    EXPECT_EQ(text(atomString(x->nameAtIndex(1))), "0");
    EXPECT_EQ(x->valueAtIndex(1), x->toAtom());
    XmlListObject* list = parseList("<><a/><b/><c/></>");
    std::string names;
    for (int32_t i = list->nextIndex(0); i != 0; i = list->nextIndex(i))
        names += text(atomString(list->nameAtIndex(i)));
    EXPECT_EQ(names, "012");
    // This takes the enumeration position, so 3 is the last item, while getByIndex(3) on the same
    // list would be past the end.
    EXPECT_EQ(compact(XmlObject::fromAtom(list->valueAtIndex(3))), "<c/>");
}

TEST_F(XmlPropertyProtocolTest, ACyclicalInsertionLeavesTheTreeUnchanged)
{
    XmlObject* x = parse("<a><b><c/></b></a>");
    XmlObject* b = XmlListObject::fromAtom(x->getByAtom(s("b")))->xmlAt(0);
    XmlObject* c = XmlListObject::fromAtom(b->getByAtom(s("c")))->xmlAt(0);
    // One list has the offending item first, the other last. If items were checked one at a time
    // during the insertion, e would already be inside c when b is refused, so the whole list must
    // be checked before anything moves.
    XmlListObject* selfFirst = list();
    selfFirst->appendValue(x->toAtom());
    selfFirst->appendValue(parse("<d/>")->toAtom());
    XmlListObject* selfLast = list();
    selfLast->appendValue(parse("<e/>")->toAtom());
    selfLast->appendValue(b->toAtom());
    auto* element = static_cast<XmlElementNode*>(c->getNode());
    EXPECT_EQ(errorId([&] { element->insertChildren(toplevel, 0, selfFirst->toAtom()); }), "1118");
    EXPECT_EQ(errorId([&] { element->insertChildren(toplevel, 0, selfLast->toAtom()); }), "1118");
    EXPECT_EQ(errorId([&] { element->replaceChild(toplevel, 0, b->toAtom(), undefinedAtom); }), "1118");
    EXPECT_EQ(errorId([&] { XmlMethods::appendChild(c, x->toAtom(), nullptr); }), "1118");
    // A node put into itself is a cycle too, not only one put below its own descendant.
    EXPECT_EQ(errorId([&] { XmlMethods::prependChild(b, b->toAtom(), nullptr); }), "1118");
    EXPECT_EQ(compact(x), "<a><b><c/></b></a>");
}

TEST_F(XmlPropertyProtocolTest, DisposalTakesTheTreeApart)
{
    XmlObject* x = parse("<a k=\"v\"><b><c/></b><d/></a>");
    // b is fetched before the disposal, since it can't be reached through x afterwards.
    XmlObject* b = XmlListObject::fromAtom(x->getByAtom(s("b")))->xmlAt(0);
    x->dispose();
    // Disposal goes below the top level: b loses its link to a and also its own child c, but stays
    // usable as an empty element.
    EXPECT_EQ(b->getNode()->parent(), nullptr);
    EXPECT_EQ(b->getNode()->numChildren(), 0u);
    EXPECT_EQ(compact(b), "<b/>");
}

} // namespace
} // namespace razuvez
