/*
 * Runs E4X values through the core's loose and strict equality rather than through the XML classes
 * directly, so the dispatch on either operand is covered too. Loose equality compares string
 * values or whole trees, depending on the content of both sides. Strict equality asks whether both
 * sides stand for the same node or the same list.
 */
#include <gtest/gtest.h>

#include "XmlFixture.h"

namespace razuvez {
namespace {

// The E4X steps of the VM's == and ===.
using XmlEqualityTest = XmlFixture;

TEST_F(XmlEqualityTest, XmlValuesCompareByStringValueOrTree)
{
    XmlElementNode* withText = element("a");
    textNode("5", withText);
    XmlElementNode* sameTree = element("a");
    textNode("5", sameTree);
    XmlElementNode* otherName = element("b");
    textNode("5", otherName);
    XmlElementNode* complex = element("a");
    element("b", nullptr, complex);
    const Atom text5 = xmlAtom(textNode("5"));
    struct Case {
        const char* what;
        Atom left;
        Atom right;
        bool equal;
    };
    // Content that is simple compares by its string with text, attributes, numbers and strings, so
    // the element b holding 5 equals the text 5. Two elements compare by tree, so a and b differ
    // although both hold 5.
    const Case cases[] = {
        {"text and element of simple content, by string", text5, xmlAtom(otherName), true},
        {"attribute and text, by string", xmlAtom(attribute(element("e"), "x", "5")), text5, true},
        {"two elements of equal trees", xmlAtom(withText), xmlAtom(sameTree), true},
        {"two elements with other names", xmlAtom(withText), xmlAtom(otherName), false},
        {"text and complex element", text5, xmlAtom(complex), false},
        {"simple content and a number", xmlAtom(withText), VmCore::atomFromInt32(5), true},
        {"simple content and a string", str("5")->toAtom(), xmlAtom(withText), true},
        {"simple content and another string", xmlAtom(withText), str("6")->toAtom(), false},
        {"an empty list and undefined", list()->toAtom(), undefinedAtom, true},
        {"undefined and an empty list", undefinedAtom, list()->toAtom(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core->equals(c.left, c.right), booleanAtom(c.equal)) << c.what;
}

TEST_F(XmlEqualityTest, ListsAnswerForEitherOperand)
{
    XmlElementNode* a = element("a");
    XmlListObject* one = list();
    one->appendNode(a);
    EXPECT_EQ(core->equals(one->toAtom(), xmlAtom(a)), trueAtom);
    // This is another element named a, so the answer comes from equal trees and not from a shared
    // node.
    EXPECT_EQ(core->equals(xmlAtom(element("a")), one->toAtom()), trueAtom);
    EXPECT_EQ(core->equals(one->toAtom(), undefinedAtom), falseAtom);
}

TEST_F(XmlEqualityTest, StrictEqualityIsIdentityOfNodes)
{
    XmlElementNode* a = element("a");
    // Each xmlAtom call creates its own wrapper, so equality here rests on the node that both
    // wrap.
    EXPECT_EQ(core->strictEquals(xmlAtom(a), xmlAtom(a)), trueAtom);
    EXPECT_EQ(core->strictEquals(xmlAtom(a), xmlAtom(element("a"))), falseAtom);
    const Atom sameList = list()->toAtom();
    EXPECT_EQ(core->strictEquals(sameList, sameList), trueAtom);
    // For lists it is the list object that counts: two empty lists are not strictly equal.
    EXPECT_EQ(core->strictEquals(list()->toAtom(), list()->toAtom()), falseAtom);
}

} // namespace
} // namespace razuvez
