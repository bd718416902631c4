#include <gtest/gtest.h>

#if defined(VYR_SANITIZE)

#include <sanitizer/asan_interface.h>

#include "GCFixture.h"
#include "RootedFixture.h"

namespace TVgc {
namespace {

// Free items are poisoned for AddressSanitizer, first word included, so that
// touching a dead object is reported at once; allocation opens them again.
class GCFreedMemoryTest : public RootedFixture<GCFixture, 4> {
protected:
    static bool wholeItemPoisoned(void* item, size_t size)
    {
        for (size_t offset = 0; offset < size; offset += 8) {
            if (!__asan_address_is_poisoned(static_cast<char*>(item) + offset))
                return false;
        }
        return true;
    }
};

TEST_F(GCFreedMemoryTest, FreedItemsArePoisonedUntilAllocatedAgain)
{
    struct Case {
        const char* how;
        uint32_t flags;
        bool swept;
    };
    const Case cases[] = {
        {"explicit free", 0, false},
        {"explicit free of a traced item", GC::ContainsPointers, false},
        {"swept", 0, true},
        {"swept with destructors", GC::Finalize, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A neighbour keeps the block, and so the swept item, in the collector.
        slots[0] = gc->allocate(48, c.flags);
        void* item = gc->allocate(48, c.flags);
        if (c.swept)
            collectFromRootsOnly();
        else
            GC::freeObject(item);
        EXPECT_TRUE(wholeItemPoisoned(item, 48));
        void* again = nullptr;
        for (int i = 0; i < 100 && again != item; ++i)
            again = gc->allocate(48, c.flags);
        ASSERT_EQ(again, item);
        EXPECT_EQ(__asan_region_is_poisoned(again, 48), nullptr);
        slots[0] = nullptr;
    }
}

} // namespace
} // namespace TVgc

#endif
