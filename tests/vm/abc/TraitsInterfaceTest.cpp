/*
 * Checks how a class is matched against the interface it names. Interface members live in the
 * namespace interfaceNs while the class declares public ones, so a match shows as a second name
 * for the class's own binding. Some errors appear while the block loads and others only when the
 * class is resolved, and the tests keep the two apart through loadBlockError and resolveError.
 */
#include <gtest/gtest.h>

#include "TraitsFixture.h"
#include "vm/core/MultinameHashtable.h"

namespace razuvez {
namespace {

// Interface I declares its members in a namespace of its own, as compilers
// name interface members.
class TraitsInterfaceTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        interfaceNs = abc.ns(abcasm::NamespaceKind::Namespace, "I");
    }

    uint32_t member(std::string_view memberName) { return abc.qname(interfaceNs, memberName); }

    // The namespace an interface member is bound under.
    Namespace* boundNamespace(std::string_view interfaceName)
    {
        // Takes the first entry of the name table, which is the wanted one because the interfaces
        // asked about here declare a single member.
        const MultinameHashtable& names = instance(interfaceName)->getBindings()->names();
        return names.quadAt(names.next(0)).ns;
    }

    uint32_t interfaceNs = 0;
};

TEST_F(TraitsInterfaceTest, ASlotInAnInterfaceIsRefused)
{
    addInterface("I", {Trait::slot(member("x"), 0)});
    // Refused while the block loads, before any class is resolved.
    EXPECT_EQ(loadBlockError(), 1057);
}

TEST_F(TraitsInterfaceTest, PublicMethodIsBoundAgainUnderTheInterfaceNamespace)
{
    addInterface("I", {Trait::method(member("f"), method())});
    addClass("C", "Object", {Trait::method(name("f"), method())}, abcasm::InstanceFlag::Sealed, {name("I")});
    loadBlock();
    TraitsBindings* tb = instance("C")->getBindings();
    // C declares f only as a public name, so finding it under I's namespace shows that the name
    // was added for the interface. The binding equals the public one: both names lead to the same
    // dispatch id.
    const Binding viaInterface = tb->findBinding(intern("f"), boundNamespace("I"));
    EXPECT_TRUE(isMethodBinding(viaInterface));
    EXPECT_EQ(viaInterface, bindingOf("C", "f"));
    EXPECT_EQ(resolveError("C"), 0);
}

TEST_F(TraitsInterfaceTest, AccessorsImplementAccessors)
{
    addInterface("I", {Trait::getter(member("p"), method())});
    addClass("C", "Object", {Trait::getter(name("p"), method()), Trait::setter(name("p"), setterMethod())},
             abcasm::InstanceFlag::Sealed, {name("I")});
    loadBlock();
    EXPECT_EQ(resolveError("C"), 0);
    EXPECT_EQ(instance("C")->getBindings()->findBinding(intern("p"), boundNamespace("I")), bindingOf("C", "p"));
}

struct MissingCase {
    const char* label;
    uint8_t interfaceKind;
    // Kinds C declares for the public name, none for a missing member.
    std::vector<uint8_t> classKinds;
};

// GoogleTest finds this by its name and prints the label instead of the raw bytes of the case.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.label; }

class TraitsInterfaceImplementationTest : public TraitsInterfaceTest,
                                          public testing::WithParamInterface<MissingCase> {
protected:
    Trait declared(uint32_t memberName, uint8_t kind)
    {
        switch (kind) {
        case abcasm::TraitKind::Getter:
            return Trait::getter(memberName, method());
        case abcasm::TraitKind::Setter:
            return Trait::setter(memberName, setterMethod());
        default:
            return Trait::method(memberName, method());
        }
    }
};

TEST_P(TraitsInterfaceImplementationTest, IsRefusedAtResolution)
{
    addInterface("I", {declared(member("m"), GetParam().interfaceKind)});
    std::vector<Trait> traits;
    // With no kinds the loop adds nothing, and C has no m at all.
    for (uint8_t kind : GetParam().classKinds)
        traits.push_back(declared(name("m"), kind));
    addClass("C", "Object", traits, abcasm::InstanceFlag::Sealed, {name("I")});
    ASSERT_EQ(loadBlockError(), 0);
    EXPECT_EQ(resolveError("C"), 1053);
}

const MissingCase kMissingCases[] = {
    {"MethodMissing", abcasm::TraitKind::Method, {}},
    {"MethodByGetter", abcasm::TraitKind::Method, {abcasm::TraitKind::Getter}},
    {"GetterByMethod", abcasm::TraitKind::Getter, {abcasm::TraitKind::Method}},
    {"GetterBySetter", abcasm::TraitKind::Getter, {abcasm::TraitKind::Setter}},
    {"SetterByGetter", abcasm::TraitKind::Setter, {abcasm::TraitKind::Getter}},
};

// Labels become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, TraitsInterfaceImplementationTest, testing::ValuesIn(kMissingCases),
                         [](const testing::TestParamInfo<MissingCase>& info) { return info.param.label; });

} // namespace
} // namespace razuvez
