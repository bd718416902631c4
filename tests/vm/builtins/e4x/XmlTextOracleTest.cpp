/*
 * Holds the E4X reader against libxml2 in two ways. The first test compares accept or reject
 * decisions on short sources and demands a written reason wherever they differ. The second takes
 * accepted sources, writes the parsed tree out again and lets libxml2 judge whether that markup
 * describes the same tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "LibxmlJudge.h"
#include "XmlFixture.h"

namespace razuvez {
namespace {

// Which texts the E4X reader accepts, next to libxml2's decision. Where the
// two differ by design, the reason is given.
class XmlTextOracleTest : public XmlFixture {
protected:
    bool weAccept(const char* source)
    {
        // Accepting means that the conversion raised nothing; the tree it built is not looked at
        // here.
        return raisedText([&] { XmlObject::toXml(toplevel, str(source)->toAtom()); }).empty();
    }
};

TEST_F(XmlTextOracleTest, DecisionsAgreeWithLibxml2ExceptByDesign)
{
    struct Case {
        const char* source;
        bool ours;
        bool libxml2;
        const char* reason;
    };
    // The rows come in three groups: both accept, both reject, and only our reader accepts. No row
    // has libxml2 accepting what ours refuses.
    const Case cases[] = {
        {"<a/>", true, true, ""},
        {"<a x='1' y=\"2\"><b>t</b></a>", true, true, ""},
        {"<a>&amp;&lt;&gt;&quot;&apos;</a>", true, true, ""},
        {"<a>&#65;&#x41;</a>", true, true, ""},
        {"<a><!-- c --><?p d?><![CDATA[<x>]]></a>", true, true, ""},
        {"<?xml version='1.0'?><a/>", true, true, ""},
        {"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", true, true, ""},
        {"<p:a xmlns:p='urn:p'><p:b/></p:a>", true, true, ""},
        {"<a xml:lang='en'/>", true, true, ""},
        {"<a><b></a>", false, false, ""},
        {"<a>", false, false, ""},
        {"<a></b>", false, false, ""},
        {"<a/><b/>", false, false, ""},
        {"<a b=1/>", false, false, ""},
        {"<a b='<'/>", false, false, ""},
        {"<a b='1' b='2'/>", false, false, ""},
        {"<p:a/>", false, false, ""},
        {"<a><!-- c</a>", false, false, ""},
        {"<a><![CDATA[x</a>", false, false, ""},
        {"<>", false, false, ""},
        {"<a>&nbsp;</a>", true, false, "nbsp is one of the reader's six entities"},
        {"<a>&foo;</a>", true, false, "unknown references are kept as they are"},
        {"<a>&#X41;</a>", true, false, "references that do not decode are kept as they are"},
        {"<1a/>", true, false, "names are not checked"},
        {"<a b='1'c='2'/>", true, false, "tags are read forgivingly"},
        {"<a>x & y</a>", true, false, "an ampersand without a semicolon is kept"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(weAccept(c.source), c.ours) << c.source;
        EXPECT_EQ(LibxmlJudge::accepts(c.source), c.libxml2) << c.source;
        // Ties the two columns to the reason in both directions. A row such as <1a/>, true against
        // false, fails without a reason, and a row where both agree fails if it has one.
        EXPECT_EQ(c.ours != c.libxml2, *c.reason != '\0') << c.source << ": a difference needs its reason";
    }
}

TEST_F(XmlTextOracleTest, AcceptedDocumentsReadBackAsTheSameTree)
{
    // The last source binds urn:d both as default and as e. Its attribute must keep a prefix when
    // written, or it would lose its namespace.
    const char* sources[] = {
        "<a x='1' y=\"2\"><b>t</b><c/></a>",
        "<p:a xmlns:p='urn:p' p:k='v'><p:b/><c xmlns='urn:d'><d/></c></p:a>",
        "<a xml:lang='en'><b xmlns:q='urn:q' q:x='1'/></a>",
        "<a xmlns='urn:d' xmlns:e='urn:d'><b e:x='1'/></a>",
    };
    for (const char* source : sources) {
        XmlObject* x = parse(source);
        const std::string written = text(x->toXMLString());
        // The comparison is between the tree in memory and the written markup, not the source
        // text, so quote style or spacing may change without a failure.
        EXPECT_EQ(LibxmlJudge::readBackDifference(x->getNode(), written), "") << source << " -> " << written;
    }
}

} // namespace
} // namespace razuvez
