// The allocation patterns of bench_fixed_malloc, run under the sanitizers:
// a fragmented background of live items with every other slot freed, then
// single allocations freed at once and batches freed in allocation order.
// Every live item carries its own tag, so items handed out twice or
// overlapping show up as a changed tag.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "FixedMallocFixture.h"

namespace TVgc {
namespace {

constexpr int kWorkloadBatch = 256;

struct TaggedItem {
    unsigned char* bytes;
    size_t size;
    unsigned char tag;
};

struct WorkloadSizes {
    std::string label;
    std::vector<size_t> sizes;

    friend void PrintTo(const WorkloadSizes& workload, std::ostream* out) { *out << workload.label; }
};

class FixedMallocWorkloadTest : public FixedMallocFixture, public ::testing::WithParamInterface<WorkloadSizes> {
protected:
    TaggedItem allocTagged(size_t size)
    {
        auto* bytes = static_cast<unsigned char*>(fm->alloc(size));
        EXPECT_NE(bytes, nullptr);
        EXPECT_GE(fm->size(bytes), size);
        const auto tag = static_cast<unsigned char>(++m_tags | 1);
        std::memset(bytes, tag, size);
        return {bytes, size, tag};
    }

    void freeChecked(const TaggedItem& item)
    {
        for (size_t i = 0; i < item.size; ++i)
            ASSERT_EQ(item.bytes[i], item.tag) << "byte " << i << " of an item of " << item.size;
        fm->free(item.bytes);
    }

    std::vector<TaggedItem> fragmentedBackground(const std::vector<size_t>& sizes)
    {
        std::vector<TaggedItem> all;
        for (size_t i = 0; i < 4 * size_t(kWorkloadBatch); ++i)
            all.push_back(allocTagged(sizes[i % sizes.size()]));
        std::vector<TaggedItem> live;
        for (size_t i = 0; i < all.size(); ++i) {
            if (i % 2)
                freeChecked(all[i]);
            else
                live.push_back(all[i]);
        }
        return live;
    }

    void freeAll(const std::vector<TaggedItem>& items)
    {
        for (const TaggedItem& item : items)
            freeChecked(item);
    }

private:
    unsigned m_tags = 0;
};

TEST_P(FixedMallocWorkloadTest, PairsAndBatchesOnAFragmentedHeapKeepEveryItemApart)
{
    const std::vector<size_t>& sizes = GetParam().sizes;
    const std::vector<TaggedItem> background = fragmentedBackground(sizes);
    for (int round = 0; round < 64; ++round)
        freeChecked(allocTagged(sizes[size_t(round) % sizes.size()]));
    for (int round = 0; round < 8; ++round) {
        std::vector<TaggedItem> batch;
        for (size_t i = 0; i < size_t(kWorkloadBatch); ++i)
            batch.push_back(allocTagged(sizes[i % sizes.size()]));
        freeAll(batch);
    }
    freeAll(background);
    EXPECT_EQ(inUse(), 0u);
}

// Log-uniform sizes from 1 to the largest small size, as the benchmark's mixed case.
WorkloadSizes workloadMixedSizes()
{
    std::mt19937 random(20240601);
    std::uniform_real_distribution<double> exponent(0.0, std::log(double(FixedMalloc::kMaxSmallSize)));
    WorkloadSizes mixed{"Mixed", {}};
    for (int i = 0; i < 1024; ++i)
        mixed.sizes.push_back(size_t(std::exp(exponent(random))));
    return mixed;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FixedMallocWorkloadTest,
                         ::testing::Values(WorkloadSizes{"Bytes8", {8}}, WorkloadSizes{"Bytes16", {16}},
                                           WorkloadSizes{"Bytes48", {48}}, WorkloadSizes{"Bytes185", {185}},
                                           WorkloadSizes{"Bytes504", {504}}, WorkloadSizes{"Bytes1008", {1008}},
                                           WorkloadSizes{"Bytes2016", {2016}}, workloadMixedSizes()),
                         [](const auto& info) { return info.param.label; });

} // namespace
} // namespace TVgc
