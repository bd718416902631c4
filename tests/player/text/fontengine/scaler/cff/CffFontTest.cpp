/*
 * Tests how a CFF table is opened, how its DICT values and real numbers are read, and how Font
 * DICTs and charstrings are looked up per glyph. CffTableBuilder lays out a small valid font, a
 * test bends one part of it, and OpenedCff passes the bytes through a memory reader and a
 * CffStream to openCffFont. Failure shows as a null font or a return value, plus a code in the
 * shared error field, which stays set until a test clears it. The real number tests leave out the
 * fixture and hand nibbles straight to readCffRealNumber.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/scaler/cff/CffFont.h"
#include "player/text/fontengine/scaler/cff/CffRealNumber.h"
#include "player/text/fontengine/scaler/cff/OperandStack.h"
#include "player/text/fontengine/scaler/cff/CffTableBuilder.h"

namespace fontengine {
namespace cff_font_test {

using Bytes = test::CffBytes;
using test::CffTableBuilder;

// A 'CFF ' table opened over its bytes.
struct OpenedCff {
    // The reader is given a pointer into table, so table must not be resized while the reader
    // lives. Client, error and table are declared ahead of reader and font, so they are ready when
    // the constructor body uses them.
    explicit OpenedCff(Bytes bytes) : table(std::move(bytes))
    {
        reader = createMemoryTableReader(&client, &error, table.data(), int64_t(table.size()));
        font = openCffFont(&client, &error, CffStream(reader, &error));
    }
    // The font is released before the reader it was opened on, and the block count is checked
    // after both. This also runs after a refused open, when font is null, so the leak check covers
    // the error paths of openCffFont too.
    ~OpenedCff()
    {
        freeCffFont(font);
        reader->destroy();
        EXPECT_EQ(client.liveBlocks(), 0u);
    }
    test::TestClient client;
    int32_t error = 0;
    Bytes table;
    FontTableReader* reader = nullptr;
    CffFont* font = nullptr;
};

// One change to a valid builder and the error code it must lead to. The lambdas capture nothing,
// which lets them convert to the plain function pointer in arrange.
struct OpenFailureCase {
    const char* name;
    void (*arrange)(CffTableBuilder&);
    int32_t code;
};

TEST(CffFontOpen, RefusesBrokenHeadersAndOperatorsWithTheirCodes)
{
    // In DICT bytes, 32 to 246 stand for the number byte - 139, so 139 is 0 and 140 is 1; 12
    // starts a two-byte operator and 30 starts a real. For example {140, 12, 6} is CharstringType
    // 1, and {30, 0x1A, 0x5F, 0} is the real 1.5 given to operator 0, which wants an integer SID.
    // The 49 operands are one more than the 48 a DICT may stack.
    const OpenFailureCase cases[] = {
        {"major version 2", [](CffTableBuilder& b) { b.major = 2; }, 0x00D02D07},
        {"two names", [](CffTableBuilder& b) { b.nameCount = 2; }, 0x00D92D07},
        {"no CharStrings", [](CffTableBuilder& b) { b.charStringsOperator = false; }, 0x00E62D07},
        {"CID without FDArray entries", [](CffTableBuilder& b) { b.topDict = {139, 139, 139, 12, 30}; }, 0x00FF2D07},
        {"offSize 5", [](CffTableBuilder& b) { b.charStringsOffSizeByte = 5; }, 0x01F72D07},
        {"reserved operator 22", [](CffTableBuilder& b) { b.topDict = {22}; }, 0x04382D07},
        {"reserved operator 255", [](CffTableBuilder& b) { b.topDict = {255}; }, 0x04382D07},
        {"escape 26", [](CffTableBuilder& b) { b.topDict = {12, 26}; }, 0x03EA2D07},
        {"escape 42", [](CffTableBuilder& b) { b.topDict = {12, 42}; }, 0x03EA2D07},
        {"SyntheticBase", [](CffTableBuilder& b) { b.topDict = {139, 12, 20}; }, 0x03C02D07},
        {"escape 39", [](CffTableBuilder& b) { b.topDict = {12, 39}; }, 0x03C02D07},
        {"multiple master", [](CffTableBuilder& b) { b.topDict = {12, 24}; }, 0x03D02D07},
        {"CharstringType 1", [](CffTableBuilder& b) { b.topDict = {140, 12, 6}; }, 0x034D2D07},
        {"escape 16 not -1", [](CffTableBuilder& b) { b.font.privateDict = {139, 12, 16}; }, 0x03C72D07},
        {"CIDFontType 1", [](CffTableBuilder& b) { b.topDict = {140, 12, 33}; }, 0x03A52D07},
        {"no Private", [](CffTableBuilder& b) { b.privateOperator = false; }, 0x01E02D07},
        {"malformed real", [](CffTableBuilder& b) { b.topDict = {30, 0x1A, 0xA2, 0xFF, 12, 2}; }, 0x02DF2D07},
        {"SID that is a real", [](CffTableBuilder& b) { b.topDict = {30, 0x1A, 0x5F, 0}; }, 0x00703302},
        {"49 operands", [](CffTableBuilder& b) { b.topDict.assign(49, 139); b.topDict.push_back(5); }, 0x00463302},
    };
    for (const OpenFailureCase& c : cases) {
        // A fresh builder per case keeps one case's damage out of the next.
        CffTableBuilder builder;
        c.arrange(builder);
        OpenedCff cff(builder.build());
        EXPECT_EQ(cff.font, nullptr) << c.name;
        EXPECT_EQ(uint32_t(cff.error), uint32_t(c.code)) << c.name;
    }
}

// A two-byte operand needs both of its bytes inside the DICT, even when the table goes on after
// it.
TEST(CffFontOpen, OperandCutByTheEndOfItsDict)
{
    CffTableBuilder builder;
    // With the Subrs entry that the builder puts in front, the DICT is 8 bytes: 29 0 0 0 8 19 28
    // 255. Operand 28 needs two bytes after it, but only 255 is left. Reading on would take the
    // high byte of the Subrs count, which is 0.
    builder.font.privateDict = {28, 0xFF};
    // The cut operand borrows the first byte of the Subrs INDEX after the DICT.
    builder.font.subrs = {Bytes{11}};
    OpenedCff cff(builder.build());
    EXPECT_EQ(uint32_t(cff.error), 0x04422D07u);
}

// A Private DICT whose size runs far past the table (found by fuzzing: the
// parse spun through the claimed length) ends with the table as a cut operand.
TEST(CffFontOpen, PrivateDictClaimingToRunPastTheTableEndsWithIt)
{
    test::CffBytes table = CffTableBuilder{}.build();
    // The Private operator: a five-byte size, a five-byte offset, then 18.
    size_t at = 0;
    // The search relies on offsets being written in the five-byte form that starts with 29. The
    // CharStrings entry cannot match, because its fifth byte after the 29 is followed by operator
    // 17, not by another 29.
    while (at + 10 < table.size() && !(table[at] == 29 && table[at + 5] == 29 && table[at + 10] == 18))
        ++at;
    ASSERT_LT(at + 10, table.size());
    // The size is big-endian in the four bytes after the first 29, so it becomes 0x7FFFFFFF, the
    // largest positive 32-bit integer. The offset at at + 6 is left alone, so the DICT still
    // starts inside the table.
    table[at + 1] = 0x7F;
    table[at + 2] = 0xFF;
    table[at + 3] = 0xFF;
    table[at + 4] = 0xFF;
    OpenedCff cff(table);
    EXPECT_EQ(cff.font, nullptr);
    EXPECT_EQ(uint32_t(cff.error), 0x04422D07u);
}

TEST(CffFontOpen, GlobalSubroutineBiasFollowsTheCount)
{
    // The counts sit on both sides of the two thresholds: the bias is 107 below 1240 entries, 1131
    // below 33900 and 32768 from there on.
    const std::pair<size_t, int32_t> cases[] = {{0, 107}, {1239, 107}, {1240, 1131}, {33899, 1131}, {33900, 32768}};
    for (auto [count, bias] : cases) {
        CffTableBuilder builder;
        // Empty entries keep even the largest INDEX small: the offsets are all 1, so they take one
        // byte apiece and no data follows.
        builder.globalSubrs.assign(count, Bytes{});
        OpenedCff cff(builder.build());
        ASSERT_NE(cff.font, nullptr) << count;
        EXPECT_EQ(cff.font->globalSubrs.count, count);
        EXPECT_EQ(cff.font->globalSubrsBias, bias) << count;
    }
}

TEST(CffFontOpen, EmptyIndexTakesTwoBytes)
{
    CffTableBuilder builder;
    // One entry gives the Global Subrs INDEX an offset array, which is the landmark the position
    // below is measured from.
    builder.globalSubrs = {Bytes{11}};
    OpenedCff cff(builder.build());
    ASSERT_NE(cff.font, nullptr);
    EXPECT_EQ(cff.font->stringIndex.count, 0u);
    // The String INDEX is empty; the Global Subrs INDEX starts two bytes later.
    const uint64_t stringIndexAt = cff.font->globalSubrs.offsetArray - 3 - 2;
    // offsetArray lies after the two count bytes and the offSize byte. Going back 3 reaches the
    // start of the Global Subrs INDEX, and 2 more the start of the String INDEX. An empty INDEX is
    // just its zero count, with no offSize and no offsets.
    EXPECT_EQ(cff.table[stringIndexAt], 0);
    EXPECT_EQ(cff.table[stringIndexAt + 1], 0);
    EXPECT_EQ(cff.font->globalSubrs.count, 1u);
}

// Covers values given in the Private DICT, defaults for keys it leaves out, and a repeated key
// whose second value is refused without an error.
TEST(CffFontOpen, PrivateDictValues)
{
    CffTableBuilder builder;
    builder.font.privateDict = {
        28, 0xFF, 0x38, 20,                    // defaultWidthX -200
        30, 0x0A, 0x03, 0x96, 0x25, 0xFF, 12, 9, // BlueScale 0.039625
        30, 0xE1, 0xFF, 12, 9,                   // a negative BlueScale is ignored
        247, 0, 21,                              // nominalWidthX 108
        140, 12, 17,                             // LanguageGroup 1
    };
    // 1240 is the first count with bias 1131, so this also shows that local subroutines use the
    // same thresholds as global ones.
    builder.font.subrs.assign(1240, Bytes{11});
    OpenedCff cff(builder.build());
    ASSERT_NE(cff.font, nullptr);
    EXPECT_EQ(cff.error, 0);
    const CffPrivate& p = cff.font->priv;
    // Widths are held in 16.16. The product is used because shifting a negative number left is
    // undefined before C++20.
    EXPECT_EQ(p.defaultWidthX, -200 * 65536);
    EXPECT_EQ(p.nominalWidthX, 108 * 65536);
    // 0.039625 * 65536 is 2596.86, so the 16.16 value is rounded to 2597 and not cut to 2596.
    EXPECT_EQ(p.blueScale, 2597);
    // These keys are absent from the DICT: BlueShift defaults to 7 and BlueFuzz to 1 in 16.16,
    // while an absent StdHW is the raw value -1, not -65536 as -1.0 would be.
    EXPECT_EQ(p.blueShift, 7 * 65536);
    EXPECT_EQ(p.blueFuzz, 65536);
    EXPECT_EQ(p.stdHW, -1);
    EXPECT_EQ(p.languageGroup, 1);
    EXPECT_EQ(p.subrs.count, 1240u);
    EXPECT_EQ(p.subrsBias, 1131);
}

TEST(CffFontOpen, BlueArraysKeepRunningSumsWithinTheirLimits)
{
    Bytes fifteen, seven;
    // BlueValues is operator 6 and OtherBlues operator 7, and their operands are deltas: 1, 2, 3
    // means 1, 3, 6.
    for (int i = 1; i <= 15; ++i)
        fifteen.push_back(uint8_t(139 + i));
    fifteen.push_back(6);
    for (int i = 1; i <= 7; ++i)
        seven.push_back(uint8_t(139 + i));
    seven.push_back(7);
    CffTableBuilder builder;
    builder.font.privateDict = fifteen;
    test::append(builder.font.privateDict, seven);
    OpenedCff cff(builder.build());
    ASSERT_NE(cff.font, nullptr);
    const CffPrivate& p = cff.font->priv;
    ASSERT_EQ(p.blueValues.count, 14);
    EXPECT_EQ(p.blueValues.values[0], 1 << 16);
    // The fifteenth delta is left out, so the last value is 1 + 2 + ... + 14 = 105. OtherBlues
    // likewise ends at 1 + ... + 6 = 21, without its seventh delta.
    EXPECT_EQ(p.blueValues.values[13], (14 * 15 / 2) << 16);
    ASSERT_EQ(p.otherBlues.count, 6);
    EXPECT_EQ(p.otherBlues.values[5], 21 << 16);
}

// The unit of value follows kind: 2.30 for kFixed30, 16.16 for kFixed16 and a plain integer for
// kInteger.
struct RealCase {
    Bytes nibbles;
    OperandStack::Kind kind;
    int32_t value;
};

TEST(CffRealNumber, TakesTheNarrowestFormThatHoldsIt)
{
    // Nibbles are read high half first: 0 to 9 are digits, a is the point, b is E, c is E-, e is
    // minus and f ends the number. So E2 A2 5F is -2.25, or -147456 in 16.16. 32767 is the last
    // whole number that fits 16.16, so 32768 becomes an integer, and 0.001 gains precision as
    // 2.30. 1E-30 is too small to hold and becomes 0 without an error.
    const RealCase cases[] = {
        {{0x0A, 0x03, 0x96, 0x25, 0xFF}, OperandStack::kFixed30, 42547020}, // 0.039625
        {{0x0A, 0x00, 0x1F}, OperandStack::kFixed30, 1073742},              // 0.001
        {{0xE2, 0xA2, 0x5F}, OperandStack::kFixed16, -147456},              // -2.25
        {{0x32, 0x76, 0x8F}, OperandStack::kInteger, 32768},                // 32768
        {{0x32, 0x76, 0x7F}, OperandStack::kFixed16, 32767 << 16},          // 32767
        {{0x1C, 0x30, 0xFF}, OperandStack::kFixed16, 0},                    // 1E-30
        {{0x2B, 0x3F}, OperandStack::kFixed16, 2000 << 16},                 // 2E3
        {{0x5B, 0x4F}, OperandStack::kInteger, 50000},                      // 5E4
    };
    for (const RealCase& c : cases) {
        test::TestClient client;
        int32_t error = 0;
        FontTableReader* reader = createMemoryTableReader(&client, &error, c.nibbles.data(), int64_t(c.nibbles.size()));
        CffStream stream(reader, &error);
        OperandStack stack(&client, &error);
        readCffRealNumber(stream, c.nibbles.size(), stack);
        EXPECT_EQ(error, 0);
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.kindAt(0), c.kind) << int(c.nibbles[0]);
        // The value is read through the accessor that matches its kind, so it is compared in the
        // unit the table lists.
        EXPECT_EQ(c.kind == OperandStack::kFixed30 ? stack.fractAt(0)
                  : c.kind == OperandStack::kInteger ? stack.integerAt(0) : stack.fixedAt(0),
                  c.value) << int(c.nibbles[0]);
        // The bytes must be used up, padding nibble included, because the next DICT token starts
        // right after them.
        EXPECT_EQ(stream.position(), c.nibbles.size());
        reader->destroy();
    }
}

TEST(CffRealNumber, MalformedFormsAreRefused)
{
    // The last case is 2147483639E1: the mantissa still fits a signed 32-bit integer, whose
    // maximum is 2147483647, but ten times it does not.
    const Bytes cases[] = {
        {0x1A, 0xA2, 0xFF},             // two decimal points
        {0x1B, 0x2A, 0x3F},             // a point in the exponent
        {0x1B, 0x2B, 0x3F},             // two exponents
        {0x1E, 0x2F},                   // a minus after the first nibble
        {0x1D, 0x2F},                   // the reserved nibble
        {0x12, 0x34},                   // no end nibble
        {0x1B, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9F}, // an exponent of 10 digits
        {0x21, 0x47, 0x48, 0x36, 0x39, 0xB1, 0xFF}, // a mantissa too big for its exponent
    };
    for (const Bytes& nibbles : cases) {
        test::TestClient client;
        int32_t error = 0;
        FontTableReader* reader = createMemoryTableReader(&client, &error, nibbles.data(), int64_t(nibbles.size()));
        CffStream stream(reader, &error);
        OperandStack stack(&client, &error);
        readCffRealNumber(stream, nibbles.size(), stack);
        EXPECT_EQ(uint32_t(error), uint32_t(kMalformedReal)) << int(nibbles[0]) << " " << int(nibbles[1]);
        // A refused number leaves no partial operand behind.
        EXPECT_EQ(stack.count(), 0);
        reader->destroy();
    }
}

// A CID-keyed font of four glyphs over two Font DICTs whose Private DICTs
// tell them apart by defaultWidthX.
CffTableBuilder twoFontDicts(Bytes fdSelect)
{
    CffTableBuilder builder;
    builder.charStrings.assign(4, Bytes{14});
    builder.fdArray.resize(2);
    // 139 + 10 encodes 10 and operator 20 is defaultWidthX, so the Font DICTs report widths 10 and
    // 20. Only the second sets a FontMatrix; the first relies on the default of 0.001.
    builder.fdArray[0].privateDict = {139 + 10, 20};
    builder.fdArray[1].privateDict = {139 + 20, 20};
    builder.fdArray[1].dict = {140, 139, 139, 140, 139, 139, 12, 7}; // FontMatrix 1 0 0 1 0 0
    builder.fdSelect = std::move(fdSelect);
    return builder;
}

// selectFontDict returns 1 when it loads another Font DICT and 0 when the glyph uses the current
// one.
TEST(CffFontDicts, AlternatingGlyphsReloadThePrivateDictAtEachSwitchOnly)
{
    const Bytes formats[] = {
        {0, 0, 1, 1, 0},                          // format 0
        {3, 0, 3, 0, 0, 0, 0, 1, 1, 0, 3, 0, 0, 4},    // format 3: [0,1) 0, [1,3) 1, [3,4) 0
    };
    for (const Bytes& fdSelect : formats) {
        OpenedCff cff(twoFontDicts(fdSelect).build());
        ASSERT_NE(cff.font, nullptr);
        EXPECT_EQ(cff.font->isCID, 1);
        // Opening selects no Font DICT, so even glyph 0 causes a load at the first step.
        EXPECT_EQ(cff.font->currentFontDict, -1);
        // matrixA is in 2.30: 1073742 is 0.001 and 1 << 30 is 1.0. Going from glyph 2 to glyph 3
        // must bring 0.001 back although Font DICT 0 names no matrix; a value left over from Font
        // DICT 1 would show here. The last step goes from glyph 3 to glyph 0, both in Font DICT 0,
        // so nothing is loaded.
        const struct {
            uint32_t glyph;
            int32_t reloaded, fd, width, matrixA;
        } steps[] = {
            {0, 1, 0, 10, 1073742}, {1, 1, 1, 20, 1 << 30}, {2, 0, 1, 20, 1 << 30}, {3, 1, 0, 10, 1073742},
            {0, 0, 0, 10, 1073742},
        };
        for (const auto& s : steps) {
            EXPECT_EQ(selectFontDict(cff.font, s.glyph), s.reloaded) << int(fdSelect[0]) << " glyph " << s.glyph;
            EXPECT_EQ(cff.font->currentFontDict, s.fd);
            EXPECT_EQ(cff.font->priv.defaultWidthX, s.width << 16);
            EXPECT_EQ(cff.font->fontMatrix[0], s.matrixA);
        }
        EXPECT_EQ(cff.error, 0);
    }
}

TEST(CffFontDicts, FailedLookupsLeaveNoCurrentFontDict)
{
    // The first FDSelect is format 3 with the single range [0,2); the second begins with format 1,
    // which is not accepted.
    const std::pair<Bytes, int32_t> cases[] = {
        {{3, 0, 1, 0, 0, 0, 0, 2}, 0x01662D07}, // glyph 3 lies past the last range
        {{1, 0, 0, 1, 1}, 0x016D2D07},
    };
    for (const auto& [fdSelect, code] : cases) {
        OpenedCff cff(twoFontDicts(fdSelect).build());
        ASSERT_NE(cff.font, nullptr);
        // Failure returns 0, the same as "already current", so a caller has to look at the error
        // as well.
        EXPECT_EQ(selectFontDict(cff.font, 3), 0);
        EXPECT_EQ(uint32_t(cff.error), uint32_t(code));
        EXPECT_EQ(cff.font->currentFontDict, -1);
    }
}

TEST(CffCharstrings, OpensGlyphsAndSubroutinesWithTheirBias)
{
    // A charstring names a subroutine by its index minus the bias. With 108 entries the bias is
    // 107, so global number 0 is entry 107 and local number -1 is entry 106. The other entries are
    // a lone return, so a wrong index gives different bytes.
    CffTableBuilder builder;
    builder.charStrings = {Bytes{14}, Bytes{139, 139, 21, 14}};
    builder.globalSubrs.assign(108, Bytes{11});
    builder.globalSubrs[107] = Bytes{139, 11};
    builder.font.subrs.assign(108, Bytes{11});
    builder.font.subrs[106] = Bytes{140, 140, 11};
    OpenedCff cff(builder.build());
    ASSERT_NE(cff.font, nullptr);
    CharstringBuffer buffer;
    const struct {
        int32_t (*open)(CffFont*, CharstringBuffer&);
        Bytes bytes;
    } cases[] = {
        {[](CffFont* f, CharstringBuffer& b) { return openGlyphCharstring(f, 1, b); }, {139, 139, 21, 14}},
        {[](CffFont* f, CharstringBuffer& b) { return openGlobalSubroutine(f, 0, b); }, {139, 11}},
        {[](CffFont* f, CharstringBuffer& b) { return openLocalSubroutine(f, -1, b); }, {140, 140, 11}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.open(cff.font, buffer), 0);
        EXPECT_EQ(Bytes(buffer.start, buffer.end), c.bytes);
        // An open charstring holds one lock on the reader until release is called.
        EXPECT_EQ(cff.reader->lockCount(), 1);
        buffer.release();
        EXPECT_EQ(cff.reader->lockCount(), 0);
    }
    ASSERT_EQ(openGlyphCharstring(cff.font, 0, buffer), 0);
    // Uses up the glyph's single byte, so that the next read is past the end; that read gives 0
    // and sets the error instead of failing outright.
    buffer.readByte();
    EXPECT_EQ(buffer.readByte(), 0u);
    EXPECT_EQ(uint32_t(cff.error), 0x00783207u);
    buffer.release();
    // With an error latched nothing more is opened.
    EXPECT_EQ(openGlyphCharstring(cff.font, 1, buffer), 1);
    EXPECT_EQ(cff.reader->lockCount(), 0);
}

TEST(CffCharstrings, MissingEntriesAndCutRangesFail)
{
    CffTableBuilder builder;
    builder.charStrings = {Bytes{14}};
    OpenedCff cff(builder.build());
    ASSERT_NE(cff.font, nullptr);
    CharstringBuffer buffer;
    // The font has glyph 0 only, so glyph 1 has no entry; a return of 1 means nothing was opened.
    EXPECT_EQ(openGlyphCharstring(cff.font, 1, buffer), 1);
    EXPECT_EQ(uint32_t(cff.error), 0x020D2D07u);

    // A CharStrings entry running past the end of the table.
    cff.error = 0;
    const CffIndex& index = cff.font->charStrings;
    // The offsets are one byte wide here, so this is the end offset of glyph 0. It turns from 2
    // into 200, making the entry 199 bytes long in a table of 42. The change takes effect because
    // the reader works on these same bytes.
    cff.table[index.offsetArray + 1] = 200;
    EXPECT_EQ(openGlyphCharstring(cff.font, 0, buffer), 1);
    EXPECT_EQ(uint32_t(cff.error), 0x00583207u);
    EXPECT_EQ(cff.reader->lockCount(), 0);
}

} // namespace cff_font_test
} // namespace fontengine
