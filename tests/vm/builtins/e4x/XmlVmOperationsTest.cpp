/*
 * Checks XML values as the VM core handles them, outside the E4X methods. It covers conversion of
 * any value to markup, extraction of the node behind an atom, and the + operator, which builds a
 * list from XML operands.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlFixture.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {
namespace {

// What the VM itself does with XML values: their markup, their nodes and `+`.
using XmlVmOperationsTest = XmlFixture;

TEST_F(XmlVmOperationsTest, ToXmlStringWritesEveryKindOfValue)
{
    XmlElementNode* a = element("a");
    attribute(a, "x", "1");
    XmlListObject* two = list();
    two->appendNode(element("b"));
    two->appendNode(textNode("t"));
    struct Case {
        const char* what;
        Atom value;
        const char* markup;
    };
    // Plain strings are treated like text nodes, escaped and trimmed, while null and undefined
    // become words. List items are joined by a line break.
    const Case cases[] = {
        {"null", nullObjectAtom, "null"},
        {"undefined", undefinedAtom, "undefined"},
        {"boolean", trueAtom, "true"},
        {"number", core->atomFromDouble(1.5), "1.5"},
        {"string, escaped and trimmed", str("  <a & b>  ")->toAtom(), "&lt;a &amp; b&gt;"},
        {"XML", xmlAtom(a), "<a x=\"1\"/>"},
        {"XMLList", two->toAtom(), "<b/>\nt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(core->toXMLString(c.value)), c.markup) << c.what;
}

TEST_F(XmlVmOperationsTest, OnlyXmlObjectsHaveANode)
{
    XmlNode* node = element("a");
    XmlListObject* holding = list();
    holding->appendNode(node);
    EXPECT_EQ(VmCore::atomToXMLNode(xmlAtom(node)), node);
    // A list is not unwrapped, even when it holds exactly one node; callers must be ready for
    // null.
    EXPECT_EQ(VmCore::atomToXMLNode(holding->toAtom()), nullptr);
    EXPECT_EQ(VmCore::atomToXMLNode(str("a")->toAtom()), nullptr);
    EXPECT_EQ(VmCore::atomToXMLNode(nullObjectAtom), nullptr);
}

TEST_F(XmlVmOperationsTest, AddingXmlValuesJoinsThemInANewList)
{
    XmlNode* a = element("a");
    XmlNode* b = element("b");
    XmlNode* c = element("c");
    // This list is given a target object, p, which is not one of its items and so does not count
    // in the lengths below.
    XmlListObject* bc = list(xmlAtom(element("p")));
    bc->appendNode(b);
    bc->appendNode(c);

    XmlListObject* sum = XmlListObject::fromAtom(addAtoms(core, xmlAtom(a), bc->toAtom()));
    ASSERT_NE(sum, nullptr);
    ASSERT_EQ(sum->length(), 3u);
    // The sum holds the very same nodes, in operand order: a, then b and c, 1 + 2 = 3. That bc
    // still has 2 items shows that the operand itself was not extended.
    EXPECT_EQ(sum->nodeAt(0), a);
    EXPECT_EQ(sum->nodeAt(2), c);
    EXPECT_EQ(bc->length(), 2u);

    XmlListObject* pair = XmlListObject::fromAtom(addAtoms(core, xmlAtom(a), xmlAtom(b)));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->length(), 2u);
    // The joined list starts without a target.
    EXPECT_EQ(pair->targetObject(), nullObjectAtom);
}

} // namespace
} // namespace razuvez
