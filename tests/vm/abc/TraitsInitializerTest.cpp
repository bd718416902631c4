/*
 * Builds one method body whose activation traits carry a given list of slots, then looks at the
 * method that init() gives for them. The type classes are declared in SetUp, before the body is
 * added, and activationWith loads and resolves, so each test calls it once. The slots' starting
 * values decide the outcome: null or a MethodInfo.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TraitsFixture.h"
#include "vm/core/MethodInfo.h"

namespace razuvez {
namespace {

// Activation traits have no initialiser of their own: one is made when a slot
// needs a value other than all zero bits.
class TraitsInitializerTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        addBuiltinTypeClasses();
    }

    Traits* activationWith(std::vector<Trait> traits)
    {
        const uint32_t m = method();
        abcasm::MethodBody body;
        body.method = m;
        body.traits = std::move(traits);
        abc.addBody(body);
        loadBlock();
        applyBuiltinTypes();
        Traits* activation = pool->methodAt(int32_t(m))->activationTraits();
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(verifyErrorOf([&] { activation->resolveTraitsSignatures(toplevel); }), 0);
        return activation;
    }
};

TEST_F(TraitsInitializerTest, SlotsThatStartAsZeroNeedNoInitializer)
{
    // An explicit default of false is still all zero bits, so b asks for nothing.
    Traits* activation = activationWith({Trait::slot(name("i"), name("int")), Trait::slot(name("s"), name("String")),
                                         Trait::slot(name("b"), name("Boolean"), abc.falseValue())});
    EXPECT_EQ(activation->init(), nullptr);
}

TEST_F(TraitsInitializerTest, ANumberSlotGetsAnInitializerThatOnlyReturns)
{
    // The int slot needs no initialiser, so n brings it about: a Number starts as NaN, whose bits
    // are not zero.
    Traits* activation = activationWith({Trait::slot(name("i"), name("int")), Trait::slot(name("n"), name("Number"))});
    MethodInfo* init = activation->init();
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->methodId(), -1);
    EXPECT_EQ(init->declaringTraits(), activation);
    EXPECT_TRUE(init->flags() & MethodInfo::kResolved);
    const uint8_t body[] = {2, 1, 1, 1, 1, 0x47, 0, 0};
    EXPECT_EQ(std::memcmp(init->abcBody(), body, sizeof body), 0);
}

TEST_F(TraitsInitializerTest, NonZeroDefaultsAndUntypedSlotsNeedAnInitializer)
{
    // Only the default of 7 differs from the int slot that needs no initialiser.
    EXPECT_NE(activationWith({Trait::slot(name("i"), name("int"), abc.intValue(7))})->init(), nullptr);
}

TEST_F(TraitsInitializerTest, UntypedSlotsStartUndefinedAndNeedAnInitializer)
{
    EXPECT_NE(activationWith({Trait::slot(name("a"), 0)})->init(), nullptr);
}

} // namespace
} // namespace razuvez
