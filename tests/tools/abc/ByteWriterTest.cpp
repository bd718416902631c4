/*
 * Checks the bytes that come out of a fresh writer for variable-length, signed and fixed-width
 * values. Expected bytes are spelled out by hand, so no reader is needed to judge them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AbcTestSupport.h"
#include "tools/abc/ByteWriter.h"

namespace abcasm::test {
namespace {

struct VarCase {
    uint32_t value;
    Bytes encoded;
};

TEST(ByteWriterTest, VariableLengthFormAtEveryGroupBoundary)
{
    // Seven payload bits go in a byte, low group first, so 0x80 becomes 0x80 0x01. A fifth byte
    // holds just the top four bits, hence 0x0F for 0xFFFFFFFF.
    const VarCase cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x80, 0x01}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x80, 0x80, 0x01}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x80, 0x80, 0x80, 0x01}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x10000000, {0x80, 0x80, 0x80, 0x80, 0x01}},
        {0x3FFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x03}},
        {0x40000000, {0x80, 0x80, 0x80, 0x80, 0x04}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const VarCase& c : cases) {
        ByteWriter out;
        out.varU32(c.value);
        EXPECT_EQ(out.take(), c.encoded) << c.value;
    }
}

TEST(ByteWriterTest, SignedValuesUseTheirTwoComplementBits)
{
    // -64 is 0xFFFFFFC0, so even small negative values take five bytes.
    ByteWriter out;
    out.varS32(-1);
    out.varS32(-64);
    EXPECT_EQ(out.take(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xC0, 0xFF, 0xFF, 0xFF, 0x0F}));
}

TEST(ByteWriterTest, FixedWidthFieldsAreLittleEndian)
{
    ByteWriter out;
    out.u16(0x2E10);
    out.d64(1.0);
    out.d64(-0.0);
    EXPECT_EQ(out.take(), (Bytes{0x10, 0x2E, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x80}));
}

}
}
