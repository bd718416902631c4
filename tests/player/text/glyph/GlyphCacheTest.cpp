// The glyph caches: refused configurations, the lookup2 bucket hash, the use
// order, the byte and entry budgets, images held elsewhere, expiry by stamp,
// and the skip counts of 32-bit images.

#include <gtest/gtest.h>

#include <vector>

#include "player/text/glyph/GlyphCache.h"
#include "player/text/glyph/GlyphImage.h"
#include "player/text/glyph/GlyphfieldOutline.h"
#include "player/text/glyph/Lookup2Hash.h"

namespace coreplayer::test {
namespace {

TEST(Lookup2HashTest, MatchesTheReferenceTable)
{
    // From make_lookup2_vectors.py beside this file.
    struct Case {
        std::vector<uint32_t> words;
        uint32_t hash;
    };
    const Case cases[] = {
        {{}, 0xC085CC25},
        {{0x00000000}, 0x58BDBAF1},
        {{0x00000001}, 0x9FD04A4A},
        {{0x00000001, 0x00000002}, 0x875D84B7},
        {{0x00000001, 0x00000002, 0x00000003}, 0x9F7DD136},
        {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 0x78AEC040},
        {{0x00000104, 0xDEADBEEF, 0x00000041, 0x40008000, 0x000C0000, 0x00010000, 0x00010000, 0x00008000,
          0xFFFF8000, 0x0009000A, 0x00000000},
         0x905A2A30},
        {{0xDEADBEEF, 0x00000041, 0x04000000}, 0xDF9379A2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookup2Words(c.words.data(), c.words.size(), GlyphCache::kHashInitial), c.hash) << c.words.size();
}

TEST(GlyphCacheTest, RefusedConfigurations)
{
    const GlyphCacheConfig good{1000, 10, GlyphCacheConfig::kCountsImages, 4, 2};
    EXPECT_TRUE(GlyphCache::create(good));
    const GlyphCacheConfig bad[] = {
        {1000, 10, 2, 4, 2}, {0, 10, 1, 4, 2}, {1000, 0, 1, 4, 2}, {1000, 10, 1, 4, 0}, {1000, 10, -1, 4, 2},
    };
    for (const GlyphCacheConfig& config : bad)
        EXPECT_FALSE(GlyphCache::create(config)) << config.mode << " " << config.maxBytes;
}

// Images of the cache with one reference of the test's until handed back.
class ImageCacheTest : public ::testing::Test {
protected:
    std::unique_ptr<GlyphCache> makeCache(int32_t maxBytes, int32_t maxEntries)
    {
        return GlyphCache::create({maxBytes, maxEntries, GlyphCacheConfig::kCountsImages, 2, 2});
    }

    // A 10 × 10 coverage image: 132 bytes, 188 with its entry.
    GlyphImage* image(uint16_t side = 10)
    {
        GlyphImage* made = createGlyphImage(GlyphImage::kCoverage, side, side, 0);
        made->referenceCount = 1;
        return made;
    }

    // Inserts under key (k, 0); the cache takes its own reference; the test's
    // stays unless `keep` is false.
    int32_t put(GlyphCache& cache, uint32_t k, GlyphImage* item, int32_t stamp, bool keep = false)
    {
        const uint32_t key[2] = {k, 0};
        bool found;
        GlyphCache::InsertionPoint point;
        EXPECT_FALSE(cache.lookup(key, true, found, stamp, &point));
        const int32_t result = cache.insert(point, key, item, stamp);
        if (result == 0)
            ++item->referenceCount;
        if (!keep)
            releaseGlyphImage(item);
        return result;
    }

    void* get(GlyphCache& cache, uint32_t k, int32_t stamp = 0, bool touch = true)
    {
        const uint32_t key[2] = {k, 0};
        bool found;
        void* item = cache.lookup(key, touch, found, stamp);
        EXPECT_EQ(found, item != nullptr);
        return item;
    }
};

TEST_F(ImageCacheTest, UseOrderAndBudgets)
{
    auto cache = makeCache(3 * 188, 100);
    GlyphImage* images[4] = {image(), image(), image(), image()};
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(put(*cache, k, images[k], 0), 0);
    EXPECT_EQ(cache->bytes(), 3u * 188);
    EXPECT_EQ(cache->itemsByUse(), (std::vector<void*>{images[2], images[1], images[0]}));
    // A touched hit moves to the head; an untouched one does not.
    EXPECT_EQ(get(*cache, 0), images[0]);
    EXPECT_EQ(get(*cache, 1, 0, false), images[1]);
    EXPECT_EQ(cache->itemsByUse(), (std::vector<void*>{images[0], images[2], images[1]}));
    EXPECT_EQ(cache->hits(), 1u);
    // Over the byte budget: the least recently used goes.
    EXPECT_EQ(put(*cache, 3, images[3], 0), 0);
    EXPECT_FALSE(get(*cache, 1));
    EXPECT_EQ(cache->entries(), 3u);
    EXPECT_EQ(cache->bytes(), 3u * 188);

    // The entry budget evicts one from the tail per insertion.
    auto counted = makeCache(100000, 2);
    for (uint32_t k = 0; k < 3; ++k)
        put(*counted, k, image(), 0);
    EXPECT_EQ(counted->entries(), 2u);
    EXPECT_FALSE(get(*counted, 0));
    EXPECT_TRUE(get(*counted, 2));
}

TEST_F(ImageCacheTest, HeldImagesStopEvictionUntilReleased)
{
    auto cache = makeCache(2 * 188, 100);
    GlyphImage* held[3] = {image(), image(), image()};
    for (uint32_t k = 0; k < 3; ++k)
        put(*cache, k, held[k], 0, true);
    // Every image is still drawn by a renderer: the cache grows past its budget.
    EXPECT_EQ(cache->entries(), 3u);
    EXPECT_GT(cache->bytes(), 2u * 188);
    for (GlyphImage* image : held)
        releaseGlyphImage(image);
    put(*cache, 3, image(), 0);
    EXPECT_EQ(cache->entries(), 2u);
    EXPECT_LE(cache->bytes(), 2u * 188);
}

TEST_F(ImageCacheTest, OversizedImagesAndTheNewEntryStayOut)
{
    auto cache = makeCache(10480000, 100);
    // 3238 × 3238 coverage bytes and the header: above 10,480,000.
    GlyphImage* huge = image(3238);
    const uint32_t key[2] = {7, 0};
    bool found;
    GlyphCache::InsertionPoint point;
    cache->lookup(key, true, found, 0, &point);
    EXPECT_EQ(cache->insert(point, key, huge, 0), 1);
    EXPECT_EQ(cache->entries(), 0u);
    releaseGlyphImage(huge);

    // An image that fits the budget only without its entry is not evicted as
    // it goes in, while the caller still holds it.
    auto tight = makeCache(188, 100);
    GlyphImage* fitting = image();
    EXPECT_EQ(put(*tight, 1, fitting, 0, true), 0);
    EXPECT_EQ(fitting->referenceCount, 2);
    EXPECT_EQ(get(*tight, 1), fitting);
    releaseGlyphImage(fitting);
    GlyphImage* stray = image();
    EXPECT_EQ(cache->insert({}, key, stray, 0), 1) << "no insertion point";
    releaseGlyphImage(stray);
}

TEST_F(ImageCacheTest, PurgeByStamp)
{
    auto cache = makeCache(100000, 100);
    // Glyph 1 drawn every frame, glyph 2 once at 0 ms; frames every 1000 ms
    // purge what was last used 30,000 ms before.
    put(*cache, 1, image(), 0);
    put(*cache, 2, image(), 0);
    int32_t releasedAt = -1;
    for (int32_t now = 1000; now <= 40000; now += 1000) {
        EXPECT_TRUE(get(*cache, 1, now));
        cache->purge(now - 30000);
        if (releasedAt < 0 && !get(*cache, 2, 0, false))
            releasedAt = now;
    }
    EXPECT_EQ(releasedAt, 30000);
    EXPECT_TRUE(get(*cache, 1));
}

TEST(GlyphOutlineCacheTest, OwnsItsOutlines)
{
    auto cache = GlyphCache::create({3145728, 13631488, GlyphCacheConfig::kOwnsOutlines, 13, 3});
    ASSERT_TRUE(cache);
    for (uint32_t glyph = 0; glyph < 100; ++glyph) {
        const uint32_t key[3] = {0xABCD, glyph, 0};
        bool found;
        GlyphCache::InsertionPoint point;
        cache->lookup(key, true, found, 0, &point);
        auto* outline = new GlyphfieldOutline;
        outline->totalSize = 80 + 20 * glyph;
        ASSERT_EQ(cache->insert(point, key, outline, 0), 0);
    }
    const uint32_t key[3] = {0xABCD, 42, 0};
    bool found;
    auto* outline = static_cast<GlyphfieldOutline*>(cache->lookup(key, true, found, 5));
    ASSERT_TRUE(found);
    EXPECT_EQ(outline->totalSize, 80u + 20 * 42);
    cache->purge(0);
    EXPECT_EQ(cache->entries(), 1u);
}

TEST(GlyphImageTest, SkipCountsRunRightToLeft)
{
    // Alpha of each pixel before and after, one row each.
    struct Case {
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    };
    std::vector<uint8_t> longRow(300, 0);
    longRow[299] = 9;
    std::vector<uint8_t> longAfter(300);
    for (int32_t i = 0; i < 299; ++i)
        longAfter[i] = uint8_t(std::min(298 - i, 255));
    longAfter[299] = 0;
    const Case cases[] = {
        {{0, 0, 7, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 255, 255}},
        {{0, 0, 0}, {255, 255, 255}},
        {{5, 5}, {0, 0}},
        {longRow, longAfter},
    };
    for (const Case& c : cases) {
        GlyphImage* image = createGlyphImage(GlyphImage::kArgb, uint16_t(c.before.size()), 1, 0);
        for (size_t i = 0; i < c.before.size(); ++i) {
            image->pixels[i * 4] = uint8_t(i);
            image->pixels[i * 4 + 3] = c.before[i];
        }
        writeSkipCounts(image);
        for (size_t i = 0; i < c.before.size(); ++i) {
            EXPECT_EQ(image->pixels[i * 4 + 3], c.after[i]) << i;
            EXPECT_EQ(image->pixels[i * 4], uint8_t(i)) << "colour kept";
        }
        releaseGlyphImage(image);
    }
}

TEST(GlyphImageTest, LayoutAndAccounting)
{
    GlyphImage* image = createGlyphImage(GlyphImage::kArgb, 3, 2, 12);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->accountedBytes(), 32u + 48 + 24);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(image->extra) + 48, image->pixels);
    EXPECT_EQ(image->extra[11], 0u);
    image->referenceCount = 1;
    releaseGlyphImage(image);
}

} // namespace
} // namespace coreplayer::test
