/*
 * Loads variants of the sample block and checks how the pool turns constant pool indices into
 * strings, default values, multinames, namespaces, types and metadata. Extra entries are added to
 * the model before its bytes are written, and the indices returned then serve as keys into the
 * loaded pool. Pointer comparisons are deliberate in many places: they show that equal entries
 * yield one shared object. Refusals are compared by error id through verifyErrorOf.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AbcLoadFixture.h"
#include "SampleBlock.h"
#include "vm/abc/Traits.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"

namespace razuvez {
namespace {

using namespace abcasm;

// Adds helpers for giving a class of the block a builtin type, so that slot types can be tested
// without loading the real builtin classes.
class PoolObjectTest : public AbcLoadFixture {
protected:
    // The instance traits of the sample's class at index, given a builtin type.
    Traits* typed(PoolObject* pool, uint32_t index, BuiltinType type)
    {
        Traits* traits = pool->classAt(int32_t(index))->instanceTraits();
        // This changes the loaded traits in place, so it has to follow the load and precede the
        // call that examines the type.
        traits->setBuiltinType(type);
        return traits;
    }

    uint32_t addClass(SampleBlock& s, const char* name)
    {
        // The class needs the indices of its instance and class initializers, so both methods are
        // added first. The new class extends Object and must be added before the block is written.
        const uint32_t init = s.b.addMethod({});
        const uint32_t classInit = s.b.addMethod({});
        return s.b.addClass(instanceInfo(s.b.qname(s.publicNs, name), s.objectName, 0, init), classInfo(classInit));
    }
};

TEST_F(PoolObjectTest, EachStringIndexGivesOneInternedString)
{
    SampleBlock s;
    const uint32_t index = s.b.string("treasure");
    PoolObject* pool = load(s.bytes());
    String* first = pool->getString(int32_t(index));
    EXPECT_EQ(text(first), "treasure");
    EXPECT_EQ(pool->getString(int32_t(index)), first);
    EXPECT_EQ(core->internLatin1("treasure"), first);
    // Index 0 stands for the empty string, not for an entry of the block.
    EXPECT_EQ(pool->getString(0), core->emptyString());
    // After a collection the index must still lead to the same address with the same text.
    gc->collect();
    EXPECT_EQ(pool->getString(int32_t(index)), first);
    EXPECT_EQ(text(first), "treasure");
}

// One row of the default value table. The functions are plain pointers, so the lambdas in the rows
// cannot capture anything and receive the builder, core or pool as arguments.
struct DefaultCase {
    const char* name;
    // Any: the slot is untyped; otherwise a class of the block plays the type.
    BuiltinType type;
    // The value, as the assembler gives it.
    ConstantValue (*value)(AbcBuilder& b);
    // The id of the refusal, or 0.
    int32_t error;
    // The atom expected when accepted.
    Atom (*expected)(VmCore* core, PoolObject* pool);
};

// Accepted rows give an error of 0 and an expected atom; refused rows give an id and no atom. A
// value may change form on the way: the double 3.0 becomes the integer atom 3, while 1.5 and
// 4000000000, which is above 2147483647, do not fit an int slot. In the last row the sample has
// one double, so the index is 2 while the valid ones are 0 and 1.
const DefaultCase kDefaultCases[] = {
    {"IntSlotRefusesAFraction", BuiltinType::Int, [](AbcBuilder& b) { return b.doubleValue(1.5); }, 1102, nullptr},
    {"IntSlotTakesAWholeDoubleAsInteger", BuiltinType::Int, [](AbcBuilder& b) { return b.doubleValue(3.0); }, 0,
     [](VmCore*, PoolObject*) { return intAtom(3); }},
    {"IntSlotRefusesAnUnsignedAboveInt", BuiltinType::Int, [](AbcBuilder& b) { return b.uintValue(4000000000u); },
     1102, nullptr},
    {"UintSlotRefusesANegative", BuiltinType::Uint, [](AbcBuilder& b) { return b.intValue(-7); }, 1102, nullptr},
    {"NumberSlotDefaultsToNaN", BuiltinType::Number, [](AbcBuilder&) { return AbcBuilder::undefinedValue(); }, 0,
     [](VmCore* core, PoolObject*) { return core->nanAtom(); }},
    {"StringSlotDefaultsToNull", BuiltinType::String, [](AbcBuilder&) { return AbcBuilder::undefinedValue(); }, 0,
     [](VmCore*, PoolObject*) { return nullStringAtom; }},
    {"UntypedSlotDefaultsToUndefined", BuiltinType::Any, [](AbcBuilder&) { return AbcBuilder::undefinedValue(); },
     0, [](VmCore*, PoolObject*) { return undefinedAtom; }},
    {"BooleanSlotDefaultsToFalse", BuiltinType::Boolean, [](AbcBuilder&) { return AbcBuilder::undefinedValue(); },
     0, [](VmCore*, PoolObject*) { return falseAtom; }},
    {"BooleanSlotRefusesANumber", BuiltinType::Boolean, [](AbcBuilder& b) { return b.intValue(1); }, 1102, nullptr},
    {"StringSlotTakesAString", BuiltinType::String, [](AbcBuilder& b) { return b.stringValue("hi"); }, 0,
     [](VmCore* core, PoolObject*) { return core->internLatin1("hi")->toAtom(); }},
    {"ClassSlotTakesNullOnly", BuiltinType::None, [](AbcBuilder&) { return AbcBuilder::nullValue(); }, 0,
     [](VmCore*, PoolObject*) { return nullObjectAtom; }},
    {"ClassSlotRefusesTrue", BuiltinType::None, [](AbcBuilder&) { return AbcBuilder::trueValue(); }, 1102, nullptr},
    {"UnknownKindWithoutTypeIsCorrupt", BuiltinType::Any, [](AbcBuilder&) { return ConstantValue{1, 0x42}; },
     1107, nullptr},
    {"DoubleIndexAtTheCountIsOutOfRange", BuiltinType::Number,
     [](AbcBuilder& b) { return ConstantValue{uint32_t(b.block().pools.doubles.size() + 1), ValueKind::Double}; },
     1032, nullptr},
};

class PoolDefaultValueTest : public PoolObjectTest, public testing::WithParamInterface<DefaultCase> {};

// Runs one row: builds the value, loads the block, gives the class Typed the wanted builtin type
// and asks the pool for the default.
TEST_P(PoolDefaultValueTest, ChecksTheValueAgainstTheSlotType)
{
    const DefaultCase& c = GetParam();
    SampleBlock s;
    const uint32_t typeClass = addClass(s, "Typed");
    // Making the value may add an entry to the constant pools, so this must come before s.bytes().
    const ConstantValue value = c.value(s.b);
    PoolObject* pool = load(s.bytes());
    // A null type stands for an untyped slot. BuiltinType::None still passes real traits, which
    // makes the slot one of an ordinary class.
    Traits* type = c.type == BuiltinType::Any ? nullptr : typed(pool, typeClass, c.type);
    // Declared outside the lambda because verifyErrorOf returns only the error id.
    Atom result = 0;
    const int32_t error = verifyErrorOf([&] {
        result = pool->getDefaultValue(toplevel, int32_t(value.index), value.kind, type);
    });
    EXPECT_EQ(error, c.error);
    if (c.expected) {
        EXPECT_EQ(result, c.expected(core, pool));
    }
}

// The row's name replaces the numeric suffix of the test, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(DefaultValues, PoolDefaultValueTest, testing::ValuesIn(kDefaultCases),
                         [](const testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });

TEST_F(PoolObjectTest, MultinamesDecodeToTheirFlagsNamesAndNamespaces)
{
    SampleBlock s;
    // The four entries cover a runtime namespace on an attribute, a runtime name with a namespace
    // set, the set itself and a parameterized type, Object with Hero as its parameter.
    const uint32_t set = s.b.nsSet({s.gameNs, s.publicNs});
    const uint32_t runtimeAttribute = s.b.appendMultiname(multinameEntry(MultinameKind::RTQNameA, s.b.string("at")));
    const uint32_t late = s.b.appendMultiname(multinameEntry(MultinameKind::MultinameL, 0, set));
    const uint32_t vectorOfHero = s.b.typeName(s.objectName, s.heroName);
    PoolObject* pool = load(s.bytes());

    Multiname name;
    pool->parseMultiname(int32_t(s.heroName), name);
    EXPECT_EQ(name.flags(), uint32_t(Multiname::kQualified));
    EXPECT_EQ(text(name.name()), "Hero");
    EXPECT_EQ(name.singleNamespace(), pool->namespaceAt(int32_t(s.gameNs)));

    Multiname attribute;
    pool->parseMultiname(int32_t(runtimeAttribute), attribute);
    EXPECT_EQ(attribute.flags(), uint32_t(Multiname::kQualified | Multiname::kRuntimeNamespace | Multiname::kAttribute));

    Multiname runtimeName;
    pool->parseMultiname(int32_t(late), runtimeName);
    EXPECT_EQ(runtimeName.flags(), uint32_t(Multiname::kRuntimeName | Multiname::kNamespaceSet));
    EXPECT_EQ(runtimeName.namespaceSet(), pool->namespaceSetAt(int32_t(set)));
    // The set lists the game namespace first and the public one second, so the answer cannot rest
    // on the first member alone.
    EXPECT_TRUE(runtimeName.containsAnyPublicNamespace());

    Multiname parameterized;
    pool->parseMultiname(int32_t(vectorOfHero), parameterized);
    EXPECT_TRUE(parameterized.isParameterized());
    // The type parameter stays a multiname index; resolving it to a class is a separate step. The
    // name below is that of the generic type.
    EXPECT_EQ(parameterized.typeParameter(), s.heroName);
    EXPECT_EQ(text(parameterized.name()), "Object");

    pool->initPrecomputedMultinames();
    // Index 0 has no entry to decode, so the walk starts at 1. Each precomputed multiname must
    // agree with a fresh decoding.
    for (int32_t i = 1; i < pool->multinameCount(); ++i) {
        Multiname decoded;
        pool->parseMultiname(i, decoded);
        EXPECT_EQ(pool->precomputedMultiname(i)->flags(), decoded.flags()) << i;
        EXPECT_EQ(pool->precomputedMultiname(i)->name(), decoded.name()) << i;
    }
}

TEST_F(PoolObjectTest, TypeNamesResolveToTheBlocksOwnClasses)
{
    SampleBlock s;
    const uint32_t unknown = s.b.qname(s.gameNs, "Villain");
    PoolObject* pool = load(s.bytes());
    Traits* hero = pool->classAt(int32_t(s.hero))->instanceTraits();
    // Index 0 means no declared type and yields null without an error.
    EXPECT_EQ(pool->resolveTypeName(0, toplevel), nullptr);
    EXPECT_EQ(pool->resolveTypeName(int32_t(s.heroName), toplevel), hero);
    // Asked twice on purpose: a repeated lookup must give the same traits.
    EXPECT_EQ(pool->resolveTypeName(int32_t(s.heroName), toplevel), hero);
    // Villain is a well-formed name with no class behind it, which is refused differently from an
    // index equal to the count, the first one out of range.
    EXPECT_EQ(verifyErrorOf([&] { pool->resolveTypeName(int32_t(unknown), toplevel); }), 1014);
    EXPECT_EQ(verifyErrorOf([&] { pool->resolveTypeName(pool->multinameCount(), toplevel); }), 1032);
}

TEST_F(PoolObjectTest, NamespaceEntriesAreInternedExceptPrivateOnes)
{
    SampleBlock s;
    // Two private entries with the same name must remain separate namespaces, unlike entries of
    // the other kinds.
    const uint32_t privateA = s.b.appendNamespace({NamespaceKind::Private, s.b.string("p")});
    const uint32_t privateB = s.b.appendNamespace({NamespaceKind::Private, s.b.string("p")});
    const uint32_t internal = s.b.ns(NamespaceKind::PackageInternal, "game");
    const std::string marked = std::string("game") + "\xEE\x8A\x99";  // U+E299: API version 5
    const uint32_t versioned = s.b.ns(NamespaceKind::PackageInternal, marked);
    PoolObject* pool = load(s.bytes());

    Namespace* a = pool->namespaceAt(int32_t(privateA));
    EXPECT_NE(a, pool->namespaceAt(int32_t(privateB)));
    EXPECT_EQ(a->kind(), Namespace::kPrivate);
    EXPECT_EQ(pool->namespaceAt(int32_t(internal))->kind(), Namespace::kPackageInternal);
    Namespace* game = pool->namespaceAt(int32_t(s.gameNs));
    // Interning a freshly made namespace with the same URI, kind and version returns the pool's
    // own object. This also shows that a URI without a mark gets kNativeApiVersion.
    EXPECT_EQ(game, core->internNamespace(core->newNamespace(core->internLatin1("game"), Namespace::kPublic,
                                                             PoolObject::kNativeApiVersion)));
    Namespace* withMark = pool->namespaceAt(int32_t(versioned));
    EXPECT_EQ(text(withMark->uri()), "game");
    // The version is compared with that of a namespace made with 5, not with 5 itself, so any
    // adjustment newNamespace makes applies to both sides.
    EXPECT_EQ(withMark->apiVersion(), core->newNamespace(withMark->uri(), Namespace::kPackageInternal, 5)->apiVersion());
}

TEST_F(PoolObjectTest, TraitMetadataIsFoundByName)
{
    SampleBlock s;
    const uint32_t entry = s.b.addMetadata("Inspectable", {{"", "yes"}});
    // The first trait of Hero is the slot hp. The change must be made before the load.
    s.instance(s.hero).traits[0].withMetadata({entry});
    PoolObject* pool = load(s.bytes());
    ASSERT_EQ(pool->metadataCount(), 1);
    AbcImage image = s.image();
    // The image is written from the same model as the loaded block, so its offsets hold for the
    // loaded bytes too. Hero is instance 1, after Object, and the list begins at its count field.
    const auto list = blocks.back().data() + image.span("instance[1].trait[0].metadata_count").offset;
    EXPECT_TRUE(pool->metadataHasName(list, core->internLatin1("Inspectable")));
    EXPECT_FALSE(pool->metadataHasName(list, core->internLatin1("Transient")));
}

} // namespace
} // namespace razuvez
