/*
 * Proves that the lookup cache changes speed and not results, and that threads can share it. Text
 * is placed twice, once with a normal font and once with a font whose cache slots were filled with
 * empty caches, and the values left on the elements must match. Further tests compare the cache's
 * filters with the font tables themselves: a filter may let through too much but must not drop a
 * glyph or pair that could act. The threaded tests release several threads together on a fresh
 * font, compare their results with a known answer and then check that no block is left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/opentype/LookupCache.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"
#include "tests/player/text/fontengine/FontTestSupport.h"

namespace fontengine {
namespace lookup_cache_test {

// The digest may answer yes for a glyph it was never given, but must not answer no for one it was.
// The loops test the second half of that rule and the checks at the end show that it does reject
// something.
TEST(LookupCacheTest, GlyphDigestHoldsEveryGlyphOfItsRanges)
{
    struct Range {
        uint32_t first, last;
    };
    // Single glyphs, ranges that wrap a mask's 64 groups, and one wider than every mask.
    const std::vector<std::vector<Range>> cases = {
        {{5, 5}}, {{60, 70}, {1000, 1000}}, {{1020, 1100}}, {{30000, 33000}}, {{0, 65535}}, {{63, 64}, {4095, 4097}}};
    for (const std::vector<Range>& ranges : cases) {
        GlyphDigest digest = GlyphDigest::noGlyph();
        for (const Range& range : ranges)
            digest.addRange(range.first, range.last);
        for (const Range& range : ranges) {
            for (uint32_t glyph = range.first; glyph <= range.last; ++glyph)
                ASSERT_TRUE(digest.mayHold(glyph)) << range.first << ".." << range.last << " " << glyph;
        }
    }
    // A digest that said yes to everything would pass the loops above, so one clear miss and the
    // empty digest are checked too.
    GlyphDigest single = GlyphDigest::noGlyph();
    single.addRange(5, 5);
    EXPECT_FALSE(single.mayHold(1000));
    EXPECT_FALSE(GlyphDigest::noGlyph().mayHold(5));
}

// Memory straight from malloc that threads may share.
struct SharedClient : FontEngineClientCallbacks {
    // Counts blocks handed out and not yet freed. It is atomic because several threads allocate
    // through one client, and the threaded tests expect it to return to 0.
    std::atomic<int64_t> live{0};
    SharedClient() : FontEngineClientCallbacks{allocateBlock, reallocateBlock, freeBlock, nullptr} {}

    static SharedClient& of(FontEngineClientCallbacks* client) { return *static_cast<SharedClient*>(client); }
    static void* allocateBlock(FontEngineClientCallbacks* client, uint64_t size)
    {
        ++of(client).live;
        // malloc(0) may return null, which would look like a failed allocation, so at least one
        // byte is requested.
        return std::malloc(size ? size : 1);
    }
    static void* reallocateBlock(FontEngineClientCallbacks* client, void* block, uint64_t size)
    {
        // Growing a null block is a first allocation and adds one to the count, while resizing an
        // existing block leaves it unchanged. Size 0 becomes 1 because realloc to zero may free
        // the block.
        of(client).live += block ? 0 : 1;
        return std::realloc(block, size ? size : 1);
    }
    static void freeBlock(FontEngineClientCallbacks* client, void* block)
    {
        of(client).live -= block ? 1 : 0;
        std::free(block);
    }
};

// A cache that holds no lookup, put in a font's slot before its first use:
// every walk then reads the tables as it goes.
void destroyEmptyCache(FontEngineClientCallbacks* client, DerivedLayoutTable* derived)
{
    auto* cache = static_cast<LookupTableCache*>(derived);
    // Selections are released through the client, whereas the cache itself came from new and needs
    // delete. A slot that was never filled holds null, which freeBlock accepts without changing
    // the count.
    for (std::atomic<LookupSelection*>& slot : cache->selections)
        client->free(client, slot.load());
    delete cache;
}

// Call this before the font is first used for layout. It stores over the slots without looking at
// them, so a cache already built there would be lost and never freed.
void withoutLookupCache(FontObject* font)
{
    for (std::atomic<DerivedLayoutTable*>& slot : font->derivedLayout) {
        auto* empty = new LookupTableCache{};
        empty->destroy = destroyEmptyCache;
        slot.store(empty);
    }
}

// Keeps a font together with the source and bytes behind it, and leaves the font null if either
// step of opening fails, so callers check that before use. Copying is disabled because two copies
// would destroy the same font.
class SharedFont {
public:
    SharedFont(const char* path, SharedClient* client) : m_bytes(test::readFile(path))
    {
        int32_t error = 0;
        m_source = createMemoryFontSource(client, &error, m_bytes.data(), int64_t(m_bytes.size()),
                                          FontSource::kMemory);
        font = m_source ? openFontObject(client, &error, m_source, 0) : nullptr;
    }
    SharedFont(const SharedFont&) = delete;
    SharedFont& operator=(const SharedFont&) = delete;
    ~SharedFont()
    {
        // The font goes before the source it was opened on. The byte vector is a member, so it is
        // still alive while both are being destroyed.
        destroyFontObject(font);
        destroyFontSource(m_source);
    }

    FontObject* font = nullptr;

private:
    std::vector<uint8_t> m_bytes;
    FontSource* m_source = nullptr;
};

// Every value a placement leaves, element by element.
std::vector<int64_t> placed(FontObject* font, FontEngineClientCallbacks* client, const std::u16string& text,
                            int32_t level)
{
    int32_t error = 0;
    LayoutBuffer* buffer = createLayoutBuffer(client, &error, level);
    buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
    analyzeText(buffer, 0, buffer->count());
    for (int32_t i = 0; i < buffer->count(); ++i) {
        buffer->element(i).fontOrGroupBox = font;
        buffer->element(i).fontSize = 16 * kLayoutUnit;
    }
    // Elements of a braced list are evaluated left to right, so the error is read after placement
    // has run. It lands at index 1, where the tests look for it.
    std::vector<int64_t> values{placeGlyphs(buffer, 0, buffer->count(), nullptr, 0), buffer->error()};
    for (int32_t i = 0; i < buffer->count(); ++i) {
        const LayoutElement& e = buffer->element(i);
        const ElementPlacement& p = buffer->placement(i);
        // The font pointer is left out on purpose: the fonts being compared are separate objects,
        // so their addresses differ even when the placement is the same.
        values.insert(values.end(), {e.code, e.flags, e.advance, e.rightExtent, p.xOffset, p.yOffset, p.yAdvance,
                                     p.leftExtent, p.ligatureComponent, p.componentCount,
                                     int64_t(buffer->boundary(i))});
    }
    destroyLayoutBuffer(buffer);
    return values;
}

// The words are placed one at a time in the cache comparison and joined into one sentence in the
// threaded test.
struct Paragraph {
    const char* font;
    int32_t level;
    std::vector<std::u16string> words;
};

const std::vector<Paragraph>& paragraphs()
{
    static const std::vector<Paragraph> list = {
        {FONTENGINE_DEJAVU_SANS,
         0,
         {u"office", u"waffle", u"AVATAR", u"Type", u"j\u0301a", u"x\u0303k", u"affix", u"staff", u"Wf"}},
        {FONTENGINE_NOTO_NASKHARABIC,
         1,
         {u"\u0627\u0644\u0633\u0644\u0627\u0645", u"\u0639\u0644\u064A\u0643\u0645", u"\u0628\u064E\u0628",
          u"\u0644\u0627", u"\u0644\u0644\u0647", u"\u0644\u064E\u0627", u"\u0633\u0644\u064E\u0627"}},
        {FONTENGINE_NOTO_SANSDEVANAGARI,
         0,
         {u"\u0928\u092E\u0938\u094D\u0924\u0947", u"\u0930\u094D\u0915\u093F", u"\u0915\u094D\u0937",
          u"\u0936\u094D\u0930\u0940"}},
        // Short runs of ideographs and kana, most of which no lookup starts on,
        // and a kana with a combining mark that one does.
        {FONTENGINE_NOTO_CJK,
         0,
         {u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u89E3\u6790", u"\u30AB\u309A\u30BF\u30AB\u30CA\u3082",
          u"\u3002\u300C\u5F15\u7528\u300D"}},
    };
    return list;
}

std::u16string sentence(const Paragraph& paragraph)
{
    std::u16string text;
    for (const std::u16string& word : paragraph.words)
        text += word + u" ";
    return text;
}

// What each font derives once only passes over what cannot match: reading
// the tables as it goes gives the same placement.
TEST(LookupCacheTest, CachedWalkPlacesAsTheWalkThatReadsTheTables)
{
    for (const Paragraph& paragraph : paragraphs()) {
        SharedClient client;
        SharedFont cached(paragraph.font, &client), reading(paragraph.font, &client);
        ASSERT_TRUE(cached.font && reading.font) << paragraph.font;
        // This has to happen before the first placement, while the slots are still unused.
        withoutLookupCache(reading.font);
        for (const std::u16string& word : paragraph.words) {
            const std::vector<int64_t> expected = placed(reading.font, &client, word, paragraph.level);
            EXPECT_EQ(expected[1], 0) << paragraph.font;
            EXPECT_EQ(placed(cached.font, &client, word, paragraph.level), expected) << paragraph.font;
        }
        // Confirms that the first font really built a cache with lookups in it. Without this, two
        // fonts that both read the tables would match and prove nothing.
        const auto* built = static_cast<const LookupTableCache*>(cached.font->derivedLayout[0].load());
        ASSERT_NE(built, nullptr) << paragraph.font;
        EXPECT_GT(built->lookupCount, 0u) << paragraph.font;
    }
}

// A range that ends before its context does: a rule looking ahead past the
// range's last glyph reads the context ('ccmp' of j before an acute).
TEST(LookupCacheTest, LookaheadPastTheRangeReadsTheContext)
{
    SharedClient client;
    SharedFont cached(FONTENGINE_DEJAVU_SANS, &client), reading(FONTENGINE_DEJAVU_SANS, &client);
    ASSERT_TRUE(cached.font && reading.font);
    withoutLookupCache(reading.font);
    auto walked = [&client](FontObject* font, uint32_t follower) {
        int32_t error = 0;
        const std::vector<uint32_t> glyphs{glyphForChar(&error, font, 'j'), glyphForChar(&error, font, follower)};
        LayoutBuffer* buffer = createLayoutBuffer(&client, &error, 0);
        const std::u16string units(glyphs.begin(), glyphs.end());
        buffer->appendText(reinterpret_cast<const uint16_t*>(units.data()), 0, 2, decodeUtf16, 0);
        const uint32_t ccmp = openTypeTag("ccmp");
        // The context covers both glyphs but the range to change covers just the first, so the
        // follower can influence the result only by being looked at.
        applyFeatures(font, kGsubTag, openTypeTag("latn"), openTypeTag("dflt"), &ccmp, 1, buffer, 0, 2, 0, 1,
                      nullptr);
        // The error travels with the codes, so a failure in one of the two walks also breaks the
        // equality.
        const std::vector<uint32_t> codes{buffer->element(0).code, buffer->element(1).code, uint32_t(buffer->error())};
        destroyLayoutBuffer(buffer);
        return codes;
    };
    for (uint32_t follower : {0x0301u, uint32_t('a')})
        EXPECT_EQ(walked(cached.font, follower), walked(reading.font, follower)) << follower;
    // Shows that the rule fired: 'j' becomes a different glyph before the acute than before 'a'.
    // Two walks that both ignored the follower would still pass the loop above.
    EXPECT_NE(walked(cached.font, 0x0301)[0], walked(cached.font, 'a')[0]);
}

// A lookup's start bits pass only glyphs that no subtable can start on:
// every glyph a subtable's first coverage finds has its bit.
TEST(LookupCacheTest, StartBitsHoldEveryGlyphASubtableStartsOn)
{
    for (const Paragraph& paragraph : paragraphs()) {
        SharedClient client;
        SharedFont font(paragraph.font, &client);
        ASSERT_TRUE(font.font) << paragraph.font;
        int32_t withBits = 0;
        for (uint32_t tag : {kGsubTag, kGposTag}) {
            const LookupTableCache* cache = lookupTableCache(font.font, tag);
            FontTableReader* table = tag == kGsubTag ? font.font->gsub : font.font->gpos;
            for (uint32_t i = 0; cache && i < cache->lookupCount; ++i) {
                const CachedLookup& lookup = cache->lookups[i];
                // A lookup without start bits filters nothing, so there is nothing to compare.
                if (!lookup.startBits)
                    continue;
                ++withBits;
                for (uint32_t glyph = 0; glyph < uint32_t(font.font->glyphCount); ++glyph) {
                    bool starts = false;
                    for (uint32_t s = 0; s < lookup.subtableCount && !starts; ++s) {
                        int32_t error = 0;
                        // Coverage is looked up in the font table itself, which makes the table
                        // the judge of the cached bits.
                        starts = coverageIndex(table, &error, lookup.subtables[s].firstCoverage, glyph) != kNotCovered;
                    }
                    // The check runs one way. A set bit on a glyph that starts nothing costs only
                    // a wasted try, but a clear bit on one that does would lose a substitution or
                    // a position.
                    ASSERT_TRUE(!starts || lookup.mayStartOn(glyph)) << paragraph.font << " lookup " << i << " glyph " << glyph;
                }
            }
        }
        // Without this the test would pass on a font where no lookup had bits at all.
        EXPECT_GT(withBits, 0) << paragraph.font;
    }
}

// The walk passes a class pair whose acting bit is clear without trying the
// lookup: every class pair whose record holds a value has its bit, and a
// kerning font's lookups are passed that way.
TEST(LookupCacheTest, ActingBitsHoldEveryClassPairWithAValue)
{
    SharedClient client;
    SharedFont font(FONTENGINE_DEJAVU_SANS, &client);
    ASSERT_TRUE(font.font);
    const LookupTableCache* cache = lookupTableCache(font.font, kGposTag);
    ASSERT_NE(cache, nullptr);
    int32_t withBits = 0, clear = 0;
    for (uint64_t s = 0; s < cache->subtableCount; ++s) {
        const CachedSubtable& subtable = cache->subtables[s];
        const CachedSubtable::PairClasses& pair = subtable.pairClasses;
        if (pair.acting == CachedSubtable::PairClasses::kNoBits)
            continue;
        ++withBits;
        // Each set bit in the low byte of a value format stands for one 16-bit value in the
        // record, so 0x0004 means one value per pair and 0x0005 means two.
        const int32_t values = __builtin_popcount(pair.format1 & 0xFF);
        // Pairs are numbered row by row: k is the first class times class2Count plus the second
        // class.
        for (uint32_t k = 0; k < uint32_t(pair.class1Count) * pair.class2Count; ++k) {
            bool value = false;
            for (int32_t v = 0; v < values; ++v) {
                int32_t error = 0;
                // The class records start after the 16-byte header of the subtable. With one value
                // per record, pair 5 is read at offset + 16 + 10.
                value = value || font.font->gpos->readS16(&error, subtable.offset + 16 + 2 * (int64_t(k) * values + v)) != 0;
            }
            // The bits are packed 64 to a word from the index in acting, so pair 70 is bit 6 of
            // the second word.
            const bool acting = (cache->pairActing[pair.acting + k / 64] >> (k % 64) & 1) != 0;
            ASSERT_TRUE(!value || acting) << "subtable " << s << " pair " << k;
            clear += acting ? 0 : 1;
        }
    }
    EXPECT_GT(withBits, 0);
    // At least one pair must be clear, since a filter with every bit set would satisfy the loop
    // and skip nothing.
    EXPECT_GT(clear, 0);
    int32_t passed = 0;
    for (uint32_t i = 0; i < cache->lookupCount; ++i)
        passed += cache->lookups[i].pairPass == PairPass::kPairs ? 1 : 0;
    EXPECT_GT(passed, 0);
}

// Threads placing text with one font build its cache at the same time: one
// copy is kept, every placement equals one made alone, and nothing leaks.
TEST(LookupCacheTest, ThreadsSharingAFontPlaceAsOneAlone)
{
    for (const Paragraph& paragraph : paragraphs()) {
        SharedClient client;
        std::vector<int64_t> alone;
        {
            // Each half opens its own font in its own scope. The threads thus meet a font with no
            // cache yet, and both fonts are gone before the live blocks are counted.
            SharedFont font(paragraph.font, &client);
            alone = placed(font.font, &client, sentence(paragraph), paragraph.level);
        }
        {
            SharedFont font(paragraph.font, &client);
            std::atomic<int> ready{0};
            // Sized before the threads start and not resized afterwards, so each thread can write
            // its own entry without a lock.
            std::vector<std::vector<int64_t>> results(4);
            std::vector<std::thread> threads;
            for (size_t t = 0; t < results.size(); ++t) {
                // The index is captured by value because the loop goes on changing it while the
                // threads run.
                threads.emplace_back([&, t] {
                    ++ready;
                    // Each thread spins until all four have arrived, which makes it likely that
                    // they reach the unbuilt cache together.
                    while (ready < int(results.size())) {
                    }
                    results[t] = placed(font.font, &client, sentence(paragraph), paragraph.level);
                });
            }
            // Joining first makes the results complete and visible to this thread, and ends the
            // use of the font before its scope closes.
            for (std::thread& thread : threads)
                thread.join();
            for (const std::vector<int64_t>& result : results)
                EXPECT_EQ(result, alone) << paragraph.font;
        }
        EXPECT_EQ(client.live, 0) << paragraph.font;
    }
}

// The glyphs one GSUB feature makes of glyph ids (latn, dflt).
std::vector<uint32_t> substituted(FontObject* font, FontEngineClientCallbacks* client, const std::u16string& glyphs,
                                  uint32_t feature)
{
    int32_t error = 0;
    LayoutBuffer* buffer = createLayoutBuffer(client, &error, 0);
    buffer->appendText(reinterpret_cast<const uint16_t*>(glyphs.data()), 0, int32_t(glyphs.size()), decodeUtf16, 0);
    // Context and range are both the whole buffer here, so each glyph can be changed as well as
    // looked at.
    applyFeatures(font, kGsubTag, openTypeTag("latn"), openTypeTag("dflt"), &feature, 1, buffer, 0, buffer->count(), 0,
                  buffer->count(), nullptr);
    // The error comes first and the codes follow, so an expected list starts with 0 for success.
    std::vector<uint32_t> out{uint32_t(buffer->error())};
    for (int32_t i = 0; i < buffer->count(); ++i)
        out.push_back(buffer->element(i).code);
    destroyLayoutBuffer(buffer);
    return out;
}

// Threads shaping with one fresh font of the old tool at once: each fetches
// its tables and works out the tool's flag; all read backtracks in text order.
TEST(LookupCacheTest, ThreadsSharingAnOldToolFontWorkOutItsFlagAlike)
{
    SharedClient client;
    const std::string path = std::string(FONTENGINE_LAYOUT_FIXTURE_DIR) + "/oldtool.ttf";
    const std::u16string glyphs = {2, 1, 3}; // b a c: ss18 makes the c a d
    // After the leading 0 for no error, b and a stay 2 and 1 and c changes from 3 to 4. The
    // substitution depends on b and a being matched in text order, so reading them in reverse
    // would leave the 3.
    const std::vector<uint32_t> expected = {0, 2, 1, 4};
    {
        // Opened fresh and not used before the threads start, so that working out the flag is left
        // to them.
        SharedFont font(path.c_str(), &client);
        ASSERT_NE(font.font, nullptr);
        std::atomic<int> ready{0};
        std::vector<std::vector<uint32_t>> results(4);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < results.size(); ++t) {
            threads.emplace_back([&, t] {
                ++ready;
                while (ready < int(results.size())) {
                }
                results[t] = substituted(font.font, &client, glyphs, openTypeTag("ss18"));
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (const std::vector<uint32_t>& result : results)
            EXPECT_EQ(result, expected);
        // The threads have been joined, so this reads the settled value, which must be 1 whichever
        // thread stored it.
        EXPECT_EQ(font.font->oldToolFlag.load(), 1);
    }
    EXPECT_EQ(client.live, 0);
}

} // namespace lookup_cache_test
} // namespace fontengine
