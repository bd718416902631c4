#include <gtest/gtest.h>

#include "VectorFixture.h"

namespace razuvez {
namespace {

class VectorLifetimeTest : public VectorFixture {
protected:
    // Out of line, so that no copy of the vectors' addresses stays in the
    // test's frame.
    // Each holds the one before it (and the last is held by the first), so
    // that counts keep them from the reap and the sweep finalises them.
    [[gnu::noinline]] void makeGarbageVectors()
    {
        ObjectVectorObject* first = objectVector(1);
        ObjectVectorObject* previous = first;
        for (uint32_t n = 2; n < 200; n += 7) {
            ObjectVectorObject* objects = objectVector(n);
            objects->setAt(0, previous->toAtom());
            for (uint32_t i = 1; i < n; ++i)
                objects->setAt(i, core->newStringLatin1CString("element")->toAtom());
            DoubleVector::setAt(doubleVector(n), n - 1, 1.5);
            previous = objects;
        }
        first->setAt(0, previous->toAtom());
    }
};

// Vectors that hold one another die together in a sweep, whose finalisers
// see their storage lists and the values in them already dead.
TEST_F(VectorLifetimeTest, VectorsDieWithTheirStorageInOneCollection)
{
    ObjectVectorObject* survivor = objectVector(1);
    const TVgc::GCRoot root(gc, &survivor, sizeof survivor);
    // Counted, so that the collection's reap leaves it.
    survivor->incrementRef();
    survivor->setAt(0, core->newStringLatin1CString("kept")->toAtom());

    makeGarbageVectors();
    gc->collect(false);
    gc->collect(false);

    EXPECT_EQ(textOf(survivor->getAt(0)), "kept");
    survivor->decrementRef();
}

} // namespace
} // namespace razuvez
