/*
 * Feeds source text to XmlTreeBuilder and checks the resulting tree or the error raised. Most
 * tests use single(), which makes a fresh builder per source; markup() serializes its result for
 * comparison, and errorOf() reduces a raised error to its number. The later tests create builders
 * themselves, to call parse() without a wrapper and to vary the constructor's first flag, which
 * decides how end tags of prefixed elements are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlFixture.h"
#include "vm/builtins/e4x/XmlSerializer.h"
#include "vm/builtins/e4x/XmlTreeBuilder.h"

namespace razuvez {
namespace {

class XmlTreeBuilderTest : public XmlFixture {
protected:
    XmlNode* single(std::string_view source)
    {
        XmlTreeBuilder builder(toplevel, true, false);
        return keep(builder.parseSingleNode(str(source)));
    }
    std::string markup(std::string_view source) { return text(XmlSerializer::toXMLString(toplevel, single(source))); }

    // The error id of what the parse raised, 0 when it returned.
    int32_t errorOf(std::string_view source)
    {
        const std::string raised = raisedText([&] { single(source); });
        const size_t mark = raised.find('#');
        // The id is the four digits after the mark: a message containing #1088 gives 1088. Text
        // without a mark gives 0, which the table below uses for sources that must parse.
        return mark == std::string::npos ? 0 : std::stoi(raised.substr(mark + 1, 4));
    }
};

TEST_F(XmlTreeBuilderTest, TextBecomesTheTreeItDescribes)
{
    // By default comments and processing instructions are dropped while parsing. The reference is
    // decoded into the tree and escaped again on output.
    EXPECT_EQ(markup("<a x='1'><b>t &amp; u</b><!--c--><?p d?></a>"), "<a x=\"1\">\n  <b>t &amp; u</b>\n</a>");
    EXPECT_EQ(markup("<p:a xmlns:p='http://example.org/p'><p:b p:x='2'/></p:a>"),
              "<p:a xmlns:p=\"http://example.org/p\">\n  <p:b p:x=\"2\"/>\n</p:a>");
    EXPECT_EQ(markup("  <a/>  <!--c-->  "), "<a/>");

    xmlSettings()->setSetting(XmlClass::kIgnoreComments, false);
    xmlSettings()->setSetting(XmlClass::kIgnoreProcessingInstructions, false);
    // The two spaces after the target shrink to one, since target and data are stored apart and
    // joined again when written, while the space inside the data stays.
    EXPECT_EQ(markup("<a><!--c--><?p  d e?></a>"), "<a>\n  <!--c-->\n  <?p d e?>\n</a>");
}

TEST_F(XmlTreeBuilderTest, TheXmlPrefixIsBoundWithoutADeclaration)
{
    XmlNode* a = single("<a xml:lang='en'/>");
    // Stops the test here if the attribute is missing, because the next line reads index 0.
    ASSERT_EQ(a->numAttributes(), 1u);
    const XmlNode* lang = a->getAttributeAt(0);
    EXPECT_EQ(text(lang->localName()), "lang");
    ASSERT_NE(lang->auxNamespace(), nullptr);
    EXPECT_EQ(text(lang->auxNamespace()->uri()), "http://www.w3.org/XML/1998/namespace");
}

TEST_F(XmlTreeBuilderTest, TextWithoutNodesIsAnEmptyTextNode)
{
    // Blank text gives the same result as no text: a parentless text node, not a null pointer.
    for (const char* source : {"", "   "}) {
        XmlNode* node = single(source);
        EXPECT_EQ(node->getKind(), XmlNode::kText) << source;
        EXPECT_EQ(text(node->getValue()), "") << source;
        EXPECT_EQ(node->parent(), nullptr);
    }
}

TEST_F(XmlTreeBuilderTest, MalformedTextRaisesItsError)
{
    struct Case {
        const char* source;
        int32_t id;
    };
    // The same number covers several causes. 1088 stands for a second root, text beside the root
    // and an end tag with nothing open. The last row shows that a comment after the root is
    // allowed.
    const Case cases[] = {
        {"<a/><b/>", 1088},        {"text<a/>", 1088},          {"</a>", 1088},
        {"<a>", 1085},             {"<a><b></a>", 1085},        {"<p:a/>", 1083},
        {"<:a/>", 1084},           {"<a xmlns:='u'/>", 1084},   {"<a x='1' x='2'/>", 1104},
        {"<a><![CDATA[x", 1091},   {"<?xml v", 1092},           {"<!DOCTYPE", 1093},
        {"<!--", 1094},            {"<a x='<'/>", 1095},        {"<a x/>", 1090},
        {"<?p", 1097},             {"<a/><!--c-->", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.source), c.id) << c.source;
}

TEST_F(XmlTreeBuilderTest, WithoutWrapperLaterNodesJoinAClosedRoot)
{
    XmlTreeBuilder builder(toplevel, true, false);
    // The root was closed by an end tag, yet b is added as its child instead of being refused. A
    // self-closing root does not behave so: <a/><b/> raises 1088 below.
    XmlNode* root = keep(builder.parse(str("<a></a><b/>"), nullptr));
    ASSERT_EQ(root->numChildren(), 1u);
    EXPECT_EQ(text(root->childAt(0)->localName()), "b");
    EXPECT_NE(raisedText([&] { builder.parse(str("<a/><b/>"), nullptr); }).find("#1088"), std::string::npos);
    // Here empty text gives null, unlike parseSingleNode, which answers with an empty text node.
    EXPECT_EQ(builder.parse(str(""), nullptr), nullptr);
}

TEST_F(XmlTreeBuilderTest, EndTagsOfPrefixedElementsFollowTheChosenTest)
{
    const char* source = "<r xmlns:p='http://example.org/p'><p:a></a></r>";
    // The first argument is the only difference between the builders. With true, </a> does not
    // close p:a and 1085 is raised; with false it does.
    XmlTreeBuilder strict(toplevel, true, false);
    XmlTreeBuilder lenient(toplevel, false, false);
    EXPECT_NE(raisedText([&] { strict.parseSingleNode(str(source)); }).find("#1085"), std::string::npos);
    EXPECT_EQ(raisedText([&] { lenient.parseSingleNode(str(source)); }), "");
}

} // namespace
} // namespace razuvez
