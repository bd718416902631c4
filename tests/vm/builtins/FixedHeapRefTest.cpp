/*
 * Checks how FixedHeapRef counts its holders on an object that notes its own destruction: copying
 * a reference, storing the same object again, replacing it, and clearing it with null.
 */
#include <gtest/gtest.h>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/gc/HeapFixture.h"

namespace razuvez {
namespace {

class Counted final : public AtomicRefCounted {
public:
    // Keeps a reference to the counter, which therefore has to outlive the object.
    explicit Counted(int& destroyed) : m_destroyed(destroyed) {}
    void destroy() override
    {
        // Counted before the delete, after which the member may no longer be touched.
        ++m_destroyed;
        delete this;
    }

private:
    int& m_destroyed;
};

using FixedHeapRefTest = TVgc::HeapFixture;

TEST_F(FixedHeapRefTest, ObjectLivesWhileAnyHolderRefersToIt)
{
    int destroyed = 0;
    auto* object = new Counted(destroyed);
    // A new object starts without a holder; the first FixedHeapRef brings the count to 1.
    EXPECT_EQ(object->refCount(), 0u);
    {
        FixedHeapRef<Counted> first(object);
        {
            FixedHeapRef<Counted> second(first);
            EXPECT_EQ(object->refCount(), 2u);
        }
        EXPECT_EQ(destroyed, 0);
        // Storing the object it already holds never lets the count reach 0.
        first.set(object);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(object->refCount(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FixedHeapRefTest, StoringAnotherObjectReleasesTheOldOne)
{
    int destroyed = 0;
    FixedHeapRef<Counted> holder(new Counted(destroyed));
    // Both objects share one counter, so it reads 1 after the replacement and 2 after the
    // clearing.
    auto* next = new Counted(destroyed);
    holder.set(next);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(holder.get(), next);
    holder.set(nullptr);
    EXPECT_EQ(destroyed, 2);
}

} // namespace
} // namespace razuvez
