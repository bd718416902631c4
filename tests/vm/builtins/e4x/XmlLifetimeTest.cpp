#include <gtest/gtest.h>

#include <string>

#include "XmlFixture.h"
#include "vm/builtins/e4x/XmlSerializer.h"

namespace razuvez {
namespace {

// Nodes live as long as the collector reaches them from XML values.
class XmlLifetimeTest : public XmlFixture {
protected:
    // Nothing of the tree is held but through the returned element.
    XmlElementNode* detachedTree(int32_t children)
    {
        Namespace* p = Namespace::create(gc, str("p")->toAtom(), str("http://example.org/p"), Namespace::kPublic,
                                         core->currentApiVersion());
        XmlElementNode* root = XmlElementNode::create(gc, nullptr);
        root->setQName(core, str("r"), p);
        root->addInScopeNamespace(core, p, core->publicNamespace());
        for (int32_t i = 0; i < children; ++i) {
            XmlElementNode* child = XmlElementNode::create(gc, nullptr);
            child->setQName(core, str("c"), p);
            XmlAttributeNode* attr = XmlAttributeNode::create(gc, child, core->newStringFromUtf8("v", 1));
            attr->setQName(core, str("n"), nullptr);
            child->addAttribute(attr);
            child->appendChild(XmlTextNode::create(gc, nullptr, core->newStringFromUtf8("t", 1)));
            root->appendChild(child);
        }
        return root;
    }
};

TEST_F(XmlLifetimeTest, TreesSurviveACollectionThroughTheirObjects)
{
    XmlObject* object = xml(detachedTree(3));
    XmlListObject* items = list();
    items->appendNode(detachedTree(1));
    for (int i = 0; i < 20; ++i)
        detachedTree(2);
    const std::string markup = text(object->toXMLString());
    const std::string listMarkup = text(items->toXMLString());

    // The objects themselves are pinned by the stack against the reap.
    gc->collect();

    EXPECT_EQ(text(object->toXMLString()), markup);
    EXPECT_EQ(text(items->toXMLString()), listMarkup);
    EXPECT_EQ(markup, "<p:r xmlns:p=\"http://example.org/p\">\n  <p:c n=\"v\">t</p:c>\n  <p:c n=\"v\">t</p:c>\n"
                      "  <p:c n=\"v\">t</p:c>\n</p:r>");
}

} // namespace
} // namespace razuvez
