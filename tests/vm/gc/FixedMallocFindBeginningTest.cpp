/*
 * Checks findBeginningAndSize, which maps an address inside a live FixedMalloc allocation to the
 * start and size of that allocation. The parameterised test covers small items, page runs and a
 * separate region. The other two cover addresses that must not be found and an object marked as
 * pending, whose own size is reported until the mark is cleared.
 */
#include <string>

#include "FixedMallocFixture.h"
#include "vm/gc/FixedBlock.h"

namespace TVgc {
namespace {

struct InteriorCase {
    size_t request;
    size_t offset;
    // The size served, not the size requested: 10000 bytes occupy three pages and are reported as
    // 12288.
    size_t expectedSize;
};

class FixedMallocFindBeginningTest : public FixedMallocFixture, public ::testing::WithParamInterface<InteriorCase> {};

TEST_P(FixedMallocFindBeginningTest, InteriorAddressFindsTheWholeAllocation)
{
    const InteriorCase c = GetParam();
    void* neighbour = fm->alloc(c.request);  // the answer must not be the neighbouring item
    char* p = static_cast<char*>(fm->alloc(c.request));
    const void* start = nullptr;
    size_t size = 0;
    ASSERT_TRUE(fm->findBeginningAndSize(p + c.offset, start, size));
    EXPECT_EQ(start, p);
    EXPECT_EQ(size, c.expectedSize);
    fm->free(p);
    fm->free(neighbour);
}

// The offsets include first and last bytes. Offset 12287 lies beyond the 10000 bytes requested but
// still within the last page, so it must be found.
INSTANTIATE_TEST_SUITE_P(Allocations, FixedMallocFindBeginningTest,
                         ::testing::Values(InteriorCase{48, 10, 48}, InteriorCase{48, 0, 48}, InteriorCase{48, 47, 48},
                                           InteriorCase{8, 7, 8}, InteriorCase{2016, 2000, 2016},
                                           InteriorCase{10000, 5000, 12288}, InteriorCase{10000, 12287, 12288},
                                           InteriorCase{300 * 4096, 299 * 4096 + 5, 300 * 4096},
                                           // more than the heap has free: a region of its own
                                           InteriorCase{600 * 4096, 599 * 4096 + 5, 600 * 4096}),
                         [](const auto& info) {
                             // Several rows share a request size, so the offset is needed to keep
                             // the test names unique.
                             return "Offset" + std::to_string(info.param.offset) + "Into" + std::to_string(info.param.request);
                         });

TEST_F(FixedMallocFixture, AddressesOutsideLiveAllocationsAreNotFound)
{
    const void* start = nullptr;
    size_t size = 0;
    int local = 0;
    EXPECT_FALSE(fm->findBeginningAndSize(&local, start, size));

    char* freedRun = static_cast<char*>(fm->alloc(3 * 4096));
    fm->free(freedRun);
    EXPECT_FALSE(fm->findBeginningAndSize(freedRun + 100, start, size));

    // 600 pages get a region of their own, so this free takes a different path from the three-page
    // run above.
    char* freedRegion = static_cast<char*>(fm->alloc(600 * 4096));
    fm->free(freedRegion);
    EXPECT_FALSE(fm->findBeginningAndSize(freedRegion + 100, start, size));
}

TEST_F(FixedMallocFixture, PendingObjectIsFoundUntilCleared)
{
    char* object = static_cast<char*>(fm->alloc(5000));
    // While the object is pending, the lookup answers with these 200 bytes and not with the two
    // pages (8192 bytes) that hold it.
    fm->setPendingObject(object, 200);
    const void* start = nullptr;
    size_t size = 0;
    ASSERT_TRUE(fm->findBeginningAndSize(object + 150, start, size));
    EXPECT_EQ(start, object);
    EXPECT_EQ(size, 200u);

    fm->clearPendingObject(object + 8);  // names another object: the pending one stays
    ASSERT_TRUE(fm->findBeginningAndSize(object + 150, start, size));
    EXPECT_EQ(size, 200u);

    fm->clearPendingObject(object);
    ASSERT_TRUE(fm->findBeginningAndSize(object + 150, start, size));
    EXPECT_EQ(size, 8192u);
    fm->free(object);
}

} // namespace
} // namespace TVgc
