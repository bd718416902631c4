#include <gtest/gtest.h>

#include "vm/abc/TraitsFixture.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/gc/GCRoot.h"

namespace razuvez {
namespace {

class MethodBindingTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        member = method();
        loose = method();
        abc.addBody(loose);
        addClass("A", "Object", {Trait::method(name("f"), member)});
        addClass("B", "Object", {});
        loadBlock();
        scopeRoot.emplace(gc, &scope, sizeof scope);
        scope = ScopeTypes::create(gc, instance("B"), nullptr, nullptr, 0, nullptr, nullptr);
    }

    void TearDown() override
    {
        scopeRoot.reset();
        TraitsFixture::TearDown();
    }

    MethodInfo* at(uint32_t id) { return pool->methodAt(int32_t(id)); }

    uint32_t member = 0;
    uint32_t loose = 0;
    ScopeTypes* scope = nullptr;
    std::optional<TVgc::GCRoot> scopeRoot;
};

TEST_F(MethodBindingTest, AMethodOfAClassKeepsItsFirstDeclarer)
{
    MethodInfo* m = at(member);
    EXPECT_EQ(m->declaringTraits(), instance("A"));
    EXPECT_TRUE(m->flags() & MethodInfo::kBoundToClass);
    EXPECT_FALSE(m->makeMethodOf(instance("B")));
    EXPECT_EQ(m->declaringTraits(), instance("A"));
    EXPECT_EQ(m->declaringScope(), nullptr);
}

TEST_F(MethodBindingTest, AFunctionIsDeclaredByItsScope)
{
    MethodInfo* f = at(loose);
    f->makeFunction(toplevel, scope);
    EXPECT_EQ(f->declaringScope(), scope);
    EXPECT_EQ(f->declaringTraits(), instance("B"));
    EXPECT_TRUE(f->flags() & MethodInfo::kIsFunction);
    EXPECT_TRUE(f->isResolved());
    EXPECT_FALSE(f->makeMethodOf(instance("A")));
    EXPECT_EQ(f->declaringScope(), scope);
}

TEST_F(MethodBindingTest, AFunctionWithoutScopeHasNoDeclaringTraits)
{
    MethodInfo* f = at(loose);
    f->makeFunction(toplevel, nullptr);
    EXPECT_EQ(f->declaringTraits(), nullptr);
    EXPECT_FALSE(f->makeMethodOf(instance("A")));
}

TEST_F(MethodBindingTest, AMethodBoundToAClassCannotBecomeAFunction)
{
    EXPECT_EQ(verifyErrorOf([&] { at(member)->makeFunction(toplevel, scope); }), 1107);
    EXPECT_EQ(at(member)->declaringTraits(), instance("A"));
}

TEST_F(MethodBindingTest, ActivationTraitsComeDirectOrThroughAScope)
{
    MethodInfo* f = at(loose);
    EXPECT_EQ(f->activationTraits(), nullptr);
    f->setActivationTraits(instance("A"));
    EXPECT_EQ(f->activationTraits(), instance("A"));
    f->setActivationScope(scope);
    EXPECT_EQ(f->activationTraits(), instance("B"));
}

TEST_F(MethodBindingTest, TheInitialiserIsKnownByItsTraits)
{
    Traits* a = instance("A");
    EXPECT_TRUE(a->init()->isInitializerOf(a));
    EXPECT_FALSE(at(member)->isInitializerOf(a));
    EXPECT_FALSE(a->init()->isInitializerOf(nullptr));
}

} // namespace
} // namespace razuvez
