// A text format's given properties put into a field's formats: sizes in
// twips within their bounds, saturating instead of wrapping, and nothing
// changed that the format did not give.

#include <gtest/gtest.h>

#include <climits>

#include "FieldTestSupport.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/field/TextFormatApplier.h"

namespace coreplayer::test {
namespace {

// Calls TextFormatApplier's conversions directly with plain values and compares what they return
// or store. One test runs fontTwips over a table; the other sends one record through toCharFormat
// and toParaFormat, changing setMask between calls. The same ECharFormat carries over from the
// first call to the second, so the later expectations build on the earlier ones.
class TextFormatApplierTest : public FieldFixture {};

TEST_F(TextFormatApplierTest, SizesBecomeTwipsWithinTheirBoundsAndSaturate)
{
    struct Case {
        int32_t points;
        bool large;
        int32_t stored;
    };
    // Heights are stored negative at 20 twips a point, and anything below 1 point counts as 1,
    // giving -20. Without large the points stop at 127, so 128 gives -2540; with it 1000 gives
    // -20000, and INT32_MAX / 20 + 1 points would overflow, so -INT32_MAX is stored.
    const Case cases[] = {
        {12, false, -240},     {0, false, -20},          {-5, false, -20},         {126, false, -2520},
        {127, false, -2540},   {128, false, -2540},      {1000, false, -2540},     {1000, true, -20000},
        {INT32_MAX, true, -INT32_MAX}, {INT32_MAX / 20 + 1, true, -INT32_MAX}, {INT32_MIN, true, -20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFormatApplier::fontTwips(c.points, c.large), c.stored) << c.points << (c.large ? " large" : "");
}

TEST_F(TextFormatApplierTest, OnlyTheGivenPropertiesChange)
{
    TextFormatRecord record(player);
    ECharFormat format;
    format.styleFlags = ECharFormat::kItalic;
    format.color = 0xff123456;
    record.bold = true;
    record.italic = false;
    record.color = 0x00ff00;
    record.letterSpacing = 1.26;
    // Italic and color hold values too but are outside the mask, so the format keeps its own. A
    // spacing of 1.26 times 20 is 25.2, stored as 25.
    record.setMask = TextFormatRecord::kBold | TextFormatRecord::kLetterSpacing;
    TextFormatApplier::toCharFormat(record, format, 10);
    EXPECT_EQ(format.styleFlags, uint32_t(ECharFormat::kItalic | ECharFormat::kBold));
    EXPECT_EQ(format.color, 0xff123456u);
    EXPECT_EQ(format.letterSpacing, 25);
    // Italic is now given as false, which clears the flag, while bold from the first call stays.
    // The color 0x00ff00 gains full alpha.
    record.setMask = TextFormatRecord::kItalic | TextFormatRecord::kColor;
    TextFormatApplier::toCharFormat(record, format, 10);
    EXPECT_EQ(format.styleFlags, uint32_t(ECharFormat::kBold));
    EXPECT_EQ(format.color, 0xff00ff00u);

    EParaFormat para;
    record.leftMargin = INT32_MAX;
    record.indent = -3;
    record.align = TextFormatRecord::kAlignCenter;
    // The record's align is center but not given, so the paragraph stays left.
    record.setMask = TextFormatRecord::kLeftMargin | TextFormatRecord::kIndent;
    TextFormatApplier::toParaFormat(record, para);
    EXPECT_EQ(para.leftMargin, INT32_MAX) << "twenty times it saturates";
    EXPECT_EQ(para.indent, -60);
    EXPECT_EQ(para.align, EParaFormat::kLeft);
}

} // namespace
} // namespace coreplayer::test
