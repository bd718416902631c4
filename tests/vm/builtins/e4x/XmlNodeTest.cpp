/*
 * Builds small node trees by hand, without the parser, and checks the node layer by itself: child
 * storage, names, deep equality, content kinds, in-scope namespaces and deep copies. The fixture's
 * helpers make the nodes, and passing a parent to one also links the new node into that parent.
 * Each test works on nodes of its own, while core, toplevel, gc and the XML settings come from the
 * fixture. Tests that run a table of cases add the case label to the assertion, so a failure names
 * its row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "XmlFixture.h"
#include "vm/core/Multiname.h"
#include "vm/gc/RCList.h"

namespace razuvez {
namespace {

using XmlNodeTest = XmlFixture;

TEST_F(XmlNodeTest, ChildrenKeepTheirOrderThroughEveryStorageForm)
{
    XmlElementNode* a = element("a");
    XmlTextNode* first = textNode("1", a);
    EXPECT_EQ(a->numChildren(), 1u);
    EXPECT_EQ(a->childAt(0), first);
    // An index equal to the child count yields null instead of failing, so looking one past the
    // end is allowed.
    EXPECT_EQ(a->childAt(1), nullptr);
    EXPECT_EQ(first->parent(), a);

    XmlTextNode* second = textNode("2", a);
    XmlTextNode* inserted = textNode("0");
    // Inserting at 0 shifts the rest: first moves from index 0 to 1 and second from 1 to 2, which
    // childIndex must report as well.
    a->insertChildAt(0, inserted);
    ASSERT_EQ(a->numChildren(), 3u);
    EXPECT_EQ(a->childAt(0), inserted);
    EXPECT_EQ(a->childAt(1), first);
    EXPECT_EQ(a->childAt(2), second);
    EXPECT_EQ(second->childIndex(), 2);

    // Removal cuts the link in both directions. The removed node ends with a null parent and index
    // -1, and second closes the gap by moving from 2 to 1.
    a->removeChildAtIndex(1);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(first->childIndex(), -1);
    EXPECT_EQ(a->numChildren(), 2u);
    EXPECT_EQ(a->childAt(1), second);
    // With two children left, index 5 is past the end and the call removes nothing.
    a->removeChildAtIndex(5);
    EXPECT_EQ(a->numChildren(), 2u);
}

TEST_F(XmlNodeTest, SettingAChildOfAnEmptyElementMakesTheList)
{
    XmlElementNode* a = element("a");
    XmlTextNode* t = textNode("t");
    // Index 0 may be set although the element has no child yet, so here the set acts as an append.
    a->setChildAt(0, t);
    EXPECT_EQ(a->numChildren(), 1u);
    EXPECT_EQ(a->childAt(0), t);

    XmlElementNode* b = element("b");
    XmlTextNode* inlineChild = textNode("x", b);
    // Index 0 is already taken by the text added through textNode, so the set replaces that child
    // and the count stays at 1.
    b->setChildAt(0, t);
    EXPECT_EQ(b->numChildren(), 1u);
    EXPECT_EQ(b->childAt(0), t);
    EXPECT_NE(b->childAt(0), inlineChild);
}

TEST_F(XmlNodeTest, NamesOutsideThePublicNamespaceNeedTheAuxRecord)
{
    Namespace* other = ns("p", "http://example.org/p");
    XmlElementNode* plain = element("a", core->publicNamespace());
    XmlElementNode* qualified = element("b", other);
    XmlAttributeNode* attr = attribute(plain, "id", "7");

    Multiname name;
    // An element in the public namespace stores no namespace of its own. getQName then reports the
    // public namespace, the one handed in, and leaves the name unqualified.
    ASSERT_TRUE(plain->getQName(name, core->publicNamespace()));
    EXPECT_EQ(plain->auxNamespace(), nullptr);
    EXPECT_FALSE(name.isQualified());
    EXPECT_EQ(name.namespaceAt(0), core->publicNamespace());

    // The same Multiname is filled again, so getQName has to overwrite the flags and the namespace
    // left by the previous query.
    ASSERT_TRUE(qualified->getQName(name, core->publicNamespace()));
    EXPECT_TRUE(name.isQualified());
    EXPECT_EQ(name.namespaceAt(0), other);
    EXPECT_EQ(text(name.name()), "b");

    ASSERT_TRUE(attr->getQName(name, core->publicNamespace()));
    EXPECT_TRUE(name.isAttribute());
    // A text node has no name, which getQName signals by returning false, so callers must test the
    // result before they use the name.
    EXPECT_FALSE(textNode("t")->getQName(name, core->publicNamespace()));

    // A null namespace does not mean "keep the old one": renaming b to c this way also drops the
    // namespace p.
    qualified->setQName(core, str("c"), nullptr);
    EXPECT_EQ(text(qualified->localName()), "c");
    EXPECT_EQ(qualified->auxNamespace(), nullptr);
}

TEST_F(XmlNodeTest, DeepEqualityComparesStructureNamesAndValues)
{
    // Each case builds two trees; the first of each pair is <a x="1" y="2"><b>t</b></a>.
    auto reference = [&] {
        // Every call builds new nodes, so in the first case the two sides are equal by content and
        // not because they are the same object.
        XmlElementNode* a = element("a");
        attribute(a, "x", "1");
        attribute(a, "y", "2");
        textNode("t", element("b", nullptr, a));
        return a;
    };
    struct Case {
        const char* what;
        // A builder instead of a finished node, so each tree is made only when its case runs.
        std::function<XmlElementNode*()> other;
        bool equal;
    };
    const Case cases[] = {
        {"the same tree", reference, true},
        {"attributes in another order",
         [&] {
             // Attributes carry no order in XML, so y before x must still compare equal.
             XmlElementNode* a = element("a");
             attribute(a, "y", "2");
             attribute(a, "x", "1");
             textNode("t", element("b", nullptr, a));
             return a;
         },
         true},
        {"another attribute value",
         [&] {
             XmlElementNode* a = element("a");
             attribute(a, "x", "1");
             attribute(a, "y", "3");
             textNode("t", element("b", nullptr, a));
             return a;
         },
         false},
        {"another text",
         [&] {
             XmlElementNode* a = element("a");
             attribute(a, "x", "1");
             attribute(a, "y", "2");
             textNode("u", element("b", nullptr, a));
             return a;
         },
         false},
        {"a name in another namespace",
         [&] {
             // Only the namespace of the outer element differs here; its local name, its
             // attributes and its content match the reference.
             XmlElementNode* a = element("a", ns("p", "http://example.org/p"));
             attribute(a, "x", "1");
             attribute(a, "y", "2");
             textNode("t", element("b", nullptr, a));
             return a;
         },
         false},
        {"one attribute fewer",
         [&] {
             XmlElementNode* a = element("a");
             attribute(a, "x", "1");
             textNode("t", element("b", nullptr, a));
             return a;
         },
         false},
        {"a CDATA child in place of the text",
         [&] {
             XmlElementNode* a = element("a");
             attribute(a, "x", "1");
             attribute(a, "y", "2");
             // The characters are the same, but a CDATA section is another node kind than text,
             // and that alone makes the trees unequal.
             leaf<XmlCDataNode>("t", element("b", nullptr, a));
             return a;
         },
         false},
    };
    for (const Case& c : cases) {
        XmlElementNode* left = reference();
        XmlElementNode* right = c.other();
        EXPECT_EQ(left->deepEquals(core, toplevel, right), c.equal) << c.what;
        // The swapped call catches a one-sided comparison. In the case with one attribute fewer,
        // each attribute of the smaller tree has its equal in the larger one, so a walk over the
        // smaller side alone would find no difference.
        EXPECT_EQ(right->deepEquals(core, toplevel, left), c.equal) << c.what;
    }
}

TEST_F(XmlNodeTest, ChildrenInAnotherOrderAreNotEqual)
{
    // Left holds b then c, right holds c then b. Unlike attributes, children are compared by
    // position, so the same set of names is not enough.
    XmlElementNode* left = element("a");
    element("b", nullptr, left);
    element("c", nullptr, left);
    XmlElementNode* right = element("a");
    element("c", nullptr, right);
    element("b", nullptr, right);
    EXPECT_FALSE(left->deepEquals(core, toplevel, right));
    EXPECT_TRUE(left->deepEquals(core, toplevel, left));
}

TEST_F(XmlNodeTest, SimpleContentMeansNoElementChild)
{
    XmlElementNode* withText = element("a");
    textNode("t", withText);
    leaf<XmlCommentNode>("c", withText);
    XmlElementNode* withElement = element("a");
    element("b", nullptr, withElement);
    struct Case {
        const char* what;
        XmlNode* node;
        bool simple;
        bool complex;
    };
    // The two answers are not opposites: a comment or a processing instruction is neither simple
    // nor complex, so one can't be derived by negating the other. An empty element counts as
    // simple, and a comment beside text does not change that.
    const Case cases[] = {
        {"text", textNode("t"), true, false},
        {"attribute", attribute(element("e"), "x", "1"), true, false},
        {"comment", leaf<XmlCommentNode>("c"), false, false},
        {"processing instruction", instruction("t", "d"), false, false},
        {"empty element", element("a"), true, false},
        {"element with text and comment", withText, true, false},
        {"element with an element", withElement, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.node->hasSimpleContent(), c.simple) << c.what;
        EXPECT_EQ(c.node->hasComplexContent(), c.complex) << c.what;
    }
}

TEST_F(XmlNodeTest, InScopeNamespaceDeclarationsFollowThePrefixRules)
{
    XmlElementNode* a = element("a");
    // The element's name has no URI. A default namespace declared on it would pull that unprefixed
    // name into the namespace once written out, so the declaration is dropped.
    a->addInScopeNamespace(core, ns("", "http://example.org/d"), core->publicNamespace());
    EXPECT_EQ(a->numNamespaces(), 0u) << "an empty prefix on a name with the empty URI";
    a->addInScopeNamespace(core, ns(nullptr, "http://example.org/u"), core->publicNamespace());
    EXPECT_EQ(a->numNamespaces(), 0u) << "no prefix";

    // The same prefix with another URI replaces the earlier declaration, because one element can't
    // bind a prefix twice. The count stays at 1 and the entry is the new object itself.
    a->addInScopeNamespace(core, ns("p", "http://example.org/1"), core->publicNamespace());
    Namespace* replacement = ns("p", "http://example.org/2");
    a->addInScopeNamespace(core, replacement, core->publicNamespace());
    ASSERT_EQ(a->numNamespaces(), 1u);
    EXPECT_EQ(a->getNamespaceAt(0), replacement);

    a->addInScopeNamespace(core, ns("p", "http://example.org/2"), core->publicNamespace());
    EXPECT_EQ(a->numNamespaces(), 2u) << "an equal declaration is appended again";
}

TEST_F(XmlNodeTest, ADeclarationTakesItsPrefixFromTheElementsName)
{
    Namespace* prefixed = ns("p", "http://example.org/p");
    XmlElementNode* a = element("a", prefixed);
    XmlAttributeNode* attr = attribute(a, "x", "1", prefixed);
    // The declaration is a separate object with the same prefix and URI as both names. Adding it
    // clears the prefix on the element's name and on the attribute's name, but keeps the URI, so
    // what the names refer to does not change.
    a->addInScopeNamespace(core, ns("p", "http://example.org/p"), core->publicNamespace());
    ASSERT_NE(a->auxNamespace(), nullptr);
    EXPECT_EQ(a->auxNamespace()->prefix(), undefinedAtom);
    EXPECT_EQ(text(a->auxNamespace()->uri()), "http://example.org/p");
    EXPECT_EQ(attr->auxNamespace()->prefix(), undefinedAtom);
}

TEST_F(XmlNodeTest, NearerDeclarationsHideFartherOnesWithTheSamePrefix)
{
    XmlElementNode* root = element("r");
    XmlElementNode* child = element("c", nullptr, root);
    Namespace* far = ns("p", "http://example.org/far");
    Namespace* near = ns("p", "http://example.org/near");
    Namespace* other = ns("q", "http://example.org/q");
    root->addInScopeNamespace(core, far, core->publicNamespace());
    root->addInScopeNamespace(core, other, core->publicNamespace());
    child->addInScopeNamespace(core, near, core->publicNamespace());

    TVgc::RCList<Namespace> found(gc, 4);
    // The nearer element wins: near from child takes the prefix p, so far from root is left out,
    // while q has no rival and is added. Three declarations give two entries, nearest first.
    child->collectInScopeNamespaces(found);
    ASSERT_EQ(found.length(), 2u);
    EXPECT_EQ(found.get(0), near);
    EXPECT_EQ(found.get(1), other);
}

TEST_F(XmlNodeTest, DeepCopiesFollowTheSettingsForCommentsAndInstructions)
{
    Namespace* p = ns("p", "http://example.org/p");
    XmlElementNode* a = element("a", p);
    a->addInScopeNamespace(core, p, core->publicNamespace());
    attribute(a, "x", "1", p);
    textNode("t", element("b", nullptr, a));
    leaf<XmlCommentNode>("c", a);
    instruction("t", "d", a);
    XmlElementNode* parent = element("root");
    // The source gets a parent so that the null parent of the copy below means something: a copy
    // is detached even when its source is not.
    parent->appendChild(a);

    // With the settings as the test finds them, the comment and the instruction are skipped, so
    // three children become one.
    XmlNode* ignoring = keep(a->deepCopy(core, toplevel, core->publicNamespace()));
    EXPECT_EQ(ignoring->parent(), nullptr);
    EXPECT_EQ(ignoring->numChildren(), 1u);
    // The Namespace object is shared between copy and source. Attributes and children are new
    // nodes, with the copy as their parent.
    EXPECT_EQ(ignoring->getNamespaceAt(0), a->getNamespaceAt(0));
    EXPECT_EQ(ignoring->getAttributeAt(0)->parent(), ignoring);
    EXPECT_NE(ignoring->childAt(0), a->childAt(0));
    EXPECT_FALSE(ignoring->deepEquals(core, toplevel, a));

    // The settings take effect when a copy is made, so they must change before the second call.
    // The same source now yields all three children, in order, and compares equal.
    xmlSettings()->setSetting(XmlClass::kIgnoreComments, false);
    xmlSettings()->setSetting(XmlClass::kIgnoreProcessingInstructions, false);
    XmlNode* keeping = keep(a->deepCopy(core, toplevel, core->publicNamespace()));
    EXPECT_EQ(keeping->numChildren(), 3u);
    EXPECT_TRUE(keeping->deepEquals(core, toplevel, a));
    EXPECT_EQ(keeping->childAt(2)->getKind(), XmlNode::kProcessingInstruction);
    // The local name of a processing instruction is its target, here t, and not its data d.
    EXPECT_EQ(text(keeping->childAt(2)->localName()), "t");
}

} // namespace
} // namespace razuvez
