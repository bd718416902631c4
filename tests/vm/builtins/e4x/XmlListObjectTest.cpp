/*
 * Covers the list object itself, below its script methods: how entries and targets are taken over,
 * how bare nodes turn into XML values, and how lists compare and print. A list may hold bare nodes
 * or ready XML values, and reading an entry as a value fills the gap. Tests therefore check for
 * the same pointer wherever identity must survive a read or an append.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlFixture.h"
#include "vm/core/Multiname.h"

namespace razuvez {
namespace {

using XmlListObjectTest = XmlFixture;

TEST_F(XmlListObjectTest, AppendingAListTakesItsTargetAndEntries)
{
    XmlElementNode* parent = element("p");
    const Multiname property(core->publicNamespace(), str("b"));
    XmlListObject* source = list(xmlAtom(parent), &property);
    // A bare node next to a wrapped item: both kinds of entry must come through the append
    // unchanged.
    XmlNode* bare = element("b", nullptr, parent);
    source->appendNode(bare);
    XmlObject* item = xml(element("c"));
    source->appendValue(item->toAtom());
    EXPECT_TRUE(source->appended());

    XmlListObject* target = list();
    appendToXmlList(target, xmlAtom(element("first")));
    // The list is flattened into the target: one entry from before plus two from the source give
    // length 3. The source's target object and property come along with its entries.
    appendToXmlList(target, source->toAtom());
    ASSERT_EQ(target->length(), 3u);
    EXPECT_EQ(target->nodeAt(1), bare);
    EXPECT_EQ(target->xmlAt(2), item);
    EXPECT_EQ(target->targetObject(), source->targetObject());
    EXPECT_EQ(text(target->targetProperty().name()), "b");
    // The source reports appended after direct appends, but taking over a whole list, target
    // included, leaves the flag clear on the receiving side.
    EXPECT_FALSE(target->appended());
}

TEST_F(XmlListObjectTest, ValuesOtherThanXmlAreNotAppended)
{
    XmlListObject* l = list();
    // A string is not parsed here even if it looks like markup; it is passed over like undefined,
    // null, numbers and class objects, without an error.
    for (Atom value : {undefinedAtom, nullObjectAtom, str("<a/>")->toAtom(), VmCore::atomFromInt32(1),
                       toplevel->builtinClasses()->getOrCreateClass(ClassClosure::kObjectClassId)->toAtom()})
        appendToXmlList(l, value);
    EXPECT_EQ(l->length(), 0u);
}

TEST_F(XmlListObjectTest, ABareNodeIsWrappedOnceWhenRead)
{
    XmlListObject* l = list();
    XmlNode* node = element("a");
    l->appendNode(node);
    XmlObject* first = l->xmlAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getNode(), node);
    // The wrapper made by the first read is stored in the list, so the second read gives the same
    // pointer and script sees one stable object.
    EXPECT_EQ(l->xmlAt(0), first);
    // Reading past the end answers null in both forms instead of raising an error.
    EXPECT_EQ(l->xmlAt(1), nullptr);
    EXPECT_EQ(l->nodeAt(1), nullptr);
}

TEST_F(XmlListObjectTest, EqualityFollowsTheListRules)
{
    XmlElementNode* a = element("a");
    XmlElementNode* b = element("b");
    XmlElementNode* otherA = element("a");
    // Appends the nodes in the order given; with no nodes it gives an empty list.
    auto listOf = [&](std::initializer_list<XmlNode*> nodes) {
        XmlListObject* l = list();
        for (XmlNode* node : nodes)
            l->appendNode(node);
        return l;
    };
    XmlListObject* empty = listOf({});
    XmlListObject* one = listOf({a});
    XmlListObject* ab = listOf({a, b});
    struct Case {
        const char* what;
        XmlListObject* list;
        Atom value;
        bool equal;
    };
    // An empty list equals undefined but not null. A list of one compares as its item does, by
    // tree or by text value, so the text 7 equals the number 7. Longer lists need the same length
    // and equal items at the same places: a, b against b, a fails although the same nodes are in
    // both.
    const Case cases[] = {
        {"empty list and undefined", empty, undefinedAtom, true},
        {"empty list and null", empty, nullObjectAtom, false},
        {"empty list and empty list", empty, listOf({})->toAtom(), true},
        {"one item and an equal element", one, xmlAtom(otherA), true},
        {"one item and another element", one, xmlAtom(b), false},
        {"one item and its text value", listOf({textNode("7")}), VmCore::atomFromInt32(7), true},
        {"one item and undefined", one, undefinedAtom, false},
        {"two items and one of them", ab, xmlAtom(a), false},
        {"the same items", ab, listOf({a, b})->toAtom(), true},
        {"equal items", ab, listOf({otherA, b})->toAtom(), true},
        {"items in another order", ab, listOf({b, a})->toAtom(), false},
        {"another length", ab, one->toAtom(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.list->equals(c.value), c.equal) << c.what;
}

TEST_F(XmlListObjectTest, StringFormsJoinTextsOrMarkups)
{
    XmlListObject* texts = list();
    texts->appendNode(textNode("a"));
    // The comment neither makes the content complex nor adds to the string, so the two texts join
    // as "ab".
    texts->appendNode(leaf<XmlCommentNode>("skipped"));
    texts->appendNode(textNode("b"));
    EXPECT_TRUE(texts->hasSimpleContent());
    EXPECT_EQ(text(texts->toString()), "ab");

    xmlSettings()->setSetting(XmlClass::kPrettyPrinting, false);
    XmlListObject* elements = list();
    // The nested b gives the first item element content, so the list is no longer simple and its
    // string falls back to the markup.
    XmlElementNode* first = element("a");
    element("b", nullptr, first);
    elements->appendNode(first);
    elements->appendNode(element("c"));
    EXPECT_FALSE(elements->hasSimpleContent());
    EXPECT_EQ(text(elements->toXMLString()), "<a><b/></a>\n<c/>");
    EXPECT_EQ(text(elements->toString()), "<a><b/></a>\n<c/>");

    // With nothing in it that could be complex, an empty list counts as simple and prints as an
    // empty string.
    EXPECT_TRUE(list()->hasSimpleContent());
    EXPECT_EQ(text(list()->toXMLString()), "");
}

} // namespace
} // namespace razuvez
