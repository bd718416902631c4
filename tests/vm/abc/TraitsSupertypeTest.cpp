#include <gtest/gtest.h>

#include "TraitsFixture.h"

namespace razuvez {
namespace {

class TraitsSupertypeTest : public TraitsFixture {
protected:
    // Object, then C1 to C<depth> each extending the one before.
    void addChain(int depth)
    {
        std::string base = "Object";
        for (int i = 1; i <= depth; ++i) {
            const std::string className = "C" + std::to_string(i);
            addClass(className, base, {}, 0);
            base = className;
        }
    }

    Traits* chain(int i) { return instance(i == 0 ? "Object" : "C" + std::to_string(i)); }
};

TEST_F(TraitsSupertypeTest, EightLevelsFitTheDisplayAndTheNinthIsSecondary)
{
    addChain(9);
    loadBlock();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(chain(i)->primaryOffset(), i);
        EXPECT_EQ(chain(i)->primarySupertype(uint32_t(i)), chain(i));
    }
    Traits* deep = chain(8);
    Traits* below = chain(9);
    EXPECT_EQ(deep->primaryOffset(), Traits::kSecondaryOffset);
    EXPECT_EQ(below->primaryOffset(), Traits::kSecondaryOffset);
    // The secondary class finds itself first in the list its subclasses share.
    EXPECT_EQ(deep->secondarySupertypes()[0], deep);
    EXPECT_EQ(below->secondarySupertypes(), deep->secondarySupertypes());

    EXPECT_TRUE(below->isSubtypeOf(deep));
    EXPECT_TRUE(deep->isSubtypeOf(deep));
    EXPECT_TRUE(below->isSubtypeOf(chain(1)));
    EXPECT_TRUE(deep->isSubtypeOf(chain(0)));
    EXPECT_FALSE(deep->isSubtypeOf(below));
    EXPECT_FALSE(chain(7)->isSubtypeOf(deep));
    EXPECT_FALSE(chain(3)->isSubtypeOf(chain(4)));
}

// The secondary class's list, which its subclass shares, holds the class
// itself: resolving it must not resolve itself again.
TEST_F(TraitsSupertypeTest, ASecondaryClassAndItsSubclassResolve)
{
    addChain(9);
    loadBlock();
    EXPECT_TRUE(resolved("C8")->isResolved());
    EXPECT_TRUE(resolved("C9")->isResolved());
}

TEST_F(TraitsSupertypeTest, AnswersStayTheSameOnceCached)
{
    addChain(9);
    addInterface("I", {});
    loadBlock();
    Traits* deep = chain(8);
    Traits* below = chain(9);
    Traits* iface = instance("I");
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(below->isSubtypeOf(deep));
        EXPECT_FALSE(below->isSubtypeOf(iface));
        EXPECT_FALSE(chain(2)->isSubtypeOf(iface));
        EXPECT_TRUE(below->isSubtypeOf(deep));
    }
}

TEST_F(TraitsSupertypeTest, InterfacesAreFoundThroughTheSecondaryList)
{
    addInterface("I", {});
    addInterface("J", {}, {name("I")});
    addInterface("Other", {});
    addClass("K", "Object", {}, abcasm::InstanceFlag::Sealed, {name("J")});
    addClass("L", "K", {});
    loadBlock();
    Traits* i = instance("I");
    Traits* j = instance("J");
    Traits* k = instance("K");
    Traits* l = instance("L");
    EXPECT_EQ(i->primaryOffset(), Traits::kSecondaryOffset);
    EXPECT_TRUE(j->isSubtypeOf(i));
    EXPECT_TRUE(k->isSubtypeOf(j));
    EXPECT_TRUE(k->isSubtypeOf(i));
    EXPECT_TRUE(l->isSubtypeOf(i));
    EXPECT_FALSE(k->isSubtypeOf(instance("Other")));
    EXPECT_FALSE(i->isSubtypeOf(j));
    EXPECT_TRUE(k->hasFlag(Traits::kHasOwnInterfaces));
    EXPECT_FALSE(l->hasFlag(Traits::kHasOwnInterfaces));
    EXPECT_EQ(l->secondarySupertypes(), k->secondarySupertypes());
}

TEST_F(TraitsSupertypeTest, AnInterfaceTheBaseImplementsIsNotListedAgain)
{
    addInterface("I", {});
    addInterface("J", {});
    addClass("K", "Object", {}, abcasm::InstanceFlag::Sealed, {name("I")});
    addClass("L", "K", {}, abcasm::InstanceFlag::Sealed, {name("I"), name("J")});
    loadBlock();
    std::vector<Traits*> listed;
    for (Traits* const* p = instance("L")->secondarySupertypes(); *p; ++p)
        listed.push_back(*p);
    EXPECT_EQ(listed, (std::vector<Traits*>{instance("I"), instance("J")}));
}

TEST(BuiltinTypeRepresentationTest, CompatibleTypesShareAMachineRepresentation)
{
    struct Case {
        BuiltinType a;
        BuiltinType b;
        bool compatible;
    };
    const Case cases[] = {
        {BuiltinType::Int, BuiltinType::Int, true},        {BuiltinType::Int, BuiltinType::Uint, false},
        {BuiltinType::Any, BuiltinType::Object, true},     {BuiltinType::Void, BuiltinType::Any, true},
        {BuiltinType::Object, BuiltinType::String, false}, {BuiltinType::String, BuiltinType::Array, true},
        {BuiltinType::None, BuiltinType::Error, true},     {BuiltinType::Number, BuiltinType::None, false},
        {BuiltinType::Boolean, BuiltinType::Object, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRepresentationCompatible(c.a, c.b), c.compatible) << int(c.a) << " " << int(c.b);
        EXPECT_EQ(isRepresentationCompatible(c.b, c.a), c.compatible) << int(c.b) << " " << int(c.a);
    }
}

} // namespace
} // namespace razuvez
