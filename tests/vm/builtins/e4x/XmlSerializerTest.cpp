/*
 * Builds small E4X trees node by node and compares what XmlSerializer writes for them with exact
 * strings. Most tests go through markup(), which also has libxml2 read each written element back,
 * so an expectation must satisfy both the literal and an independent reader. Formatting is steered
 * by changing the settings object between calls on the same trees, so the order of those lines
 * matters. Two tests leave that path: one counts stack-limit hits during recursive walks, the
 * other calls serializeXmlNode directly to get a start tag alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LibxmlJudge.h"
#include "XmlFixture.h"
#include "vm/builtins/e4x/XmlMethods.h"
#include "vm/builtins/e4x/XmlSerializer.h"

namespace razuvez {
namespace {

class XmlSerializerTest : public XmlFixture {
protected:
    // Every element written is read back by libxml2.
    std::string markup(XmlNode* node)
    {
        const std::string written = text(XmlSerializer::toXMLString(toplevel, node));
        // Only elements are read back, because a lone attribute value, text or comment is not a
        // well-formed XML document. The check does not abort, so the caller still compares the
        // string.
        if (node->isElement()) {
            EXPECT_EQ(LibxmlJudge::readBackDifference(node, written), "") << written;
        }
        return written;
    }
};

TEST_F(XmlSerializerTest, PrettyPrintingIndentsElementChildrenOnly)
{
    XmlElementNode* a = element("a");
    element("b", nullptr, a);
    element("c", nullptr, a);
    // Text that is an element's only content is trimmed but stays on the line of its tags.
    XmlElementNode* withText = element("a");
    textNode("  text  ", withText);
    XmlElementNode* nested = element("a");
    textNode(" t ", element("b", nullptr, nested));

    EXPECT_EQ(markup(a), "<a>\n  <b/>\n  <c/>\n</a>");
    EXPECT_EQ(markup(withText), "<a>text</a>");
    EXPECT_EQ(markup(nested), "<a>\n  <b>t</b>\n</a>");

    // The settings are consulted at each serialization, so the tree built above can be written
    // again with another width.
    xmlSettings()->setPrettyIndent(4);
    EXPECT_EQ(markup(a), "<a>\n    <b/>\n    <c/>\n</a>");
    // A negative indent turns off line breaks and trimming together: withText keeps both of its
    // spaces on each side.
    xmlSettings()->setPrettyIndent(-1);
    EXPECT_EQ(markup(a), "<a><b/><c/></a>");
    EXPECT_EQ(markup(withText), "<a>  text  </a>");
    // The indent is put back to 2 first, so that the unformatted result below can only come from
    // the prettyPrinting switch.
    xmlSettings()->setPrettyIndent(2);
    xmlSettings()->setSetting(XmlClass::kPrettyPrinting, false);
    EXPECT_EQ(markup(nested), "<a><b> t </b></a>");
}

TEST_F(XmlSerializerTest, LeavesAreWrittenByKindWithTheirEscapes)
{
    // In an attribute value the double quote, tab, line feed, < and & are escaped while > and the
    // apostrophe stay. In text > is escaped as well, as the next tree shows.
    XmlElementNode* quoted = element("a");
    attribute(quoted, "v", "\"q\"\t\n<&>'");
    XmlElementNode* escapedText = element("a");
    textNode("1 < 2 & 3 > 2", escapedText);
    XmlElementNode* cdata = element("a");
    leaf<XmlCDataNode>("<raw & data>", cdata);
    struct Case {
        const char* what;
        XmlNode* node;
        const char* markup;
    };
    // An attribute serialized alone gives only its escaped value, without name or quotes. An
    // instruction without a target gets no space before its data.
    const Case cases[] = {
        {"attribute value", quoted, "<a v=\"&quot;q&quot;&#x9;&#xA;&lt;&amp;>'\"/>"},
        {"text", escapedText, "<a>1 &lt; 2 &amp; 3 &gt; 2</a>"},
        {"CDATA, unescaped", cdata, "<a><![CDATA[<raw & data>]]></a>"},
        {"comment", leaf<XmlCommentNode>("c"), "<!--c-->"},
        {"processing instruction", instruction("t", "d"), "<?t d?>"},
        {"processing instruction without target", instruction("", "d"), "<?d?>"},
        {"attribute alone", attribute(element("e"), "x", "a\"b"), "a&quot;b"},
        {"text alone, trimmed", textNode("  x  "), "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markup(c.node), c.markup) << c.what;
}

TEST_F(XmlSerializerTest, NamespacesWithoutPrefixGetTheFreeOnes)
{
    // A null prefix leaves the choice to the serializer, whereas an empty one names the default
    // namespace. Alone, the element can take the default declaration; below a parent that already
    // uses it for another URI, a prefix is generated.
    Namespace* unprefixed = ns(nullptr, "http://example.org/u");
    XmlElementNode* alone = element("a", unprefixed);

    // A default namespace is declared only on an element whose name is in one.
    Namespace* defaultNs = ns("", "http://example.org/d");
    XmlElementNode* parent = element("r", defaultNs);
    parent->addInScopeNamespace(core, defaultNs, core->publicNamespace());
    element("a", unprefixed, parent);

    XmlElementNode* crowded = element("r", defaultNs);
    // This is a second Namespace object with the prefix and URI of defaultNs. The expected markup
    // still has a single xmlns, so declarations are matched by content and not by identity.
    crowded->addInScopeNamespace(core, ns("", "http://example.org/d"), core->publicNamespace());
    // Occupies the first generated prefix, so the search has to go on from aaa to aab.
    crowded->addInScopeNamespace(core, ns("aaa", "http://example.org/other"), core->publicNamespace());
    element("a", unprefixed, crowded);

    EXPECT_EQ(markup(alone), "<a xmlns=\"http://example.org/u\"/>");
    EXPECT_EQ(markup(parent),
              "<r xmlns=\"http://example.org/d\">\n  <aaa:a xmlns:aaa=\"http://example.org/u\"/>\n</r>");
    EXPECT_EQ(markup(crowded), "<r xmlns=\"http://example.org/d\" xmlns:aaa=\"http://example.org/other\">\n"
                               "  <aab:a xmlns:aab=\"http://example.org/u\"/>\n</r>");
}

TEST_F(XmlSerializerTest, ADeclarationIsWrittenOnceWhereItIsMade)
{
    Namespace* p = ns("p", "http://example.org/p");
    XmlElementNode* root = element("r", p);
    root->addInScopeNamespace(core, p, core->publicNamespace());
    // The child uses p without declaring it. Within root the declaration is inherited; serialized
    // from the child, nothing is in scope yet and p must be declared there, after the attributes.
    XmlElementNode* child = element("c", p, root);
    attribute(child, "x", "1", p);

    EXPECT_EQ(markup(root), "<p:r xmlns:p=\"http://example.org/p\">\n  <p:c p:x=\"1\"/>\n</p:r>");
    EXPECT_EQ(markup(child), "<p:c p:x=\"1\" xmlns:p=\"http://example.org/p\"/>")
        << "alone, the child declares what its ancestors declared";
}

TEST_F(XmlSerializerTest, AnAttributeWithAUriAlwaysGetsAPrefixOfItsOwn)
{
    XmlElementNode* lang = element("a");
    // The xml prefix is bound by the XML standard itself, so it is written without a declaration
    // even though the namespace was given an empty prefix.
    attribute(lang, "lang", "en", ns("", "http://www.w3.org/XML/1998/namespace"));
    XmlElementNode* unprefixed = element("a");
    attribute(unprefixed, "x", "1", ns(nullptr, "urn:u"));
    Namespace* defaultNs = ns("", "urn:d");
    XmlElementNode* inDefault = element("a", defaultNs);
    inDefault->addInScopeNamespace(core, defaultNs, core->publicNamespace());
    // The URI is the element's default one, but a default namespace never applies to attributes in
    // XML. The attribute therefore needs a prefix, and urn:d ends up declared twice, once as
    // default and once as aaa.
    attribute(inDefault, "x", "1", ns(nullptr, "urn:d"));
    XmlElementNode* taken = element("a");
    taken->addInScopeNamespace(core, ns("aaa", "urn:other"), core->publicNamespace());
    attribute(taken, "x", "1", ns(nullptr, "urn:u"));

    EXPECT_EQ(markup(lang), "<a xml:lang=\"en\"/>");
    EXPECT_EQ(markup(unprefixed), "<a aaa:x=\"1\" xmlns:aaa=\"urn:u\"/>");
    EXPECT_EQ(markup(inDefault), "<a aaa:x=\"1\" xmlns=\"urn:d\" xmlns:aaa=\"urn:d\"/>");
    EXPECT_EQ(markup(taken), "<a aab:x=\"1\" xmlns:aaa=\"urn:other\" xmlns:aab=\"urn:u\"/>");
}

TEST_F(XmlSerializerTest, NamespaceUrisAreEscapedLikeAttributeValues)
{
    XmlElementNode* a = element("a", ns("p", "urn:x?a=1&b=2"));
    // Declares the element's own namespace object, so the URI appears once and its & has to come
    // out as &amp;.
    a->addInScopeNamespace(core, a->auxNamespace(), core->publicNamespace());
    EXPECT_EQ(markup(a), "<p:a xmlns:p=\"urn:x?a=1&amp;b=2\"/>");
}

// Inserting without detaching leaves a node in two child lists, so a
// parent inserted below it closes a cycle: every recursive walk checks the
// stack limit at each level, and the player's stack-overflow error ends it.
TEST_F(XmlSerializerTest, EveryRecursiveWalkChecksTheStackLimit)
{
    XmlElementNode* first = element("p1");
    XmlElementNode* shared = element("x", nullptr, first);
    XmlElementNode* second = element("p2");
    // After this, first still lists shared as its child while shared names second as its parent.
    // The two checks below pin down both halves of that state.
    second->insertChildren(toplevel, 0, xmlAtom(shared));
    EXPECT_EQ(first->childAt(0), shared);
    EXPECT_EQ(shared->parent(), second);
    // Now first contains shared and shared contains first: a walk down from either would not end
    // by itself.
    shared->insertChildren(toplevel, 0, xmlAtom(first));
    EXPECT_EQ(shared->childAt(0), first);

    // The walks below use these finite trees rather than the cycle. With the limit forced, one
    // level is enough to show that a walk performs the check.
    XmlElementNode* tree = element("a");
    element("b", nullptr, tree);
    XmlElementNode* other = element("a");
    element("b", nullptr, other);
    Multiname any;
    // The walk that disposes of other comes last, since deepEquals needs that tree intact.
    const std::function<void()> walks[] = {
        [&] { XmlSerializer::toXMLString(toplevel, tree); },
        [&] { tree->deepCopy(core, toplevel, core->publicNamespace()); },
        [&] { tree->deepEquals(core, toplevel, other); },
        [&] { xml(tree)->descendants(any); },
        [&] { XmlMethods::normalize(xml(tree), nullptr); },
        [&] { XmlMethods::removeNamespace(xml(tree), str("urn:n")->toAtom(), nullptr); },
        [&] { xml(other)->dispose(); },
    };
    for (const auto& walk : walks) {
        const int before = core->overflows();
        // With the highest possible address as limit, any real stack position counts as past it,
        // so the first check in the walk must report an overflow. It is set anew for each walk.
        core->setStackLimit(UINTPTR_MAX);
        walk();
        EXPECT_GT(core->overflows(), before);
    }
}

TEST_F(XmlSerializerTest, WithoutContentAnElementIsItsStartTag)
{
    XmlElementNode* a = element("a");
    attribute(a, "x", "1");
    element("b", nullptr, a);
    XmlSerializer serializer(toplevel);
    TVgc::RCList<Namespace> ancestors(gc, XmlSerializer::kNamespaceListCapacity);
    // With content turned off, neither the child b nor an end tag is written, and the start tag
    // closes with > instead of />. The empty ancestors list means that no namespace is in scope
    // yet.
    serializer.serializeXmlNode(a, ancestors, 0, false);
    EXPECT_EQ(text(serializer.text()), "<a x=\"1\">");
}

} // namespace
} // namespace razuvez
