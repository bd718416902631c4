// Accounting of pixel memory: listing and sums, the age purge and the
// clock's wrap, purges that skip busy items or untrack neighbours, the
// category names, and the reports a memory-telemetry listener receives.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/CpuCount.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/MemoryTelemetryListener.h"
#include "vm/gc/OwnedGCFixture.h"

namespace coreplayer {
namespace {

// An item whose purgeability and size a test sets; a purge may untrack
// another item, as a core's purge untracks its smaller levels.
class CacheTestItem : public BitmapCacheItem {
public:
    CacheTestItem(BitmapCache* owner, int32_t category, uint32_t size)
        : BitmapCacheItem(owner), m_category(category), m_size(size)
    {
    }
    ~CacheTestItem() override { untrack(); }

    int32_t category() const override { return m_category; }
    uint32_t byteSize() const override { return m_size; }
    bool canPurge() const override { return purgeable; }
    void purge() override
    {
        ++purges;
        untrack();
        if (alsoUntrack)
            alsoUntrack->untrack();
    }
    void rebuild() override {}

    bool purgeable = true;
    int purges = 0;
    CacheTestItem* alsoUntrack = nullptr;

private:
    int32_t m_category;
    uint32_t m_size;
};

struct CacheReport {
    bool allocation;
    const void* object;
    std::string name;
    size_t bytes;
};

class RecordingMemoryTelemetry : public TVgc::MemoryTelemetryListener {
public:
    void allocationReported(const void* object, const char* name, size_t bytes) override
    {
        reports.push_back({true, object, name, bytes});
    }
    void releaseReported(const void* object, size_t bytes) override { reports.push_back({false, object, "", bytes}); }
    void bitmapDataUpdated(const void*) override {}
    void bitmapDataRemoved(const void*) override {}

    std::vector<CacheReport> reports;
};

class BitmapCacheTest : public TVgc::OwnedGCFixture {
protected:
    void SetUp() override
    {
        OwnedGCFixture::SetUp();
        scope.emplace(gc);
        gc->setMemoryTelemetry(&telemetry);
    }
    void TearDown() override
    {
        gc->setMemoryTelemetry(nullptr);
        scope.reset();
        overrideCpuCount(0);
        OwnedGCFixture::TearDown();
    }

    std::vector<const BitmapCacheItem*> listed() const
    {
        std::vector<const BitmapCacheItem*> items;
        for (const BitmapCacheItem* item = cache.head(); item; item = item->next())
            items.push_back(item);
        return items;
    }

