/*
 * Checks the bookkeeping around compiled ABC records without loading a block: the list of pools by
 * core, the search for a record by identity, and the bounds of the per-method tables. Records are
 * zero-initialized and then given just the fields a test needs. The pools and cores are made-up
 * addresses, so nothing here may dereference them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "vm/abc/CompiledAbcRecord.h"

namespace razuvez {
namespace {

// Pools and cores are only compared here, never reached.
PoolObject* fakePool(uintptr_t n)
{
    // Any n from 1 up gives a distinct, non-null address with its low four bits clear.
    return reinterpret_cast<PoolObject*>(n * 16);
}
VmCore* fakeCore(uintptr_t n)
{
    return reinterpret_cast<VmCore*>(n * 16);
}

TEST(CompiledAbcRecordTest, EachCoreFindsTheLastPoolItMadeFromTheRecord)
{
    CompiledAbcRecord record{};
    // Even i go to core 1 and odd i to core 2, so the last pools are 8 and 9; once 9 is removed,
    // core 2 falls back to 7.
    for (uintptr_t i = 1; i <= 9; ++i)
        record.poolsByCore.add(fakePool(i), fakeCore(i % 2 + 1));
    EXPECT_EQ(record.poolsByCore.size(), 9u);
    EXPECT_EQ(record.poolsByCore.poolFor(fakeCore(1)), fakePool(8));
    EXPECT_EQ(record.poolsByCore.poolFor(fakeCore(2)), fakePool(9));
    EXPECT_EQ(record.poolsByCore.poolFor(fakeCore(3)), nullptr);

    record.poolsByCore.remove(fakePool(9));
    EXPECT_EQ(record.poolsByCore.poolFor(fakeCore(2)), fakePool(7));
    for (uintptr_t i = 1; i <= 8; ++i)
        record.poolsByCore.remove(fakePool(i));
    EXPECT_EQ(record.poolsByCore.size(), 0u);
    // Removing the last pool must also leave the list without storage.
    EXPECT_EQ(record.poolsByCore.begin, nullptr);
}

TEST(CompiledAbcRecordTest, CoresOnOtherThreadsMayAddAndLookUpAtOnce)
{
    CompiledAbcRecord record{};
    constexpr uintptr_t kPerThread = 1000;
    std::vector<std::thread> workers;
    for (uintptr_t t = 1; t <= 4; ++t) {
        // The record is shared by reference, but t is copied because the loop changes it while the
        // threads run.
        workers.emplace_back([&record, t] {
            for (uintptr_t i = 1; i <= kPerThread; ++i) {
                // Thread 1 adds pools 1001 to 2000, thread 2 adds 2001 to 3000 and so on. No two
                // threads share a pool or a core, so the newest pool of a core is the one its own
                // thread just added.
                record.poolsByCore.add(fakePool(t * kPerThread + i), fakeCore(t));
                if (record.poolsByCore.poolFor(fakeCore(t)) != fakePool(t * kPerThread + i))
                    ADD_FAILURE() << "thread " << t << " lost its pool " << i;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(record.poolsByCore.size(), 4 * kPerThread);
    for (uintptr_t t = 1; t <= 4; ++t) {
        for (uintptr_t i = 1; i <= kPerThread; ++i)
            record.poolsByCore.remove(fakePool(t * kPerThread + i));
    }
    EXPECT_EQ(record.poolsByCore.begin, nullptr);
}

TEST(CompiledAbcRecordTest, StubIdentityNamesTheFirstEqualRecord)
{
    CompiledAbcRecord first{};
    CompiledAbcRecord second{};
    CompiledAbcRecord third{};
    std::memset(first.identity, 1, sizeof first.identity);
    std::memset(second.identity, 2, sizeof second.identity);
    std::memset(third.identity, 2, sizeof third.identity);
    // The second and third records have equal identities, so the result shows that the earlier one
    // wins.
    const CompiledAbcRecord* records[] = {&first, &second, &third};
    const CompiledAbcRecordList list{records, 3};

    uint8_t identity[CompiledAbcRecord::kIdentityLength];
    std::memset(identity, 2, sizeof identity);
    EXPECT_EQ(list.findByIdentity(identity), &second);
    // A difference in one byte is enough to find nothing.
    identity[19] = 3;
    EXPECT_EQ(list.findByIdentity(identity), nullptr);
    EXPECT_EQ(CompiledAbcRecordList{}.findByIdentity(identity), nullptr);
}

TEST(CompiledAbcRecordTest, PerMethodTablesAreReadOnlyWithinTheMethodCount)
{
    static const int marker = 0;
    // Both tables hold four entries while methodCount is 3. Index 3 has a usable value in each, so
    // a reader that ignored the count would return it.
    const void* code[] = {nullptr, &marker, &marker, &marker};
    // A negative entry counts as no flag.
    const uint32_t flags[] = {0, 1, 0x80000000u, 1};
    CompiledAbcRecord record{};
    record.compiledMethods = code;
    record.methodFlags = flags;
    record.methodCount = 3;
    EXPECT_EQ(record.compiledCode(0), nullptr);
    EXPECT_EQ(record.compiledCode(1), &marker);
    EXPECT_EQ(record.compiledCode(3), nullptr);
    EXPECT_FALSE(record.hasMethodFlagEntry(0));
    EXPECT_TRUE(record.hasMethodFlagEntry(1));
    EXPECT_FALSE(record.hasMethodFlagEntry(2));
    EXPECT_FALSE(record.hasMethodFlagEntry(3));
}

} // namespace
} // namespace razuvez
