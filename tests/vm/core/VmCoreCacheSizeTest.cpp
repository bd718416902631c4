/*
 * Checks that setCacheSize sets the limits of the core's three caches and drops cached bindings,
 * and that it reports on the console only under the traits flag.
 */
#include <gtest/gtest.h>

#include "VmCoreFixture.h"
#include "vm/core/BoundedCache.h"
#include "vm/core/VmCoreInitialSettings.h"

namespace razuvez {
namespace {

class CachedThing : public BoundedCacheItem {
public:
    bool gcTrace(TVgc::GC*, size_t) override { return false; }
};

using VmCoreCacheSizeTest = VmCoreFixture;

TEST_F(VmCoreCacheSizeTest, ResizesAndEmptiesTheThreeCaches)
{
    // One item fits well within the new limit of 16, so a count of 0 afterwards shows that
    // resizing empties the cache.
    core->bindingsCache()->add(new (gc) CachedThing());
    core->setCacheSize(CacheSizes{16, 2, 0});
    EXPECT_EQ(core->bindingsCache()->maximum(), 16u);
    EXPECT_EQ(core->bindingsCache()->count(), 0u);
    EXPECT_EQ(core->metadataCache()->maximum(), 2u);
    EXPECT_EQ(core->signatureCache()->maximum(), 0xFFFFFFFFu) << "0 means no limit";
}

TEST_F(VmCoreCacheSizeTest, WithTheTraitsBitPrintsTheBindingsAndMetadataCapacities)
{
    captureConsole();
    core->config().verboseFlags = VmCore::kVerboseTraits;
    core->setCacheSize(CacheSizes{255, 2, 40});
    // 255 is printed as 16 hex digits; the signature limit of 40 is left out.
    EXPECT_EQ(console(), "setCacheSize: bindings 00000000000000FF metadata 0000000000000002\n");
}

TEST_F(VmCoreCacheSizeTest, WithoutTheTraitsBitPrintsNothing)
{
    captureConsole();
    // With each other verbose bit set, silence shows that none of them triggers the line.
    core->config().verboseFlags = VmCore::kVerboseAll & ~VmCore::kVerboseTraits;
    core->setCacheSize(CacheSizes{});
    EXPECT_EQ(console(), "");
}

} // namespace
} // namespace razuvez
