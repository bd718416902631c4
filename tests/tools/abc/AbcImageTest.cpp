/*
 * Checks edits on an assembled image whose elements are found by name, such as "method[0].flags".
 * Each test takes its own image from the builder, notes spans, edits, and compares spans and bytes
 * afterwards. An edit that changes a length must shift what follows and resize what encloses it,
 * so spans read earlier go stale and have to be asked for again.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "AbcTestSupport.h"
#include "tools/abc/AbcBuilder.h"

namespace abcasm::test {
namespace {

class AbcImageTest : public ::testing::Test {
protected:
    AbcImageTest()
    {
        MethodSpec spec;
        // One typed parameter gives the method a nonempty param list and puts a namespace, strings
        // and a multiname into the pools for the tests to edit.
        spec.params = {Parameter{builder.qname(builder.ns(NamespaceKind::Package, ""), "int"), "", {}}};
        builder.addBody(builder.addMethod(spec));
    }

    AbcBuilder builder;
};

TEST_F(AbcImageTest, PatchU30ReencodesAndMovesWhatFollows)
{
    AbcImage image = builder.image();
    const Span methods = image.span("methods");
    const Span returnType = image.span("method[0].return_type");
    const Span bodies = image.span("bodies");
    const size_t size = image.bytes().size();

    image.patchU30("method[0].param_count", 200);

    // 200 needs two bytes, seven bits at a time from the low end: 0x48 with the continuation bit
    // is C8, then 01. The old count of 1 took one byte, hence the growth by one everywhere below.
    EXPECT_EQ(bytesOf(image, "method[0].param_count"), (Bytes{0xC8, 0x01}));
    EXPECT_EQ(image.bytes().size(), size + 1);
    EXPECT_EQ(image.span("methods").length, methods.length + 1);
    EXPECT_EQ(image.span("method[0].return_type").offset, returnType.offset + 1);
    EXPECT_EQ(image.span("bodies").offset, bodies.offset + 1);
    // The bodies move but keep their content.
    EXPECT_EQ(bytesOf(image, "bodies"), bytesOf(builder.image(), "bodies"));
}

TEST_F(AbcImageTest, PatchU30CanWriteValuesAboveTheU30Range)
{
    AbcImage image = builder.image();
    // 0x40000000 is 2^30, one past the largest u30. It is written unmasked: four empty groups,
    // then 4 << 28.
    image.patchU30("body[0].method", 0x40000000);
    EXPECT_EQ(bytesOf(image, "body[0].method"), (Bytes{0x80, 0x80, 0x80, 0x80, 0x04}));
}

TEST_F(AbcImageTest, PatchByteOverwritesOneByte)
{
    AbcImage image = builder.image();
    const size_t size = image.bytes().size();
    // The patches chain, and neither changes a length.
    image.patchByte("namespace[1].kind", 0x99).patchByte("version.minor", 15);
    EXPECT_EQ(bytesOf(image, "namespace[1]"), (Bytes{0x99, 0x01}));
    EXPECT_EQ(image.bytes()[0], 15);
    EXPECT_EQ(image.bytes().size(), size);
}

TEST_F(AbcImageTest, TruncationForgetsElementsPastTheEnd)
{
    AbcImage image = builder.image();
    const Span bodies = image.span("bodies");
    image.truncateBefore("bodies");
    EXPECT_EQ(image.bytes().size(), bodies.offset);
    EXPECT_THROW(image.span("bodies"), std::out_of_range);
    // Scripts are stored ahead of bodies, so they survive the cut.
    EXPECT_NO_THROW(image.span("scripts"));

    AbcImage cut = builder.image();
    const Span string = cut.span("string[1]");
    cut.truncateAfter("string[1]");
    EXPECT_EQ(cut.bytes().size(), string.end());
    // The pool goes on past its first string, so the cut runs through it and its name is forgotten
    // too.
    EXPECT_THROW(cut.span("string_pool"), std::out_of_range);
    // Truncating cannot lengthen an image.
    EXPECT_THROW(cut.truncate(cut.bytes().size() + 1), std::out_of_range);
}

TEST_F(AbcImageTest, ReplaceAndInsertKeepTheLayoutInStep)
{
    AbcImage image = builder.image();
    const Span bodies = image.span("bodies");
    const Span method = image.span("method[0]");
    image.replace("method[0]", {});
    // The replaced element keeps its name with length 0, but the fields inside it are gone.
    EXPECT_EQ(image.span("method[0]").length, 0u);
    EXPECT_THROW(image.span("method[0].flags"), std::out_of_range);
    EXPECT_EQ(image.span("bodies").offset, bodies.offset - method.length);

    image.insertBefore("bodies", {0xAA, 0xBB});
    // Inserted bytes land in front of the element without joining it: its offset moves by 2, and
    // its content stays equal.
    EXPECT_EQ(image.bytes()[image.span("bodies").offset - 2], 0xAA);
    EXPECT_EQ(bytesOf(image, "bodies"), bytesOf(builder.image(), "bodies"));

    image.append({0x01});
    EXPECT_EQ(image.bytes().back(), 0x01);
}

TEST_F(AbcImageTest, UnknownElementNamesThrow)
{
    AbcImage image = builder.image();
    // EXPECT_THROW would not look at the message, so the exception is caught by hand; FAIL()
    // covers the case that nothing is thrown.
    try {
        image.patchByte("method[9].flags", 0);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "no element named method[9].flags");
    }
}

}
}
