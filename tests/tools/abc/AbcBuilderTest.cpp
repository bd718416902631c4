/*
 * Checks the builder that fills an AbcBlock and hands out indices into it. Constants, names and
 * metadata are looked up before they are entered, so equal requests share an index, while the
 * append calls skip that lookup. Methods and bodies are derived from a MethodSpec: addMethod works
 * out flags and options, and addBody takes the resulting method index to size the locals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "AbcTestSupport.h"
#include "tools/abc/AbcBuilder.h"

namespace abcasm::test {
namespace {

TEST(AbcBuilderTest, EqualPoolEntriesAreEnteredOnce)
{
    AbcBuilder b;
    EXPECT_EQ(b.intConstant(7), b.intConstant(7));
    EXPECT_EQ(b.string("a"), b.string("a"));
    const uint32_t ns = b.ns(NamespaceKind::Package, "p");
    EXPECT_EQ(b.ns(NamespaceKind::Package, "p"), ns);
    EXPECT_NE(b.ns(NamespaceKind::PackageInternal, "p"), ns);
    EXPECT_EQ(b.qname(ns, "x"), b.qname(ns, "x"));
    EXPECT_EQ(b.nsSet({1, 2}), b.nsSet({1, 2}));
    EXPECT_EQ(b.typeName(1, 1), b.typeName(1, 1));
    // The strings stand in order of first use: "p" came in with the namespace and "x" with the
    // qualified name. The two multinames below are that name and the type name.
    EXPECT_EQ(b.block().pools.strings, (std::vector<std::string>{"a", "p", "x"}));
    EXPECT_EQ(b.block().pools.multinames.size(), 2u);
}

TEST(AbcBuilderTest, DoublesAreToldApartByTheirBits)
{
    AbcBuilder b;
    // Comparing by value would fail both ways: 0.0 == -0.0 would merge two constants, and NAN !=
    // NAN would add a new entry on each request. By bits, the pool ends with 0.0, -0.0 and one
    // NaN.
    EXPECT_NE(b.doubleConstant(0.0), b.doubleConstant(-0.0));
    EXPECT_EQ(b.doubleConstant(NAN), b.doubleConstant(NAN));
    EXPECT_EQ(b.block().pools.doubles.size(), 3u);
}

TEST(AbcBuilderTest, AppendMakesANewEntryEvenForAnEqualOne)
{
    AbcBuilder b;
    const uint32_t first = b.ns(NamespaceKind::Private, "p:C");
    const uint32_t second = b.appendNamespace({NamespaceKind::Private, b.string("p:C")});
    EXPECT_NE(first, second);
    // Pool indices start at 1, so the first entry appended to an empty pool is 1.
    EXPECT_EQ(b.appendMultiname({}), 1u);
    EXPECT_EQ(b.appendMultiname({}), 2u);
    EXPECT_EQ(b.appendNsSet({0}), 1u);
}

TEST(AbcBuilderTest, AddMethodDerivesOptionalAndNameFlags)
{
    AbcBuilder b;
    MethodSpec spec;
    // The second parameter has a default, which must set HasOptional although the spec's flags
    // leave it out.
    spec.params = {Parameter{0, "a", {}}, Parameter{0, "", b.intValue(1)}};
    spec.flags = MethodFlag::Native | MethodFlag::HasParamNames;
    const MethodInfo& method = b.block().methods.at(b.addMethod(spec));
    EXPECT_EQ(method.flags, MethodFlag::Native | MethodFlag::HasOptional | MethodFlag::HasParamNames);
    EXPECT_EQ(method.options, (std::vector<ConstantValue>{{1, ValueKind::Int}}));
    // An unnamed parameter keeps its place in the list as index 0, so names still line up with
    // parameters.
    EXPECT_EQ(method.paramNames, (std::vector<uint32_t>{b.string("a"), 0}));

    MethodSpec unnamed;
    unnamed.params = {Parameter{}};
    EXPECT_EQ(b.block().methods.at(b.addMethod(unnamed)).flags, 0);
}

TEST(AbcBuilderTest, AddMethodRefusesARequiredParameterAfterAnOptionalOne)
{
    AbcBuilder b;
    MethodSpec spec;
    // A null default is still a default, so "a" is optional and the required "b" after it is
    // refused.
    spec.params = {Parameter{0, "a", AbcBuilder::nullValue()}, Parameter{0, "b", {}}};
    EXPECT_THROW(b.addMethod(spec), std::invalid_argument);
}

TEST(AbcBuilderTest, EmptyBodyHasALocalPerParameterAndForTheRestArray)
{
    AbcBuilder b;
    MethodSpec spec;
    spec.params = {Parameter{}, Parameter{}};
    spec.flags = MethodFlag::NeedRest;
    const MethodBody& body = b.block().bodies.at(b.addBody(b.addMethod(spec)));
    // One local for the receiver, two for the parameters and one for the rest array make 4;
    // without parameters the receiver's remains, as the last check shows.
    EXPECT_EQ(body.localCount, 4u);
    EXPECT_EQ(body.maxStack, 0u);
    EXPECT_TRUE(body.code.empty());
    EXPECT_EQ(b.block().bodies.at(b.addBody(b.addMethod({}))).localCount, 1u);
}

TEST(AbcBuilderTest, ConstantValuesCarryTheirKinds)
{
    AbcBuilder b;
    const uint32_t ns = b.ns(NamespaceKind::Protected, "u");
    // The value's kind follows from the namespace's own kind, which has to be looked up; an index
    // past the pool therefore throws.
    EXPECT_EQ(b.namespaceValue(ns), (ConstantValue{ns, ValueKind::ProtectedNamespace}));
    EXPECT_THROW(b.namespaceValue(ns + 1), std::out_of_range);
    // The value holds the pool index 1, not the number 5.
    EXPECT_EQ(b.uintValue(5), (ConstantValue{1, ValueKind::UInt}));
    // False has no pool entry, so its kind doubles as a nonzero index; index 0 is what undefined
    // uses.
    EXPECT_EQ(AbcBuilder::falseValue(), (ConstantValue{0x0A, ValueKind::False}));
    EXPECT_EQ(AbcBuilder::undefinedValue().index, 0u);
}

TEST(AbcBuilderTest, EqualMetadataEntriesAreEnteredOnce)
{
    AbcBuilder b;
    const uint32_t first = b.addMetadata("M", {{"k", "v"}, {"", "w"}});
    EXPECT_EQ(b.addMetadata("M", {{"k", "v"}, {"", "w"}}), first);
    EXPECT_NE(b.addMetadata("M", {{"k", "v"}}), first);
    // The empty key is stored as index 0. Metadata indices, unlike pool indices, address the list
    // directly.
    EXPECT_EQ(b.block().metadata[first].keys, (std::vector<uint32_t>{b.string("k"), 0}));
}

TEST(AbcBuilderTest, VersionWordSetsMajorAndMinor)
{
    const Bytes bytes = AbcBuilder(AbcVersion::V47_12).bytes();
    // Minor comes before major, both 16 bits with the low byte first: 12 is 0C 00 and 47 is 2F 00.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x0C, 0x00, 0x2F, 0x00}));
}

}
}
