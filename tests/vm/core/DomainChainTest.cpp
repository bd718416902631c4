#include <gtest/gtest.h>

#include "vm/abc/TraitsFixture.h"
#include "vm/core/Domain.h"
#include "vm/core/Multiname.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/NamespaceSet.h"
#include "vm/exec/DomainLookup.h"

namespace razuvez {
namespace {

// A root domain, a child of it, and two distinct classes and methods of a
// loaded block to stand as their definitions.
class DomainChainTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        addClass("A", "Object", {});
        addClass("B", "Object", {});
        loadBlock();
        parent = hold(Domain::create(core, nullptr));
        child = hold(Domain::create(core, parent));
        a = instance("A");
        b = instance("B");
        ns = publicNamespace();
        widget = hold(intern("Widget"));
    }

    static uintptr_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

    Domain* parent = nullptr;
    Domain* child = nullptr;
    Traits* a = nullptr;
    Traits* b = nullptr;
    Namespace* ns = nullptr;
    String* widget = nullptr;
};

TEST_F(DomainChainTest, ChildListsItselfThenItsParentsChain)
{
    Domain* grandchild = Domain::create(core, child);
    ASSERT_EQ(grandchild->baseCount(), 3);
    EXPECT_EQ(grandchild->base(0), grandchild);
    EXPECT_EQ(grandchild->base(1), child);
    EXPECT_EQ(grandchild->base(2), parent);
    EXPECT_EQ(grandchild->parent(), child);
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(DomainChainTest, ParentsClassWinsOverTheChilds)
{
    child->namedTraits()->add(widget, ns, word(b));
    parent->namedTraits()->add(widget, ns, word(a));

    EXPECT_EQ(DomainLookup::lookupClassInDomains(child, widget, ns, true), a);
    // Remembered where it was found and where it was asked for.
    EXPECT_EQ(child->traitsCache()->get(widget, ns), word(a));
    EXPECT_EQ(parent->traitsCache()->get(widget, ns), word(a));
    EXPECT_EQ(DomainLookup::lookupClassInDomains(parent, widget, ns, false), a);
}

TEST_F(DomainChainTest, ParentsClassWinsForTheChildsPools)
{
    pool->setDomain(child);
    child->namedTraits()->add(widget, ns, word(b));
    parent->namedTraits()->add(widget, ns, word(a));

    EXPECT_EQ(DomainLookup::lookupClassInPoolCached(pool, widget, ns), a);
    EXPECT_EQ(pool->cachedTraits()->get(widget, ns), word(a));
    EXPECT_EQ(DomainLookup::lookupClassByMultiname(pool, Multiname(ns, widget)), a);
}

TEST_F(DomainChainTest, ParentsScriptWinsOverTheChilds)
{
    MethodInfo* parentScript = pool->methodAt(0);
    MethodInfo* childScript = pool->methodAt(1);
    DomainLookup::defineScriptInDomain(child, widget, ns, childScript);
    DomainLookup::defineScriptInDomain(parent, widget, ns, parentScript);

    EXPECT_EQ(DomainLookup::lookupScriptInDomains(child, widget, ns, true), parentScript);
    Namespace* foundNs = nullptr;
    EXPECT_EQ(DomainLookup::lookupScriptInDomainsByMultiname(child, Multiname(ns, widget), foundNs), parentScript);
    EXPECT_EQ(foundNs, ns);
}

TEST_F(DomainChainTest, DefinitionOfANameTheChainHasIsNotAdded)
{
    pool->setDomain(child);
    parent->namedTraits()->add(widget, ns, word(a));
    DomainLookup::defineClassInDomain(pool, widget, ns, b);
    DomainLookup::defineClassInPool(pool, widget, ns, b);

    EXPECT_EQ(child->namedTraits()->get(widget, ns), 0u);
    EXPECT_EQ(pool->loadedTraits()->get(widget, ns), 0u);
}

TEST_F(DomainChainTest, CachedAnswerOfABaseIsCopiedToTheAskingDomain)
{
    Domain* grandchild = Domain::create(core, child);
    parent->namedTraits()->add(widget, ns, word(a));
    ASSERT_EQ(DomainLookup::lookupClassInDomains(child, widget, ns, true), a);

    EXPECT_EQ(DomainLookup::lookupClassInDomains(grandchild, widget, ns, true), a);
    EXPECT_EQ(grandchild->traitsCache()->get(widget, ns), word(a));
}

TEST_F(DomainChainTest, MultinameLookupsThatFindNoSingleClass)
{
    pool->setDomain(child);
    Namespace* other = core->internNamespace(core->newNamespace(intern("other"), Namespace::kPublic, PoolObject::kNativeApiVersion));
    child->namedTraits()->add(widget, ns, word(a));
    child->namedTraits()->add(widget, other, word(b));
    NamespaceSet* both = core->newNamespaceSet(2);
    both->setAt(0, ns);
    both->setAt(1, other);
    NamespaceSet* none = core->newNamespaceSet(1);
    none->setAt(0, core->internNamespace(core->newNamespace(intern("elsewhere"), Namespace::kPublic, PoolObject::kNativeApiVersion)));

    EXPECT_EQ(DomainLookup::lookupClassByMultiname(pool, Multiname(both, widget)), DomainLookup::ambiguousTraits());
    EXPECT_EQ(DomainLookup::lookupClassByMultiname(pool, Multiname(none, widget)), nullptr);
    EXPECT_EQ(DomainLookup::lookupClassByMultiname(pool, Multiname(ns, nullptr)), nullptr);
}

} // namespace
} // namespace razuvez
