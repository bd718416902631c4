/*
 * Tests the way from a code point to a glyph: the choice of a 'cmap' subtable, its decoding,
 * symbol remapping, variation sequences and the two caches in front of the subtable. Faces come
 * from fixture files or are built in memory around a single hand-written subtable, and most tests
 * then run a list of code points through expectMappings. The error word lives in OpenedFont and
 * keeps its first code, so one check after a series of lookups covers them all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/SfntBuilder.h"
#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/SfntDirectory.h"

namespace fontengine {
namespace character_map_test {

using test::Bytes;
using test::OpenedFont;
using test::Segment;

// A glyph of 0 means that the face has no mapping for the code point.
struct Mapping {
    uint32_t codePoint;
    uint32_t glyph;
};

// The ASSERT leaves this helper and not the calling test, so a face that failed to open is
// reported here and the caller goes on to its next statement.
void expectMappings(const char* what, OpenedFont& opened, std::initializer_list<Mapping> mappings)
{
    ASSERT_NE(opened.font, nullptr) << what << ": error " << opened.error;
    for (const Mapping& m : mappings)
        EXPECT_EQ(glyphForChar(&opened.error, opened.font, m.codePoint), m.glyph) << what << " U+" << std::hex << m.codePoint;
    EXPECT_EQ(opened.error, 0) << what;
}

// Fixture glyph gN has id N.
TEST(CharacterMapTest, EveryFormatFontToolsWritesMaps)
{
    for (const char* name : {"format0.ttf", "format2.ttf", "format4.ttf", "format6.ttf"}) {
        OpenedFont opened = OpenedFont::fixture(name);
        expectMappings(name, opened, {{0x20, 1}, {0x41, 2}, {0x42, 3}, {0xE9, 4}, {0x43, 0}, {0x1F, 0}, {0x4E00, 0}});
    }
    OpenedFont format2 = OpenedFont::fixture("format2.ttf");
    // The lead byte 0x81 alone is no character, so it gives 0 although 0x8141 and 0x8142 are
    // mapped.
    expectMappings("format2 two-byte codes", format2, {{0x8141, 5}, {0x8142, 6}, {0x8143, 0}, {0x81, 0}});
}

TEST(CharacterMapTest, FullUnicodeComesBeforeTheBmpSubtable)
{
    OpenedFont opened = OpenedFont::fixture("prefer310.ttf");
    expectMappings("(3,10) over (3,1)", opened, {{0x41, 2}, {0x10005, 15}, {0x10010, 26}, {0x10011, 0}, {0xFFFF, 0}});
}

TEST(CharacterMapTest, TheSymbolEncodingMakesASymbolFontAndRemaps)
{
    OpenedFont opened = OpenedFont::fixture("symbol.ttf");
    ASSERT_NE(opened.font, nullptr);
    EXPECT_TRUE(isSymbolFont(opened.font));
    EXPECT_EQ(glyphForChar(&opened.error, opened.font, 0xF041), 8u);
    struct Remap {
        uint32_t in, out;
    };
    // A remapped character moves up by 0xF000, as 0x41 to 0xF041. The other two must come back
    // unchanged, not as 0.
    for (const Remap r : {Remap{0x41, 0xF041}, Remap{0x20, 0xF020}, Remap{0x42, 0x42}, Remap{0x141, 0x141}})
        EXPECT_EQ(remapSymbolChar(&opened.error, opened.font, r.in), r.out) << r.in;
    EXPECT_EQ(opened.error, 0);
    OpenedFont plain = OpenedFont::fixture("format4.ttf");
    EXPECT_FALSE(isSymbolFont(plain.font));
}

struct Sequence {
    uint32_t selector, glyph;
    int32_t isDefault;
};

// The walk goes on after a return of 1: both sequences of U+845B arrive through this callback.
int32_t collectSequence(uint32_t selector, uint32_t glyph, int32_t isDefault, void* context)
{
    static_cast<std::vector<Sequence>*>(context)->push_back({selector, glyph, isDefault});
    return 1;
}

TEST(CharacterMapTest, VariationSequencesGiveDefaultAndListedGlyphs)
{
    OpenedFont opened = OpenedFont::fixture("variations.ttf");
    ASSERT_NE(opened.font, nullptr);
    EXPECT_EQ(glyphForVariation(&opened.error, opened.font, 0x845B, 0xE0100), 6u) << "default: the ordinary glyph";
    EXPECT_EQ(glyphForVariation(&opened.error, opened.font, 0x845B, 0xE0101), 7u) << "non-default: the listed glyph";
    // A selector not listed for the character, or a character without sequences, gives 0 and no
    // fallback to the ordinary glyph, although U+0041 is mapped in other fixtures.
    EXPECT_EQ(glyphForVariation(&opened.error, opened.font, 0x845B, 0xE0102), 0u);
    EXPECT_EQ(glyphForVariation(&opened.error, opened.font, 0x41, 0xE0100), 0u);
    std::vector<Sequence> sequences;
    enumerateVariations(&opened.error, opened.font, 0x845B, collectSequence, &sequences);
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[0].selector, 0xE0100u);
    EXPECT_EQ(sequences[0].isDefault, 1);
    EXPECT_EQ(sequences[1].glyph, 7u);
    EXPECT_EQ(opened.error, 0);

    OpenedFont without = OpenedFont::fixture("format4.ttf");
    // On a face without variation sequences a lookup quietly gives 0, while enumerating them is an
    // invalid argument. The lookup comes first, so an error of its own would be kept and fail the
    // check on the kind.
    EXPECT_EQ(glyphForVariation(&without.error, without.font, 0x41, 0xE0100), 0u);
    enumerateVariations(&without.error, without.font, 0x41, collectSequence, &sequences);
    EXPECT_EQ(errorKindOf(without.error), ErrorKind::kInvalidArgument);
}

// Wraps one subtable in a minimal face. The default pair (3,1) is Windows Unicode BMP; tests with
// code points above U+FFFF pass (3,10).
OpenedFont faceWithSubtable(std::vector<uint8_t> subtable, uint32_t platform = 3, uint32_t encoding = 1)
{
    return OpenedFont(test::minimalFace(test::cmapTable({{{platform, encoding}, std::move(subtable)}})).build());
}

TEST(CharacterMapTest, Format4SegmentsMapByDeltaOrByTheGlyphArray)
{
    // Segment 1 reaches the glyph array: its entry for 'b' is 0.
    const std::vector<Segment> segments = {{0x41, 0x5A, -29, 0}, {0x61, 0x63, 5, 4}, {0xFFFF, 0xFFFF, 1, 0}};
    OpenedFont opened = faceWithSubtable(test::format4(segments, {40, 0, 42}));
    // Segment 0 adds its delta: 0x41 is 65, and 65 - 29 = 36. Segment 1 reads the array first and
    // then adds 5, so 'a' gives 40 + 5 = 45 and 'c' 42 + 5 = 47, but an array entry of 0 stays 0
    // without the delta. The closing segment wraps modulo 65536: 0xFFFF + 1 = 0.
    expectMappings("format 4", opened, {{0x41, 36}, {0x5A, 61}, {0x61, 45}, {0x62, 0}, {0x63, 47}, {0x64, 0}, {0xFFFF, 0}});
}

TEST(CharacterMapTest, Format4FindsLatin1InASegmentStartingInAscii)
{
    // The second segment starts in ASCII and runs beyond Latin-1, so a search for U+00E9 that
    // began at the first segment starting at 0x80 or later would miss it. Its glyph is 0xE9 + 100
    // = 0x14D.
    const std::vector<Segment> segments = {{0x20, 0x3F, 10, 0}, {0x41, 0x1FF, 100, 0}, {0x400, 0x4FF, 1, 0},
                                           {0xFFFF, 0xFFFF, 1, 0}};
    OpenedFont opened = faceWithSubtable(test::format4(segments));
    expectMappings("hints", opened, {{0x10, 0}, {0x41, 0xA5}, {0xE9, 0x14D}, {0x141, 0x1A5}, {0x401, 0x402}});
}

// Writes formats 8 and 12, which share their groups of first code, last code and first glyph.
// Format 8 has 8192 further bytes before the group count, hence a fixed part of 12 + 8192 + 4 =
// 8208 bytes against 16.
std::vector<uint8_t> groupsSubtable(uint32_t format, std::initializer_list<std::array<uint32_t, 3>> groups)
{
    Bytes out;
    if (format == 8) {
        out.u16(8).u16(0).u32(8208 + 12 * uint32_t(groups.size())).u32(0).zeros(8192).u32(uint32_t(groups.size()));
    } else {
        out.u16(uint32_t(format)).u16(0).u32(16 + 12 * uint32_t(groups.size())).u32(0).u32(uint32_t(groups.size()));
    }
    for (const auto& g : groups)
        out.u32(g[0]).u32(g[1]).u32(g[2]);
    return out;
}

TEST(CharacterMapTest, GroupFormatsAndFormat10Map)
{
    OpenedFont format12 = faceWithSubtable(groupsSubtable(12, {{0x41, 0x42, 2}, {0x10000, 0x10010, 100}}), 3, 10);
    // Within a group the glyph grows with the code: 0x10005 is 5 past the group's start, so it
    // gives 100 + 5 = 105.
    expectMappings("format 12", format12, {{0x41, 2}, {0x42, 3}, {0x43, 0}, {0x10005, 105}, {0x10011, 0}});
    OpenedFont format8 = faceWithSubtable(groupsSubtable(8, {{0x41, 0x42, 2}, {0x10000, 0x10010, 100}}), 3, 10);
    expectMappings("format 8", format8, {{0x42, 3}, {0x10010, 116}, {0x0, 0}});
    Bytes format10;
    // The length 26 is a 20-byte header and three 2-byte glyph ids, for the codes 0x2000 to
    // 0x2002.
    format10.u16(10).u16(0).u32(26).u32(0).u32(0x2000).u32(3).u16(7).u16(8).u16(9);
    OpenedFont ten = faceWithSubtable(format10, 3, 10);
    expectMappings("format 10", ten, {{0x1FFF, 0}, {0x2000, 7}, {0x2002, 9}, {0x2003, 0}});
}

TEST(CharacterMapTest, UnsupportedOrMissingSubtablesRefuseTheFace)
{
    Bytes format13;
    format13.u16(13).u16(0).u32(28).u32(0).u32(1).u32(0x41).u32(0x5A).u32(3);
    OpenedFont thirteen = faceWithSubtable(format13, 3, 10);
    EXPECT_EQ(thirteen.font, nullptr);
    EXPECT_EQ(errorKindOf(thirteen.error), ErrorKind::kUnsupportedFormat);
    EXPECT_EQ(errorModuleOf(thirteen.error), ErrorModule::kCharacterMap);

    // The subtable itself is well formed; the face is refused because (1,0) is not a pair the
    // engine selects.
    OpenedFont unlisted = faceWithSubtable(test::format4({{0xFFFF, 0xFFFF, 1, 0}}), 1, 0);
    EXPECT_EQ(unlisted.font, nullptr);
    EXPECT_EQ(errorKindOf(unlisted.error), ErrorKind::kMalformed) << "no preferred pair";

    // The length field still states the full size after the cut, so the subtable claims 4 bytes
    // more than the table holds.
    std::vector<uint8_t> cut = test::format4({{0x41, 0x41, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    cut.resize(cut.size() - 4);
    OpenedFont shortened = OpenedFont(test::minimalFace(test::cmapTable({{{3, 1}, cut}})).build());
    EXPECT_EQ(shortened.font, nullptr);
    EXPECT_EQ(errorKindOf(shortened.error), ErrorKind::kDataUnavailable) << "its length runs past 'cmap'";
}

TEST(CharacterMapTest, TheAsciiCacheAnswersWithoutTheSubtable)
{
    OpenedFont opened = OpenedFont::fixture("format4.ttf");
    ASSERT_NE(opened.font, nullptr);
    // Wipe the subtable's segments behind the source's back.
    std::vector<uint8_t>& bytes = opened.bytes();
    SfntBytes sfnt(bytes.data(), int64_t(bytes.size()));
    const SfntTableRecord cmap = findSfntTable(&opened.error, sfnt, false, 0, makeTag('c', 'm', 'a', 'p'));
    // The wipe starts after the 4-byte 'cmap' header and the first 8-byte encoding record, so the
    // directory entry survives and everything behind it reads as zero.
    std::fill(bytes.begin() + cmap.offset + 12, bytes.begin() + cmap.offset + cmap.length, 0);
    EXPECT_EQ(glyphForChar(&opened.error, opened.font, 0x41), 2u) << "from the cache";
    // U+00E9 is glyph 4 in the untouched fixture. The 0 shows that the wipe reached the bytes the
    // font reads, without which the cached answer above would prove nothing.
    EXPECT_EQ(glyphForChar(&opened.error, opened.font, 0xE9), 0u) << "from the wiped subtable";
    EXPECT_EQ(opened.error, 0);
}

// Characters that share a pair of the memo of recent characters (code
// points apart by multiples of half its size), absent ones among them,
// asked in turn and again, in every plane, with the neighbour of the
// first, which is asked while its pair is empty.
TEST(CharacterMapTest, CharactersSharingAMemoPairKeepTheirOwnGlyphs)
{
    // All the sharers leave the same remainder modulo h. With an h of 256, for example, low would
    // be 0 and last 0x10FF00, in the final block of Unicode. The groups below must stay ascending
    // and apart, so low + 1 has to remain below 0x4E00 and 0x4E00 + 3 * h below 0x10000 + low if
    // kRecentSize changes.
    constexpr uint32_t h = CharacterMap::kRecentSize / 2;
    constexpr uint32_t low = 0x4E00 % h;
    constexpr uint32_t last = 0x10FFFF - h + 1 + low;
    OpenedFont font = faceWithSubtable(groupsSubtable(12, {{low, low, 15},
                                                           {low + 1, low + 1, 16},
                                                           {0x4E00, 0x4E00, 10},
                                                           {0x4E00 + h, 0x4E00 + h, 11},
                                                           {0x4E00 + 3 * h, 0x4E00 + 3 * h, 12},
                                                           {0x10000 + low, 0x10000 + low, 13},
                                                           {last, last, 14}}),
                                       3, 10);
    const std::initializer_list<Mapping> pairSharers = {
        {low, 15},           {low + 1, 16},       {0x4E00, 10}, {0x4E00 + h, 11}, {0x4E00 + 2 * h, 0},
        {0x4E00 + 3 * h, 12}, {0x10000 + low, 13}, {last, 14},   {0x104E00, 0}};
    // The second pass starts with the memo filled by the first, so a stale entry of another sharer
    // would show as a wrong glyph.
    for (int pass = 0; pass < 2; ++pass) {
        expectMappings("in turn", font, pairSharers);
        // Asking twice in a row lets the memo answer the second time, also for absent characters,
        // whose 0 must be repeated.
        for (const Mapping& m : pairSharers)
            expectMappings("twice", font, {m, m});
    }
}

TEST(CharacterMapTest, ALookupWithASetWordGivesGlyphZero)
{
    OpenedFont opened = OpenedFont::fixture("format4.ttf");
    ASSERT_NE(opened.font, nullptr);
    // Any nonzero word counts as an earlier failure. Even 'A', which the ASCII cache could answer
    // with 2, then gives 0, and the word keeps its value.
    int32_t error = 0x0707;
    EXPECT_EQ(glyphForChar(&error, opened.font, 0x41), 0u);
    EXPECT_EQ(glyphForChar(&error, opened.font, 0xE9), 0u);
    EXPECT_EQ(error, 0x0707);
}

} // namespace character_map_test
} // namespace fontengine
