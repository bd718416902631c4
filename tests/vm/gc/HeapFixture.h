#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"
#include "vm/gc/OOMListener.h"
#include "vm/platform/PlatformOutput.h"

namespace TVgc {

// Collects everything the VM prints while a test runs.
class PrintCapture {
public:
    PrintCapture() { razuvez::setPrintHook(&PrintCapture::collect); text().clear(); }
    ~PrintCapture() { razuvez::setPrintHook(nullptr); }

    static std::string& text()
    {
        static std::string captured;
        return captured;
    }

private:
    static void collect(const char* line) { text() += line; }
};

// A listener that records what it hears and can free pages when asked.
class RecordingListener : public OOMListener {
public:
    struct Call {
        uint32_t from;
        uint32_t to;
        bool operator==(const Call&) const = default;
    };

    void memoryStatusChange(uint32_t from, uint32_t to) override
    {
        calls.push_back({from, to});
        if (from == kFreeMemoryIfPossible && onFreeRequest)
            onFreeRequest(*this);
    }

    std::vector<Call> calls;
    void (*onFreeRequest)(RecordingListener& self) = nullptr;
    void* held = nullptr;
    size_t heldPages = 0;
};

// A fresh page heap per test, built from `settings()`; rebuilt with other
// settings through `restart`.
class HeapFixture : public ::testing::Test {
protected:
    static constexpr size_t kPage = GCHeap::kBlockSize;

    void SetUp() override
    {
        initEntryLock();
        start(settings());
    }

    void TearDown() override { GCHeap::destroy(); }

    virtual HeapSettings settings() const { return HeapSettings{}; }

    void start(const HeapSettings& heapSettings)
    {
        GCHeap::init(heapSettings);
        heap = GCHeap::instance();
        ASSERT_NE(heap, nullptr);
    }

    void restart(const HeapSettings& heapSettings)
    {
        GCHeap::destroy();
        start(heapSettings);
    }

    HeapPartition& partition() { return heap->partition(); }

    const BlockDescriptor* descriptorOf(const void* item) { return partition().blockFor(item); }

    // The blocks of a free list, head to tail.
    std::vector<const BlockDescriptor*> freeList(int index)
    {
        std::vector<const BlockDescriptor*> blocks;
        const BlockDescriptor* head = partition().freeList(index);
        for (const BlockDescriptor* block = head->next; block != head; block = block->next)
            blocks.push_back(block);
        return blocks;
    }

    uint64_t freeListPages()
    {
        uint64_t pages = 0;
        for (int i = 0; i < HeapPartition::kNumFreeLists; ++i) {
            for (const BlockDescriptor* block : freeList(i))
                pages += block->size;
        }
        return pages;
    }

    // The pages of the descriptor table's own block, room to grow included.
    uint64_t tablePages() { return descriptorOf(partition().blocks())->size; }

    static uint64_t tablePagesFor(uint64_t descriptors)
    {
        return (descriptors * sizeof(BlockDescriptor) + kPage - 1) / kPage;
    }

    GCHeap* heap = nullptr;
};

} // namespace TVgc
