#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "CollectorStress.h"
#include "HeapFixture.h"
#include "HeldObjects.h"
#include "vm/gc/GC.h"

namespace TVgc {

// A fresh page heap and one collector per test, made with the tests' shared
// settings (CollectorStress.h): unless a stress mode is set, the collector
// does not work on its own, so tests decide when it runs. Tearing the
// collector down must give back every page it took. The heap starts big
// enough that its own bookkeeping does not grow during a test.
class GCFixture : public HeapFixture {
protected:
    HeapSettings settings() const override
    {
        HeapSettings heapSettings;
        heapSettings.initialSize = 4096;
        return heapSettings;
    }

    void SetUp() override
    {
        HeapFixture::SetUp();
        pagesBeforeCollector = pagesInUse();
        gc = new GC(heap, collectorSettings());
        heldObjects.emplace(gc);
    }

    void TearDown() override
    {
        releaseHeldObjects();
        delete gc;
        EXPECT_EQ(pagesInUse(), pagesBeforeCollector) << "the collector kept pages";
        HeapFixture::TearDown();
    }

    virtual CollectorSettings collectorSettings() const { return testCollectorSettings(); }

    // Keeps the object alive until the test ends (HeldObjects.h).
    template <typename T>
    T* hold(T* object)
    {
        return heldObjects->hold(object);
    }
    // Fixtures that tear down what the objects may need (a VM core) let go first.
    void releaseHeldObjects() { heldObjects.reset(); }

    // Allocated pages less the page heap's own bookkeeping, which grows with the heap.
    uint64_t pagesInUse() { return heap->allocatedPages() - tablePages() - partition().regionPages(); }

    // Collection without the stack scan, so that stale stack words keep nothing
    // alive. A mark that a stress mode began earlier is finished first: what
    // died since it began must die in this one.
    void collectFromRootsOnly()
    {
        if (gc->isMarking())
            gc->collect(false, true);
        gc->collect(false, true);
    }

    static bool isMarked(const void* object) { return *GC::bitsOf(object) & ObjectBits::Mark; }
    static uint8_t bitsOf(const void* object) { return *GC::bitsOf(object); }
    // Dead: a free item, or memory whose block or pages went back to the page heap.
    bool isDead(const void* object) const
    {
        if (gc->pageMap().kindOf(reinterpret_cast<uintptr_t>(object)) == PageMap::kNotManaged)
            return true;
        return (*GC::bitsOf(object) & ObjectBits::FreeItem) == ObjectBits::FreeItem;
    }

    GC* gc = nullptr;
    std::optional<HeldObjects> heldObjects;
    size_t pagesBeforeCollector = 0;
};

} // namespace TVgc
