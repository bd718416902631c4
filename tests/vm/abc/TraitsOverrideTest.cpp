/*
 * Checks which redeclarations of a base member are accepted, at which stage the others are
 * refused, and which dispatch id or slot the accepted ones get. Conflicts of kind, attribute, name
 * or slot id show up while the block loads. Final methods and differing signatures pass the load
 * and fail once the subclass is resolved. Where a test reads the console, the verbose flag must be
 * set before the stage that reports.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "TraitsFixture.h"
#include "vm/core/MethodInfo.h"

namespace razuvez {
namespace {

namespace TraitAttr = abcasm::TraitAttr;
namespace TraitKind = abcasm::TraitKind;

// A member m declared in class A with the base kinds, and again in its
// subclass B with one kind, with or without the override attribute.
struct OverrideCase {
    const char* label;
    std::vector<uint8_t> baseKinds;
    uint8_t kind;
    bool withOverride;
    // 0 when B loads.
    int32_t error;
    // The kind of m's binding in B, read only when error is 0. Refused cases carry None as a
    // filler.
    BindingKind result;
};

// Lets GoogleTest name a failing case by its label.
void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.label; }

class TraitsOverrideRuleTest : public TraitsFixture, public testing::WithParamInterface<OverrideCase> {
protected:
    Trait member(uint8_t kind)
    {
        switch (kind) {
        case TraitKind::Slot:
            return Trait::slot(name("m"), 0);
        case TraitKind::Getter:
            return Trait::getter(name("m"), method());
        case TraitKind::Setter:
            return Trait::setter(name("m"), setterMethod());
        // Stands for TraitKind::Method, the one other kind in the table.
        default:
            return Trait::method(name("m"), method());
        }
    }
};

TEST_P(TraitsOverrideRuleTest, DeclarationOverBaseMember)
{
    const OverrideCase& c = GetParam();
    std::vector<Trait> baseTraits;
    for (uint8_t kind : c.baseKinds)
        baseTraits.push_back(member(kind));
    // With no base kinds, A is declared without m.
    addClass("A", "Object", baseTraits);
    // Built by the same helper as the base members, so that the declarations share the name m and
    // differ only in kind, method and attribute.
    Trait declared = member(c.kind);
    if (c.withOverride)
        declared.withAttributes(TraitAttr::Override);
    addClass("B", "A", {declared});

    ASSERT_EQ(loadBlockError(), c.error);
    // A refused block leaves no bindings to look at.
    if (c.error != 0)
        return;
    const Binding b = bindingOf("B", "m");
    EXPECT_EQ(bindingKind(b), c.result);
    const Binding inherited = bindingOf("A", "m");
    // An accepted redeclaration keeps the index of A's member. In SetterOverGetterOnly, A's getter
    // binding and B's GetSet binding have the same index, so callers that know only A reach the
    // right entry. In MethodOverNothing there is no inherited index to compare.
    if (inherited != kBindingNone) {
        EXPECT_EQ(bindingIndex(b), bindingIndex(inherited));
    }
}

// The attribute has to say whether the base already has this very accessor or method. A setter
// over a getter alone is new, so it loads without the attribute and gives 1053 with it; over a
// full pair it is the other way round for the getter, which gives 1053 without it. A base member
// of another kind is refused even with the attribute.
const OverrideCase kOverrideCases[] = {
    {"MethodOverNothing", {}, TraitKind::Method, false, 0, BindingKind::Method},
    {"OverrideOfNothing", {}, TraitKind::Method, true, 1053, BindingKind::None},
    {"GetterOverrideOfNothing", {}, TraitKind::Getter, true, 1053, BindingKind::None},
    {"MethodOverMethod", {TraitKind::Method}, TraitKind::Method, true, 0, BindingKind::Method},
    {"MethodOverMethodWithoutOverride", {TraitKind::Method}, TraitKind::Method, false, 1053, BindingKind::None},
    {"GetterOverMethod", {TraitKind::Method}, TraitKind::Getter, true, 1053, BindingKind::None},
    {"MethodOverSlot", {TraitKind::Slot}, TraitKind::Method, true, 1053, BindingKind::None},
    {"GetterOverSlot", {TraitKind::Slot}, TraitKind::Getter, false, 1053, BindingKind::None},
    {"GetterOverGetter", {TraitKind::Getter}, TraitKind::Getter, true, 0, BindingKind::Getter},
    {"GetterOverGetterWithoutOverride", {TraitKind::Getter}, TraitKind::Getter, false, 1053, BindingKind::None},
    {"SetterOverGetterOnly", {TraitKind::Getter}, TraitKind::Setter, false, 0, BindingKind::GetSet},
    {"SetterWithOverrideOverGetterOnly", {TraitKind::Getter}, TraitKind::Setter, true, 1053, BindingKind::None},
    {"GetterOverSetterOnly", {TraitKind::Setter}, TraitKind::Getter, false, 0, BindingKind::GetSet},
    {"MethodOverGetter", {TraitKind::Getter}, TraitKind::Method, true, 1053, BindingKind::None},
    {"GetterOverBothWithoutOverride", {TraitKind::Getter, TraitKind::Setter}, TraitKind::Getter, false, 1053,
     BindingKind::None},
    {"SetterOverBoth", {TraitKind::Getter, TraitKind::Setter}, TraitKind::Setter, true, 0, BindingKind::GetSet},
};

INSTANTIATE_TEST_SUITE_P(Cases, TraitsOverrideRuleTest, testing::ValuesIn(kOverrideCases),
                         [](const testing::TestParamInfo<OverrideCase>& info) { return info.param.label; });

class TraitsOverrideTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        addBuiltinTypeClasses();
    }

    // For blocks that must load. Tests that expect a refusal call loadBlockError instead.
    void load()
    {
        loadBlock();
        applyBuiltinTypes();
    }

    // A method m of A and B's override of it.
    void declareOverride(uint32_t base, uint32_t over)
    {
        addClass("A", "Object", {Trait::method(name("m"), base)});
        addClass("B", "A", {Trait::method(name("m"), over).withAttributes(TraitAttr::Override)});
    }

    // Without a value the parameter is a required one.
    abcasm::Parameter param(std::string_view typeName, std::optional<abcasm::ConstantValue> value = {})
    {
        abcasm::Parameter p;
        p.type = name(typeName);
        p.defaultValue = value;
        return p;
    }
};

TEST_F(TraitsOverrideTest, AnAccessorPairTakesTwoDispatchIds)
{
    addClass("A", "Object",
             {Trait::getter(name("p"), method()), Trait::setter(name("p"), setterMethod()),
              Trait::method(name("f"), method())});
    load();
    const Binding p = bindingOf("A", "p");
    EXPECT_EQ(bindingKind(p), BindingKind::GetSet);
    // The setter takes the id right after the getter's. If the getter has id n, the setter has n +
    // 1 and f has n + 2, which makes the three methods counted below.
    EXPECT_EQ(methodIdOf(bindingOf("A", "f")), getterIdOf(p) + 2);
    EXPECT_EQ(instance("A")->getBindings()->methodCount(), 3u);
}

TEST_F(TraitsOverrideTest, OverridingAFinalMethodIsRefusedAtResolution)
{
    addClass("A", "Object", {Trait::method(name("m"), method()).withAttributes(TraitAttr::Final)});
    addClass("B", "A", {Trait::method(name("m"), method()).withAttributes(TraitAttr::Override)});
    load();
    // The report is written during resolution, so setting the flag after the load is early enough.
    verboseTraits();
    // A resolves by itself, which pins the error on B.
    EXPECT_EQ(resolveError("A"), 0);
    EXPECT_EQ(resolveError("B"), 1053);
    EXPECT_NE(console().find("illegal override of final B"), std::string::npos);
}

TEST_F(TraitsOverrideTest, OverrideReplacesTheMethodOfItsDispatchId)
{
    declareOverride(method({param("int")}), method({param("int")}));
    load();
    Traits* a = resolved("A");
    Traits* b = resolved("B");
    // The id is read from B but used in both tables, which works because an override keeps the
    // dispatch id of the method it replaces.
    const uint32_t id = methodIdOf(bindingOf("B", "m"));
    MethodInfo* base = a->getBindings()->method(id);
    MethodInfo* over = b->getBindings()->method(id);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_NE(base, over);
    EXPECT_EQ(over->declaringTraits(), b);
}

// A method's parameter types, the last `optional` of them with the default 0,
// and its result type ("" for any).
struct OverrideSignature {
    std::vector<const char*> params;
    // Counted from the end of params, so it must not exceed their number.
    size_t optional;
    const char* result;
};

struct OverrideSignatureCase {
    const char* label;
    OverrideSignature base;
    OverrideSignature over;
    // What the verbose traits trace says of the refusal.
    const char* report;
};

void PrintTo(const OverrideSignatureCase& c, std::ostream* os) { *os << c.label; }

class TraitsOverrideSignatureTest : public TraitsOverrideTest,
                                    public testing::WithParamInterface<OverrideSignatureCase> {
protected:
    // Hides the inherited method(), hence the qualified call at the end.
    uint32_t method(const OverrideSignature& signature)
    {
        std::vector<abcasm::Parameter> params;
        // For two parameters with one optional this is 2 - 1 = 1: parameter 0 stays required and
        // parameter 1 gets the default 0. More optional ones than parameters would wrap the
        // unsigned result.
        const size_t firstOptional = signature.params.size() - signature.optional;
        for (size_t i = 0; i < signature.params.size(); ++i) {
            std::optional<abcasm::ConstantValue> value;
            if (i >= firstOptional)
                value = abc.intValue(0);
            params.push_back(param(signature.params[i], value));
        }
        return TraitsOverrideTest::method(std::move(params), *signature.result ? name(signature.result) : 0);
    }
};

TEST_P(TraitsOverrideSignatureTest, AnOverrideOfAnotherSignatureIsRefusedAtResolution)
{
    const OverrideSignatureCase& c = GetParam();
    declareOverride(method(c.base), method(c.over));
    load();
    verboseTraits();
    // The block has already loaded at this point, so signatures are compared only when B is
    // resolved.
    EXPECT_EQ(resolveError("B"), 1053);
    EXPECT_NE(console().find(c.report), std::string::npos) << console();
}

// The reports are searched for as plain text, so line breaks and spacing have to match the trace
// exactly. The first case compares one required int with two ints, the last one optional, hence 1
// and 0 against 2 and 1. In the last case the first parameters agree and the second, String
// against Number, is reported as param 2.
const OverrideSignatureCase kOverrideSignatureCases[] = {
    {"OneMoreOptionalParameter", {{"int"}, 0, ""}, {{"int", "int"}, 1, ""},
     "param count mismatch\n   virt params=1 optional=0\n   over params=2 optional=1\n"},
    {"AnotherResultType", {{}, 0, "int"}, {{}, 0, "String"}, "return types dont match\n   virt int"},
    {"AnotherParameterType", {{"int", "String"}, 0, ""}, {{"int", "Number"}, 0, ""},
     "param 2 incompatible\n   virt String"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TraitsOverrideSignatureTest, testing::ValuesIn(kOverrideSignatureCases),
                         [](const testing::TestParamInfo<OverrideSignatureCase>& info) { return info.param.label; });

TEST_F(TraitsOverrideTest, SlotIdInsideTheBaseSlotsIsAnIllegalOverride)
{
    // The names x and y differ, so the shared id is the only conflict.
    Trait baseSlot = Trait::slot(name("x"), 0);
    baseSlot.id = 1;
    Trait clash = Trait::slot(name("y"), 0);
    clash.id = 1;
    addClass("A", "Object", {baseSlot});
    addClass("B", "A", {clash});
    EXPECT_EQ(loadBlockError(), 1053);
}

TEST_F(TraitsOverrideTest, SlotIdsOfASubclassContinueAfterTheBaseSlots)
{
    Trait baseSlot = Trait::slot(name("x"), 0);
    baseSlot.id = 1;
    Trait own = Trait::slot(name("y"), 0);
    // Id 1 belongs to A's x, which makes 2 the first id free for B. Ids in the block count from 1
    // and binding indexes from 0, so id 2 is bound as index 1.
    own.id = 2;
    addClass("A", "Object", {baseSlot});
    addClass("B", "A", {own});
    ASSERT_EQ(loadBlockError(), 0);
    EXPECT_EQ(bindingOf("B", "y"), makeBinding(BindingKind::VarSlot, 1));
}

TEST_F(TraitsOverrideTest, ANameBoundTwiceAsSlotIsRefused)
{
    // A variable and a constant are both slots, so the second x clashes with the first.
    addClass("A", "Object", {Trait::slot(name("x"), 0), Trait::constant(name("x"), 0)});
    EXPECT_EQ(loadBlockError(), 1107);
}

TEST_F(TraitsOverrideTest, IllegalOverridesAreShownWithTheVerboseFlag)
{
    addClass("A", "Object", {Trait::method(name("m"), method())});
    addClass("B", "A", {Trait::method(name("m"), method())});
    // Set before the load this time, because a missing override attribute is reported while
    // loading.
    verboseTraits();
    EXPECT_EQ(loadBlockError(), 1053);
    EXPECT_NE(console().find("illegal override in B: "), std::string::npos);
}

} // namespace
} // namespace razuvez
