/*
 * Wraps single nodes in XmlObject and checks what the wrapper derives from them: the node class,
 * whether the content is simple, and the string value. A second test checks that looking up an
 * object from an atom tells XML, XMLList and other values apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlFixture.h"

namespace razuvez {
namespace {

using XmlObjectTest = XmlFixture;

TEST_F(XmlObjectTest, NodeClassAndStringValueFollowTheNodeKind)
{
    XmlElementNode* simple = element("a");
    textNode("x", simple);
    leaf<XmlCommentNode>("c", simple);
    textNode("y", simple);
    XmlElementNode* complex = element("a");
    textNode("x", complex);
    element("b", nullptr, complex);
    struct Case {
        const char* what;
        XmlNode* node;
        uint32_t nodeClass;
        bool simpleContent;
        const char* string;
    };
    // Each node class is a single bit, and both elements share 64 whatever they contain. Simple
    // content gives the bare text, with the comment left out, so x and y join to "xy"; the other
    // rows give markup.
    const Case cases[] = {
        {"attribute", attribute(element("e"), "n", "v"), 2, true, "v"},
        {"text", textNode(" t "), 4, true, " t "},
        {"CDATA", leaf<XmlCDataNode>("<c>"), 8, true, "<c>"},
        {"comment", leaf<XmlCommentNode>("c"), 16, false, "<!--c-->"},
        {"processing instruction", instruction("t", "d"), 32, false, "<?t d?>"},
        {"element of texts and a comment", simple, 64, true, "xy"},
        {"element with an element", complex, 64, false, "<a>\n  x\n  <b/>\n</a>"},
    };
    for (const Case& c : cases) {
        XmlObject* object = xml(c.node);
        EXPECT_EQ(object->nodeClass(), c.nodeClass) << c.what;
        EXPECT_EQ(object->hasSimpleContent(), c.simpleContent) << c.what;
        EXPECT_EQ(text(object->toString()), c.string) << c.what;
    }
}

TEST_F(XmlObjectTest, ObjectsAreFoundByTheirBuiltinKind)
{
    XmlNode* node = element("a");
    XmlObject* object = xml(node);
    // fromAtom doubles as a type test: a value of another kind gives null, so the result must be
    // checked when the kind is not known.
    EXPECT_EQ(XmlObject::fromAtom(object->toAtom()), object);
    EXPECT_EQ(XmlListObject::fromAtom(object->toAtom()), nullptr);
    EXPECT_EQ(XmlObject::fromAtom(list()->toAtom()), nullptr);
    EXPECT_EQ(XmlObject::fromAtom(str("a")->toAtom()), nullptr);
    EXPECT_EQ(text(object->toXMLString()), "<a/>");
    EXPECT_EQ(object->publicNamespace(), core->publicNamespaceForCurrentApi());
}

} // namespace
} // namespace razuvez
