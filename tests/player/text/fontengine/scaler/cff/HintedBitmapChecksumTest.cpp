// Checksums of hinted grey, LCD and mono bitmaps of a fixed glyph set, CFF
// faces also darkened. The hinted outlines are judged by FreeType elsewhere; these
// pin what the bitmap steps make of them. When one changes on purpose,
// look at the sheet (build target fontengine_contact_sheet, run it with an
// output .pgm) before taking the new value.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "player/text/fontengine/HintedGlyphSheet.h"

namespace fontengine {
namespace hinted_bitmap_checksum_test {

// The label is the key and has to equal the label of a rendered sheet row character for character.
struct ExpectedRowChecksum {
    const char* label;
    uint64_t checksum;
};

// Four faces, three modes and four sizes give 48 rows. Rows are found by label, so their order is
// only for the reader. Adding a face, mode or size to the sheet needs a row here for each new
// label.
constexpr ExpectedRowChecksum kExpectedRows[] = {
    {"FreeSans mode 0 10 ppem", 0xFF892CD8676674D5ull},
    {"FreeSans mode 0 12 ppem", 0x19A558EF9BC60640ull},
    {"FreeSans mode 0 16 ppem", 0xE1C33686035C546Eull},
    {"FreeSans mode 0 24 ppem", 0xF7DA8909F9F4830Aull},
    {"FreeSans mode 1 10 ppem", 0xB1A6DEC9C79B9109ull},
    {"FreeSans mode 1 12 ppem", 0xF89627E694EF5287ull},
    {"FreeSans mode 1 16 ppem", 0x219142C1BB14177Dull},
    {"FreeSans mode 1 24 ppem", 0x94FAB9557427DC28ull},
    {"FreeSans mode 2 10 ppem", 0xB0E303C4A45D95A1ull},
    {"FreeSans mode 2 12 ppem", 0xD886D7D417A55C11ull},
    {"FreeSans mode 2 16 ppem", 0x0B5F3C0A37825884ull},
    {"FreeSans mode 2 24 ppem", 0x3A72531824297FB8ull},
    {"NotoSansCJKsc mode 0 10 ppem", 0x31CA963EF2E10DA7ull},
    {"NotoSansCJKsc mode 0 12 ppem", 0xAFED5AE99D0FA669ull},
    {"NotoSansCJKsc mode 0 16 ppem", 0x3DF35E3B488E7C11ull},
    {"NotoSansCJKsc mode 0 24 ppem", 0x9D551FFC8D620742ull},
    {"NotoSansCJKsc mode 1 10 ppem", 0xAAA1EE5701159E7Dull},
    {"NotoSansCJKsc mode 1 12 ppem", 0x8B4CCE30C3A7FEA8ull},
    {"NotoSansCJKsc mode 1 16 ppem", 0x5AC88D251697D1D3ull},
    {"NotoSansCJKsc mode 1 24 ppem", 0x84FEB771E7364359ull},
    {"NotoSansCJKsc mode 2 10 ppem", 0x5561F5AEED114C3Full},
    {"NotoSansCJKsc mode 2 12 ppem", 0x712EDB045BDD7DD5ull},
    {"NotoSansCJKsc mode 2 16 ppem", 0x4AEF59C81E1E9D6Dull},
    {"NotoSansCJKsc mode 2 24 ppem", 0xBE0E24309DBD9916ull},
    {"DejaVuSans mode 0 10 ppem", 0x3D04A17B23689FB9ull},
    {"DejaVuSans mode 0 12 ppem", 0x5FDD18FF0864367Full},
    {"DejaVuSans mode 0 16 ppem", 0xC826A00D666AD164ull},
    {"DejaVuSans mode 0 24 ppem", 0xFF7E1DACDB782B4Cull},
    {"DejaVuSans mode 1 10 ppem", 0xD60D16B4DEF43BFAull},
    {"DejaVuSans mode 1 12 ppem", 0x58ADDE22E4809DC7ull},
    {"DejaVuSans mode 1 16 ppem", 0xE55091D034935901ull},
    {"DejaVuSans mode 1 24 ppem", 0xBF602204FEF3D598ull},
    {"DejaVuSans mode 2 10 ppem", 0xA8F84541D6B84FC4ull},
    {"DejaVuSans mode 2 12 ppem", 0x3DDFE44F082F9070ull},
    {"DejaVuSans mode 2 16 ppem", 0x25F2AC19B2F8C370ull},
    {"DejaVuSans mode 2 24 ppem", 0xCF714EE89AB283E7ull},
    {"LiberationSerif mode 0 10 ppem", 0xE84DA9EBCD002810ull},
    {"LiberationSerif mode 0 12 ppem", 0x42F820C337587B33ull},
    {"LiberationSerif mode 0 16 ppem", 0x2B89876651CE40F0ull},
    {"LiberationSerif mode 0 24 ppem", 0x9598ABC487BAE7E7ull},
    {"LiberationSerif mode 1 10 ppem", 0x8B403731A3C85161ull},
    {"LiberationSerif mode 1 12 ppem", 0xEF4A9C600C390EFCull},
    {"LiberationSerif mode 1 16 ppem", 0xE7431AFCE0A042E1ull},
    {"LiberationSerif mode 1 24 ppem", 0x23EC2F283CE18FE2ull},
    {"LiberationSerif mode 2 10 ppem", 0x1E36126F3C1632E6ull},
    {"LiberationSerif mode 2 12 ppem", 0x8FE6D3D69437A946ull},
    {"LiberationSerif mode 2 16 ppem", 0xE2205023FBB60B28ull},
    {"LiberationSerif mode 2 24 ppem", 0x9EE78525FC4CC722ull},
};

// Compares the text of the labels, not their addresses, and returns the first match, so a second
// row with the same label would have no effect.
uint64_t expectedFor(const std::string& label)
{
    for (const auto& row : kExpectedRows)
        if (label == row.label)
            return row.checksum;
    // No row holds 0, so a label missing from the table shows up as a mismatch, and the failure
    // message prints the row to add.
    return 0;
}

TEST(HintedBitmapChecksums, EveryFaceModeAndSize)
{
    for (const auto& face : test::hintedSheetFaces()) {
        for (const auto& row : test::renderSheetRows(face)) {
            // Both checks are EXPECT, so the loop goes on after a failure and a single run lists
            // every row that changed.
            EXPECT_EQ(row.error, 0) << row.label;
            const uint64_t sum = test::sheetRowChecksum(row);
            // The longest text is 2 + 16 + 3 = 21 characters and a terminator, which fits.
            char text[32];
            // Padding to 16 upper-case digits gives the table's own format, so a sum with a
            // leading zero prints as 0x0B5F3C0A37825884ull.
            std::snprintf(text, sizeof text, "0x%016" PRIX64 "ull", sum);
            // On failure the message ends with a complete table line, braces and trailing comma
            // included, which can replace the old row as it stands once the sheet has been looked
            // at.
            EXPECT_EQ(sum, expectedFor(row.label)) << "{\"" << row.label << "\", " << text << "},";
        }
    }
}

} // namespace hinted_bitmap_checksum_test
} // namespace fontengine
