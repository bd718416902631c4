/*
 * Checks how script values turn into XML and XMLList values, by calling and constructing the two
 * classes and by the static conversions behind them. A helper lays out the argument vector for the
 * class closures, and the tests compare what comes back with what went in. Equal atoms show that
 * the very object was answered; different nodes show that its tree was copied.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlFixture.h"

namespace razuvez {
namespace {

// Calling and constructing XML and XMLList, and the conversions behind them.
class XmlConversionTest : public XmlFixture {
protected:
    // Slot 0 is the receiver and stays null. Arguments start at slot 1, and argc leaves the
    // receiver out: for one argument argc is 1 and argv[1] holds it. The array has room for two
    // arguments at most.
    Atom callXml(ClassClosure* cls, std::initializer_list<Atom> args, bool construct = false)
    {
        Atom argv[3] = {nullObjectAtom, 0, 0};
        int32_t argc = 0;
        for (Atom a : args)
            argv[++argc] = a;
        return construct ? cls->construct(argc, argv) : cls->call(argc, argv);
    }
    XmlObject* xmlOf(Atom a) { return XmlObject::fromAtom(a); }
};

TEST_F(XmlConversionTest, NothingToConvertGivesAnEmptyTextNode)
{
    XmlClass* cls = xmlSettings();
    // Four ways to pass nothing useful: no argument, null to a construction, undefined, and a
    // string of white space. The value is an XML object in each case, not null.
    for (Atom result : {callXml(cls, {}), callXml(cls, {nullObjectAtom}, true), callXml(cls, {undefinedAtom}),
                        callXml(cls, {str("   ")->toAtom()})}) {
        ASSERT_NE(xmlOf(result), nullptr);
        EXPECT_EQ(xmlOf(result)->nodeKind(), XmlNode::kText);
        EXPECT_EQ(text(xmlOf(result)->getNode()->getValue()), "");
    }
}

TEST_F(XmlConversionTest, CallingAnswersXmlAsItIsAndConstructingCopiesIt)
{
    XmlClass* cls = xmlSettings();
    XmlObject* original = xml(element("a"));
    EXPECT_EQ(callXml(cls, {original->toAtom()}), original->toAtom());
    XmlObject* copy = xmlOf(callXml(cls, {original->toAtom()}, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getNode(), original->getNode());
    EXPECT_TRUE(copy->getNode()->deepEquals(core, toplevel, original->getNode()));

    XmlListObject* one = list();
    one->appendValue(original->toAtom());
    // A list of one stands for its item. The call unwraps it to the very atom put in, while the
    // construction below still copies the tree.
    EXPECT_EQ(callXml(cls, {one->toAtom()}), original->toAtom());
    EXPECT_NE(xmlOf(callXml(cls, {one->toAtom()}, true))->getNode(), original->getNode());
}

TEST_F(XmlConversionTest, ValuesThatAreNoSingleXmlAreRefused)
{
    XmlListObject* two = list();
    two->appendNode(element("a"));
    two->appendNode(element("b"));
    struct Case {
        const char* what;
        Atom value;
        const char* raised;
    };
    const Case cases[] = {
        {"undefined", undefinedAtom, "#1010"},
        {"null", nullObjectAtom, "#1009"},
        {"a list of two", two->toAtom(), "#1088"},
        {"two elements", str("<a/><b/>")->toAtom(), "#1088"},
    };
    for (const Case& c : cases) {
        const std::string raised = raisedText([&] { XmlObject::toXml(toplevel, c.value); });
        EXPECT_NE(raised.find(c.raised), std::string::npos) << c.what << ": " << raised;
    }
    // The comment does not count as a second root, because comments are ignored by default, so a
    // single element is left.
    EXPECT_EQ(text(XmlObject::toXml(toplevel, str("<a/><!--c-->")->toAtom())->toXMLString()), "<a/>");
}

TEST_F(XmlConversionTest, TextBecomesAListOfParentlessNodes)
{
    // The nameless outer tag only groups the nodes and becomes no node itself, which is why the
    // items have no parent.
    const Atom source = str("<><a/><b>t</b></>")->toAtom();
    XmlListObject* l = XmlListObject::fromAtom(callXml(XmlListClass::of(toplevel), {source}));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->length(), 2u);
    EXPECT_EQ(l->nodeAt(0)->parent(), nullptr);
    EXPECT_EQ(text(l->nodeAt(1)->localName()), "b");
    EXPECT_EQ(text(l->toXMLString()), "<a/>\n<b>t</b>");
}

TEST_F(XmlConversionTest, AnXmlValueBecomesAListTargetingItsParent)
{
    XmlElementNode* parent = element("p");
    XmlObject* child = xml(element("c", nullptr, parent));
    XmlListObject* l = XmlListObject::toXmlList(toplevel, child->toAtom());
    ASSERT_EQ(l->length(), 1u);
    EXPECT_EQ(l->xmlAt(0), child);
    ASSERT_NE(XmlObject::fromAtom(l->targetObject()), nullptr);
    EXPECT_EQ(XmlObject::fromAtom(l->targetObject())->getNode(), parent);
    EXPECT_EQ(text(l->targetProperty().name()), "c");

    XmlListObject* same = XmlListObject::fromAtom(callXml(XmlListClass::of(toplevel), {l->toAtom()}));
    EXPECT_EQ(same, l);
    // Constructing makes a new list but a shallow one: the item is the same XmlObject and the
    // target is carried over.
    XmlListObject* copy = XmlListObject::fromAtom(callXml(XmlListClass::of(toplevel), {l->toAtom()}, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, l);
    EXPECT_EQ(copy->xmlAt(0), child);
    EXPECT_EQ(copy->targetObject(), l->targetObject());
}

} // namespace
} // namespace razuvez