    std::optional<TVgc::GCThreadScope> scope;
    RecordingMemoryTelemetry telemetry;
    BitmapCache cache;
};

TEST_F(BitmapCacheTest, SecondAddMovesTheItemWithoutCountingOrReportingAgain)
{
    CacheTestItem first(&cache, 1, 100);
    CacheTestItem second(&cache, 3, 40);
    first.track();
    second.track();
    first.track();
    EXPECT_EQ(listed(), (std::vector<const BitmapCacheItem*>{&first, &second}));
    EXPECT_EQ(cache.bytes(0), 140u);
    EXPECT_EQ(cache.bytes(1), 100u);
    EXPECT_EQ(cache.count(1), 1u);
    EXPECT_EQ(cache.bytes(3), 40u);
    ASSERT_EQ(telemetry.reports.size(), 2u);
    EXPECT_EQ(telemetry.reports[0].name, ".mem.bitmap.image");
    EXPECT_EQ(telemetry.reports[0].bytes, 100u);
    EXPECT_EQ(telemetry.reports[1].name, ".mem.bitmap.data");

    first.untrack();
    EXPECT_EQ(cache.bytes(0), 40u);
    EXPECT_EQ(cache.count(1), 0u);
    ASSERT_EQ(telemetry.reports.size(), 3u);
    EXPECT_FALSE(telemetry.reports[2].allocation);
    EXPECT_EQ(telemetry.reports[2].object, &first);
    first.untrack();
    EXPECT_EQ(telemetry.reports.size(), 3u) << "removing an unlisted item does nothing";
}

TEST_F(BitmapCacheTest, TouchMovesToTheHeadAndRestamps)
{
    CacheTestItem old(&cache, 1, 1);
    CacheTestItem recent(&cache, 1, 1);
    old.track();
    cache.tick();
    recent.track();
    cache.tick();
    old.touch();
    EXPECT_EQ(listed(), (std::vector<const BitmapCacheItem*>{&old, &recent}));
    EXPECT_EQ(old.stamp(), 2u);
    EXPECT_EQ(recent.stamp(), 1u);
}

TEST_F(BitmapCacheTest, AnItemIsPurgedOnceOlderThanTheAgeLimit)
{
    for (uint32_t i = 0; i < 5; ++i)
        cache.tick();
    CacheTestItem item(&cache, 1, 64);
    item.track();
    EXPECT_EQ(item.stamp(), 5u);
    while (cache.clock() < 305)
        cache.tick();
    EXPECT_EQ(item.purges, 0) << "305 - 5 is not above 300";
    cache.tick();
    EXPECT_EQ(item.purges, 1);
    EXPECT_EQ(cache.bytes(0), 0u);
}

TEST_F(BitmapCacheTest, TheClocksWrapPurgesEverything)
{
    cache.setClock(0xfffffffe);
    CacheTestItem early(&cache, 1, 8);
    early.track();
    cache.tick();
    CacheTestItem late(&cache, 1, 8);
    late.track();
    EXPECT_EQ(late.stamp(), 0xffffffffu);
    cache.tick();
    EXPECT_EQ(cache.clock(), 0u);
    EXPECT_EQ(early.purges, 1);
    EXPECT_EQ(late.purges, 1);
    EXPECT_EQ(cache.head(), nullptr);
}

TEST_F(BitmapCacheTest, BusyItemsAreSkippedAndTheWalkStopsAtRecentStamps)
{
    CacheTestItem oldest(&cache, 1, 10);
    CacheTestItem busy(&cache, 1, 20);
    CacheTestItem old(&cache, 1, 30);
    CacheTestItem fresh(&cache, 1, 40);
    oldest.track();
    busy.track();
    old.track();
    cache.tick();
    fresh.track();
    busy.purgeable = false;
    EXPECT_EQ(cache.purgeOlderThan(1), 40u);
    EXPECT_EQ(oldest.purges, 1);
    EXPECT_EQ(busy.purges, 0);
    EXPECT_EQ(old.purges, 1);
    EXPECT_EQ(fresh.purges, 0);
    EXPECT_EQ(listed(), (std::vector<const BitmapCacheItem*>{&fresh, &busy}));
}

TEST_F(BitmapCacheTest, APurgeThatUntracksItsNeighbourKeepsTheWalkValid)
{
    CacheTestItem a(&cache, 1, 1);
    CacheTestItem b(&cache, 1, 2);
    CacheTestItem c(&cache, 1, 4);
    CacheTestItem d(&cache, 1, 8);
    a.track();
    b.track();
    c.track();
    d.track();
    // From the tail: a first, whose purge also takes out b, the next visit.
    a.alsoUntrack = &b;
    EXPECT_EQ(cache.purgeOlderThan(BitmapCache::kPurgeAll), 1u + 4u + 8u);
    EXPECT_EQ(b.purges, 0);
    EXPECT_EQ(c.purges, 1);
    EXPECT_EQ(d.purges, 1);
    EXPECT_EQ(cache.head(), nullptr);
    EXPECT_EQ(cache.bytes(0), 0u);
}

TEST_F(BitmapCacheTest, PurgeBytesStopsOnceEnoughIsFreed)
{
    CacheTestItem a(&cache, 1, 100);
    CacheTestItem b(&cache, 1, 100);
    CacheTestItem c(&cache, 1, 100);
    a.track();
    b.track();
    c.track();
    EXPECT_EQ(cache.purgeBytes(150), 200u);
    EXPECT_EQ(c.purges, 0);
    EXPECT_EQ(listed(), (std::vector<const BitmapCacheItem*>{&c}));
}

// Character cores die with their movies, which may outlive the player and
// its cache.
TEST(BitmapCacheLifetimeTest, ItemsOutlivingTheirCacheLeaveItAlone)
{
    auto cache = std::make_unique<BitmapCache>();
    CacheTestItem listed(cache.get(), 1, 100);
    CacheTestItem second(cache.get(), 1, 50);
    CacheTestItem unlisted(cache.get(), 1, 10);
    listed.track();
    second.track();
    cache.reset();
    EXPECT_EQ(listed.owner(), nullptr);
    EXPECT_EQ(second.prev(), nullptr);
    listed.untrack();
    listed.touch();
    unlisted.untrack();
}

TEST(BitmapCacheNamesTest, CategoriesAndTheirTelemetryNames)
{
    struct Case {
        int32_t category;
        const char* name;
    } const cases[] = {
        {0, ""},
        {1, ".mem.bitmap.image"},
        {2, ".mem.bitmap.image"},
        {3, ".mem.bitmap.data"},
        {4, ".mem.bitmap.image"},
        {5, ".mem.bitmap.filter"},
        {6, ".mem.bitmap.filter"},
        {7, ""},
        {8, ""},
        {9, ""},
        {10, ".mem.bitmap.filter"},
        {11, ".mem.bitmap.display"},
        {12, ".mem.bitmap.cache"},
        {13, ""},
        {14, ""},
        {15, ".mem.script"},
        {16, ""},
        {17, ".mem.bitmap.source"},
        {18, ""},
        {19, ""},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(bitmapCategoryName(c.category), c.name) << c.category;
}

} // namespace
} // namespace coreplayer
