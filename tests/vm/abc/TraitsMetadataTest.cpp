/*
 * Looks up metadata through class B for members that B declares itself, overrides or inherits from
 * A. A lookup goes from a name to its binding, from there to a slot index or method id, and then
 * to a position in a pool, which is null when nothing is found.
 */
#include <gtest/gtest.h>

#include "TraitsFixture.h"
#include "vm/abc/TraitsMetadata.h"

namespace razuvez {
namespace {

class TraitsMetadataTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        const uint32_t inspectable = abc.addMetadata("Inspectable", {});
        const uint32_t deprecated = abc.addMetadata("Deprecated", {{"since", "2"}});
        addClass("A", "Object",
                 {Trait::slot(name("x"), 0).withMetadata({inspectable}),
                  Trait::method(name("f"), method()).withMetadata({deprecated})});
        addClass("B", "A",
                 {Trait::slot(name("y"), 0),
                  Trait::method(name("f"), method()).withAttributes(abcasm::TraitAttr::Override),
                  Trait::setter(name("p"), setterMethod()).withMetadata({inspectable})});
        loadBlock();
    }

    bool names(const TraitsMetadata::Position& at, std::string_view metadataName)
    {
        // The null check comes first, since a member without metadata has no position to read. The
        // name is looked up in the pool that came with the position.
        return at.position && at.pool->metadataHasName(at.position, intern(metadataName));
    }
};

TEST_F(TraitsMetadataTest, MembersFindTheirMetadataAlongTheBaseChain)
{
    TraitsMetadata* md = instance("B")->getMetadata();
    EXPECT_TRUE(names(md->slotMetadata(slotIndexOf(bindingOf("B", "x"))), "Inspectable"));
    EXPECT_EQ(md->slotMetadata(slotIndexOf(bindingOf("B", "y"))).position, nullptr);
    // B's override of f has none of its own: A's is found.
    EXPECT_TRUE(names(md->methodMetadata(methodIdOf(bindingOf("B", "f"))), "Deprecated"));
    // B declares only a setter for p, yet the binding still yields a getter id, and that id must
    // have no metadata.
    const Binding p = bindingOf("B", "p");
    EXPECT_TRUE(names(md->methodMetadata(setterIdOf(p)), "Inspectable"));
    EXPECT_EQ(md->methodMetadata(getterIdOf(p)).position, nullptr);
    EXPECT_EQ(md->pool(), pool);
}

} // namespace
} // namespace razuvez
