/*
 * Pins the byte layout the writer produces from a hand-filled AbcBlock. The block goes in without
 * the builder, so the tests choose the indices freely and can also describe malformed models. Most
 * expectations cut one named section out of the written image and compare it byte for byte, which
 * also exercises the layout names.
 */
#include <gtest/gtest.h>

#include "AbcTestSupport.h"
#include "tools/abc/AbcBlock.h"
#include "tools/abc/AbcWriter.h"

namespace abcasm::test {
namespace {

TEST(AbcWriterTest, EmptyBlockIsTheVersionThenTwelveZeroCounts)
{
    AbcBlock block;
    Bytes expected{0x10, 0x00, 0x2E, 0x00};
    // Four version bytes and twelve one-byte counts make 16.
    expected.resize(16, 0);
    EXPECT_EQ(AbcWriter::write(block), expected);

    block.minorVersion = 12;
    block.majorVersion = 47;
    expected[0] = 0x0C;
    expected[2] = 0x2F;
    EXPECT_EQ(AbcWriter::write(block), expected);
}

TEST(AbcWriterTest, EveryConstantPoolKind)
{
    AbcBlock block;
    ConstantPools& pools = block.pools;
    // Pool counts are written as size plus one, so two ints give 03. -1 goes out as a full 32-bit
    // pattern in five bytes, ending in 0F; 300 is 2 * 128 + 44, hence AC 02.
    pools.ints = {-1, 300};
    // The top bit alone lands in the fifth byte as 8 << 28.
    pools.uints = {0x80000000u};
    // 0.5 is 0x3FE0000000000000, written low byte first.
    pools.doubles = {0.5};
    // String lengths count bytes, not characters: the second string is one character in two bytes.
    pools.strings = {"ab", "\xC3\xA9"};
    for (uint8_t kind : {NamespaceKind::Private, NamespaceKind::Namespace, NamespaceKind::Package, NamespaceKind::PackageInternal,
             NamespaceKind::Protected, NamespaceKind::Explicit, NamespaceKind::StaticProtected})
        pools.namespaces.push_back({kind, 1});
    pools.nsSets = {{1, 2}, {}};
    // The same fields are filled in for all ten kinds, so the expected bytes show which ones a
    // kind writes: two for QName, one for RTQName, none for RTQNameL.
    for (uint8_t kind : {MultinameKind::QName, MultinameKind::QNameA, MultinameKind::RTQName, MultinameKind::RTQNameA,
             MultinameKind::RTQNameL, MultinameKind::RTQNameLA, MultinameKind::Multiname, MultinameKind::MultinameA,
             MultinameKind::MultinameL, MultinameKind::MultinameLA})
        pools.multinames.push_back({kind, 1, 1, 1, 0, {}});
    // A type name is written as its base, a parameter count and the parameters: 1D, 1, 1, 2.
    pools.multinames.push_back({MultinameKind::TypeName, 0, 0, 0, 1, {2}});
    const AbcImage image = AbcWriter::writeImage(block);

    const std::pair<const char*, Bytes> sections[] = {
        {"int_pool", {0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xAC, 0x02}},
        {"uint_pool", {0x02, 0x80, 0x80, 0x80, 0x80, 0x08}},
        {"double_pool", {0x02, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
        {"string_pool", {0x03, 0x02, 'a', 'b', 0x02, 0xC3, 0xA9}},
        {"namespace_pool", {0x08, 0x05, 1, 0x08, 1, 0x16, 1, 0x17, 1, 0x18, 1, 0x19, 1, 0x1A, 1}},
        {"nsset_pool", {0x03, 0x02, 0x01, 0x02, 0x00}},
        {"multiname_pool", {0x0C, 0x07, 1, 1, 0x0D, 1, 1, 0x0F, 1, 0x10, 1, 0x11, 0x12, 0x09, 1, 1, 0x0E, 1, 1, 0x1B, 1, 0x1C, 1,
                               0x1D, 1, 1, 2}},
    };
    for (const auto& [name, expected] : sections)
        EXPECT_EQ(bytesOf(image, name), expected) << name;
}

TEST(AbcWriterTest, MethodInfoWithOptionalParametersAndNames)
{
    AbcBlock block;
    MethodInfo method;
    method.paramTypes = {1, 2};
    method.returnType = 3;
    method.name = 4;
    // The three flags combine to 04 | 08 | 80 = 8C. They also decide which tails follow: options
    // with a count, then parameter names without one, as their number equals the parameter count.
    method.flags = MethodFlag::NeedRest | MethodFlag::HasOptional | MethodFlag::HasParamNames;
    method.options = {{5, ValueKind::Utf8}};
    method.paramNames = {6, 7};
    // The empty second method takes four zero bytes: parameter count, return type, name and flags.
    // The method count is the plain 2, not one more as in the pools.
    block.methods = {method, MethodInfo{}};
    EXPECT_EQ(bytesOf(AbcWriter::writeImage(block), "methods"),
        (Bytes{0x02, 0x02, 0x03, 0x01, 0x02, 0x04, 0x8C, 0x01, 0x05, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00}));
}

TEST(AbcWriterTest, MetadataWritesKeysThenValues)
{
    AbcBlock block;
    // After name 1 and the pair count 2 come both keys, 0 and 2, and then both values, 3 and 4;
    // the pairs are not interleaved.
    block.metadata = {{1, {0, 2}, {3, 4}}};
    EXPECT_EQ(bytesOf(AbcWriter::writeImage(block), "metadata"), (Bytes{0x01, 0x01, 0x02, 0x00, 0x02, 0x03, 0x04}));
}

TEST(AbcWriterTest, InstancesClassesScriptsAndEveryTraitKind)
{
    AbcBlock block;
    InstanceInfo instance;
    instance.name = 1;
    instance.superName = 2;
    // Sealed and ProtectedNs give 01 | 08 = 09. The namespace index 3 follows directly after the
    // flags.
    instance.flags = InstanceFlag::Sealed | InstanceFlag::ProtectedNs;
    instance.protectedNs = 3;
    instance.interfaces = {4, 5};
    // A trait's second byte holds the attributes in the high half and the kind in the low half.
    // Final and Override on a method give 31; the setter's 43 is kind 3 with the metadata bit,
    // which withMetadata() brings along, followed by a count and the index 0. A slot with value 1
    // is followed by its value kind 03, while the constant's value index 0 ends the trait without
    // a kind.
    instance.traits = {
        Trait::slot(6, 7, {1, ValueKind::Int}),
        Trait::constant(6, 0),
        Trait::method(6, 1).withAttributes(TraitAttr::Final | TraitAttr::Override),
        Trait::getter(6, 2),
        Trait::setter(6, 3).withMetadata({0}),
        Trait::classSlot(6, 0),
        Trait::function(6, 4),
    };
    block.instances = {instance};
    block.classes = {ClassInfo{1, {}}};
    block.scripts = {ScriptInfo{2, {Trait::classSlot(1, 0)}}};
    const AbcImage image = AbcWriter::writeImage(block);

    EXPECT_EQ(bytesOf(image, "instances"),
        (Bytes{0x01, 0x01, 0x02, 0x09, 0x03, 0x02, 0x04, 0x05, 0x00, 0x07, 0x06, 0x00, 0x00, 0x07, 0x01, 0x03, 0x06, 0x06, 0x00,
            0x00, 0x00, 0x06, 0x31, 0x00, 0x01, 0x06, 0x02, 0x00, 0x02, 0x06, 0x43, 0x00, 0x03, 0x01, 0x00, 0x06, 0x04, 0x00,
            0x00, 0x06, 0x05, 0x00, 0x04}));
    // No count comes first, since the number of classes is that of the instances: these bytes are
    // the initializer 1 and zero traits.
    EXPECT_EQ(bytesOf(image, "classes"), (Bytes{0x01, 0x00}));
    EXPECT_EQ(bytesOf(image, "scripts"), (Bytes{0x01, 0x02, 0x01, 0x01, 0x04, 0x00, 0x00}));
}

TEST(AbcWriterTest, MethodBodyWithCodeExceptionsAndActivationTraits)
{
    AbcBlock block;
    MethodBody body;
    body.method = 3;
    body.maxStack = 2;
    body.localCount = 5;
    body.initScopeDepth = 1;
    body.maxScopeDepth = 4;
    body.code = {0x47};
    // The five numbers of the handler are written in order after a count of 1, and the handlers
    // come between the code and the traits.
    body.exceptions = {{0, 1, 1, 2, 3}};
    body.traits = {Trait::slot(1, 0)};
    block.bodies = {body};
    EXPECT_EQ(bytesOf(AbcWriter::writeImage(block), "bodies"),
        (Bytes{0x01, 0x03, 0x02, 0x05, 0x01, 0x04, 0x01, 0x47, 0x01, 0x00, 0x01, 0x01, 0x02, 0x03, 0x01, 0x01, 0x00, 0x00, 0x00,
            0x00}));
}

TEST(AbcWriterTest, MalformedModelIsWrittenAsItSays)
{
    AbcBlock block;
    // An unknown multiname kind writes its kind byte and nothing else, since its fields cannot be
    // known. A type name without parameters still writes its count, 0.
    block.pools.multinames = {{0x99, 1, 1, 1, 1, {1}}, {MultinameKind::TypeName, 0, 0, 0, 1, {}}};
    MethodInfo zeroOptions;
    zeroOptions.paramTypes = {0};
    // The flag is set but no option is given, so the count appears as 0; the writer goes by the
    // flag here.
    zeroOptions.flags = MethodFlag::HasOptional;
    block.methods = {zeroOptions};
    Trait unknownKind = Trait::slot(1, 2, {3, ValueKind::Int});
    // For an unknown trait kind, the name and the kind byte are written and the slot's data is
    // left out.
    unknownKind.kind = 7;
    block.instances = {InstanceInfo{}};
    block.instances[0].traits = {unknownKind};
    const AbcImage image = AbcWriter::writeImage(block);

    EXPECT_EQ(bytesOf(image, "multiname[1]"), Bytes{0x99});
    EXPECT_EQ(bytesOf(image, "multiname[2]"), (Bytes{0x1D, 0x01, 0x00}));
    EXPECT_EQ(bytesOf(image, "method[0].option_count"), Bytes{0x00});
    EXPECT_EQ(bytesOf(image, "instance[0].trait[0]"), (Bytes{0x01, 0x07}));
    // One instance without a matching class yields no bytes and no error, because the class
    // section has no count that could show the gap.
    EXPECT_EQ(bytesOf(image, "classes"), Bytes{});
}

TEST(AbcWriterTest, LayoutNamesFieldsInsideTheirEntries)
{
    AbcBlock block;
    block.pools.strings = {"x"};
    MethodInfo method;
    method.paramTypes = {0, 0};
    block.methods = {method};
    const AbcImage image = AbcWriter::writeImage(block);

    EXPECT_EQ(image.span("version").offset, 0u);
    EXPECT_EQ(image.span("string[1].bytes").length, 1u);
    const Span entry = image.span("method[0]");
    const Span param = image.span("method[0].param[1]");
    // The six bytes are parameter count, return type, two parameter types, name and flags. The
    // second type thus sits at offset 3, and without options or names the flags end the entry.
    EXPECT_EQ(entry.length, 6u);
    EXPECT_EQ(param.offset, entry.offset + 3);
    EXPECT_EQ(image.span("method[0].flags").end(), entry.end());
}

}
}
