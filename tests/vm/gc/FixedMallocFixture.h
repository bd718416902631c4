#pragma once

#include "HeapFixture.h"
#include "vm/gc/FixedMalloc.h"

namespace TVgc {

// The page heap's FixedMalloc. Tearing the heap down must find nothing left
// in it, so every test also checks that its frees balanced its allocations.
class FixedMallocFixture : public HeapFixture {
protected:
    void SetUp() override
    {
        HeapFixture::SetUp();
        fm = &heap->fixedMalloc();
    }

    void TearDown() override { EXPECT_EQ(GCHeap::destroy(), 0u) << "FixedMalloc still held memory"; }

    size_t inUse()
    {
        size_t requested = 0;
        size_t used = 0;
        fm->getUsage(requested, used);
        return used;
    }

    FixedMalloc* fm = nullptr;
};

} // namespace TVgc
