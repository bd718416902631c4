/*
 * Checks how FixedMalloc maps small requests to size classes and how it lays out and reuses their
 * items. One test follows single requests from allocation to free, another compares the whole
 * class table with its expected sizes, and the rest cover zeroing of reused memory and the
 * process-wide fixedAlloc and fixedFree.
 */
#include <cstdint>
#include <cstring>

#include <string>

#include "FixedMallocFixture.h"
#include "vm/gc/FixedBlock.h"

namespace TVgc {
namespace {

struct SizeCase {
    size_t request;
    size_t served;  // item size, or whole pages in bytes
};

class FixedMallocSizeClassTest : public FixedMallocFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FixedMallocSizeClassTest, ServesFromTheSmallestClassThatFits)
{
    const SizeCase c = GetParam();
    void* p = fm->alloc(c.request);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fm->size(p), c.served);
    // Small items promise 8-byte alignment only, while larger requests start on a page boundary.
    const uintptr_t alignment = c.request > FixedMalloc::kMaxSmallSize ? FixedBlock::kPageSize : 8;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    EXPECT_EQ(inUse(), c.served);
    // Writes the full served size, since a caller may use all that size() reports.
    std::memset(p, 0xab, c.served);
    fm->free(p);
    EXPECT_EQ(inUse(), 0u);
}

// The rows sit on class edges: 176 fits exactly, 177 moves up to 192, and 2017 leaves the classes
// for a whole page.
INSTANTIATE_TEST_SUITE_P(Requests, FixedMallocSizeClassTest,
                         ::testing::Values(SizeCase{0, 8}, SizeCase{1, 8}, SizeCase{8, 8}, SizeCase{9, 16},
                                           SizeCase{176, 176}, SizeCase{177, 192}, SizeCase{185, 192},
                                           SizeCase{193, 208}, SizeCase{225, 232}, SizeCase{505, 576},
                                           SizeCase{1009, 1344}, SizeCase{2015, 2016}, SizeCase{2016, 2016},
                                           SizeCase{2017, 4096}, SizeCase{4096, 4096}, SizeCase{4097, 8192}),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.request); });

TEST_F(FixedMallocFixture, ClassesCarveWholePagesAfterTheHeader)
{
    const uint32_t expected[FixedMalloc::kNumSizeClasses] = {
        8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  96,  104, 112,
        120, 128, 136, 144, 152, 160, 168, 176, 192, 208, 224, 232, 248, 264,
        288, 304, 336, 360, 400, 448, 504, 576, 672, 800, 1008, 1344, 2016,
    };
    for (int i = 0; i < FixedMalloc::kNumSizeClasses; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fm->sizeClass(i).itemSize(), expected[i]);
        // A block is one page with a 64-byte header, leaving 4032 bytes: 504 items of 8 bytes, or
        // 2 items of 2016.
        EXPECT_EQ(fm->sizeClass(i).itemsPerBlock(), (4096u - 64u) / expected[i]);
        EXPECT_EQ(FixedMalloc::sizeClassIndex(expected[i]), i);
        if (i > 0) {
            // One byte more than the previous class holds must select this class, so no size falls
            // between two classes. For example, 177 maps to index 22, the class of 192.
            EXPECT_EQ(FixedMalloc::sizeClassIndex(expected[i - 1] + 1), i);
        }
    }
    EXPECT_EQ(fm->sizeClass(0).itemsPerBlock(), 504u);
    EXPECT_EQ(fm->sizeClass(40).itemsPerBlock(), 2u);
}

TEST_F(FixedMallocFixture, ZeroFlagClearsReusedItems)
{
    // Two sizes from the classes and one served by whole pages, as both paths must honour kZero.
    for (size_t size : {size_t(48), size_t(2016), size_t(5000)}) {
        SCOPED_TRACE(size);
        void* keep = fm->alloc(size);  // keeps the block alive so the next item is a reused one
        void* p = fm->alloc(size);
        // Fills the item with nonzero bytes, so zeros seen later can only come from clearing.
        std::memset(p, 0xff, size);
        fm->free(p);
        unsigned char* q = static_cast<unsigned char*>(fm->alloc(size, FixedMalloc::kZero));
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(q[i], 0) << "byte " << i;
        fm->free(q);
        fm->free(keep);
    }
}

TEST_F(FixedMallocFixture, ProcessWideFunctionsUseTheHeapsInstance)
{
    EXPECT_EQ(FixedMalloc::instance(), fm);
    void* p = fixedAlloc(100);
    // 100 bytes are rounded up to the 104-byte class.
    EXPECT_EQ(fm->size(p), 104u);
    fixedFree(p);
    // Freeing null is allowed and changes nothing.
    fixedFree(nullptr);
    EXPECT_EQ(inUse(), 0u);
}

} // namespace
} // namespace TVgc
