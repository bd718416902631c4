/*
 * Checks a garbage-collected cache that holds up to a given number of items and hands back the one
 * it drops to admit another. The fixture roots its cache pointer, so a collection reaches the
 * cache and, through it, the linked items. Each test creates its own cache with the limit it
 * needs.
 */
#include <gtest/gtest.h>

#include <set>

#include "vm/core/BoundedCache.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/OwnedGCFixture.h"

namespace razuvez {
namespace {

class CachedThing : public BoundedCacheItem {
public:
    bool gcTrace(TVgc::GC*, size_t) override { return false; }
};

class BoundedCacheTest : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        TVgc::OwnedGCFixture::SetUp();
        // The root covers the pointer variable, not an object, so a cache assigned later in a test
        // is found too. The base SetUp must run first, as it supplies gc.
        root.emplace(gc, &cache, sizeof cache);
    }
    void TearDown() override
    {
        // The root goes before the base class tears down the collector it was registered with.
        root.reset();
        TVgc::OwnedGCFixture::TearDown();
    }

    // Follows the links from the head and gathers a set, so tests do not depend on the order of
    // items.
    std::set<BoundedCacheItem*> contents() const
    {
        std::set<BoundedCacheItem*> items;
        for (BoundedCacheItem* item = cache->head(); item; item = item->cacheNext())
            items.insert(item);
        return items;
    }

    BoundedCache* cache = nullptr;
    std::optional<TVgc::GCRoot> root;
};

TEST_F(BoundedCacheTest, AFullCacheDropsOneObjectToAdmitTheNext)
{
    cache = BoundedCache::create(gc, 3);
    CachedThing* things[4];
    for (CachedThing*& thing : things)
        thing = new (gc) CachedThing();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache->add(things[i]), nullptr);
    // The test does not fix which object is dropped, only that one is and that the new object gets
    // in.
    BoundedCacheItem* evicted = cache->add(things[3]);
    ASSERT_NE(evicted, nullptr);
    EXPECT_EQ(evicted->cacheNext(), nullptr) << "the dropped object keeps no link";
    EXPECT_EQ(cache->count(), 3u);
    EXPECT_EQ(contents().count(evicted), 0u);
    EXPECT_EQ(contents().count(things[3]), 1u);
}

TEST_F(BoundedCacheTest, WithoutLimitNothingIsDropped)
{
    // A limit of 0 means no limit, not an empty cache.
    cache = BoundedCache::create(gc, 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(cache->add(new (gc) CachedThing()), nullptr);
    EXPECT_EQ(cache->count(), 100u);
}

TEST_F(BoundedCacheTest, CachedObjectsSurviveACollectionAndFlushedOnesDie)
{
    cache = BoundedCache::create(gc, 8);
    for (int i = 0; i < 5; ++i)
        cache->add(new (gc) CachedThing());
    collectFromRootsOnly();
    // These plain pointers outlive the flush but do not keep the items alive, so the second
    // collection can show that the cache alone did.
    const std::set<BoundedCacheItem*> kept = contents();
    ASSERT_EQ(kept.size(), 5u);
    for (BoundedCacheItem* item : kept)
        EXPECT_FALSE(isDead(item));
    cache->flush();
    EXPECT_EQ(cache->count(), 0u);
    collectFromRootsOnly();
    for (BoundedCacheItem* item : kept)
        EXPECT_TRUE(isDead(item));
}

} // namespace
} // namespace razuvez
