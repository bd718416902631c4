/*
 * Runs the same reads and writes over int, uint and Number vectors through a table of adapters,
 * one entry for each kind. An adapter casts the vector to its concrete type, calls the typed
 * helper and converts to or from double, so the two tests are written once for all three. They
 * check stored values, the range error with its full text, and growth by a write at the length.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vm/builtins/vector/VectorFixture.h"
#include "vm/exec/AotHelpers.h"

namespace razuvez {
namespace {

// The typed element helpers of compiled code on each numeric vector kind.
// They never read the frame link, so the tests pass none.
class AotVectorElementTest : public VectorFixture {
protected:
    // One element kind, its helpers and a value only that kind holds intact.
    struct Kind {
        const char* name;
        // Takes the fixture as an argument because the table is built in a static method. The flag
        // asks for a vector of fixed length.
        std::function<VectorBaseObject*(AotVectorElementTest*, uint32_t, bool)> make;
        // Elements travel as double, which represents each int32, uint32 and Number value exactly.
        std::function<void(VectorBaseObject*, uint32_t, double)> set;
        std::function<double(VectorBaseObject*, uint32_t)> getUint;
        std::function<double(VectorBaseObject*, int32_t)> getInt;
        // Chosen so that a mix-up of helpers shows: -5 is lost in an unsigned element, 4000000000
        // exceeds the largest int, and 2.5 loses its fraction in either integer kind. It must lie
        // within the element's range, since the setters cast it from double.
        double value;
    };

    static std::vector<Kind> kinds()
    {
        return {
            {"int", [](AotVectorElementTest* f, uint32_t n, bool fixed) -> VectorBaseObject* { return f->intVector(n, fixed); },
             [](VectorBaseObject* v, uint32_t i, double x) { aotIntVectorSet(nullptr, i, asInt(v), int32_t(x)); },
             [](VectorBaseObject* v, uint32_t i) { return double(aotIntVectorGetAtUint(nullptr, i, asInt(v))); },
             [](VectorBaseObject* v, int32_t i) { return double(aotIntVectorGetAtInt(nullptr, i, asInt(v))); }, -5},
            {"uint", [](AotVectorElementTest* f, uint32_t n, bool fixed) -> VectorBaseObject* { return f->uintVector(n, fixed); },
             [](VectorBaseObject* v, uint32_t i, double x) { aotUintVectorSet(nullptr, i, asUint(v), uint32_t(x)); },
             [](VectorBaseObject* v, uint32_t i) { return double(aotUintVectorGetAtUint(nullptr, i, asUint(v))); },
             [](VectorBaseObject* v, int32_t i) { return double(aotUintVectorGetAtInt(nullptr, i, asUint(v))); },
             4000000000.0},
            {"Number", [](AotVectorElementTest* f, uint32_t n, bool fixed) -> VectorBaseObject* { return f->doubleVector(n, fixed); },
             [](VectorBaseObject* v, uint32_t i, double x) { aotDoubleVectorSet(nullptr, i, asDouble(v), x); },
             [](VectorBaseObject* v, uint32_t i) { return aotDoubleVectorGetAtUint(nullptr, i, asDouble(v)); },
             [](VectorBaseObject* v, int32_t i) { return aotDoubleVectorGetAtInt(nullptr, i, asDouble(v)); }, 2.5},
        };
    }

private:
    // These casts are unchecked. They hold because each entry applies them only to vectors from
    // its own make function.
    static IntVectorObject* asInt(VectorBaseObject* v) { return static_cast<IntVectorObject*>(v); }
    static UIntVectorObject* asUint(VectorBaseObject* v) { return static_cast<UIntVectorObject*>(v); }
    static DoubleVectorObject* asDouble(VectorBaseObject* v) { return static_cast<DoubleVectorObject*>(v); }
};

TEST_F(AotVectorElementTest, ReadsGiveTheStoredElementAndRaise1125FromTheLengthOn)
{
    for (const Kind& k : kinds()) {
        VectorBaseObject* v = k.make(this, 2, false);
        // Only element 1 is written, so element 0 must still read as 0 in each kind.
        k.set(v, 1, k.value);
        EXPECT_EQ(k.getUint(v, 1), k.value) << k.name;
        EXPECT_EQ(k.getInt(v, 1), k.value) << k.name;
        EXPECT_EQ(k.getUint(v, 0), 0.0) << k.name;
        EXPECT_EQ(raised([&] { k.getUint(v, 2); }), "RangeError: Error #1125: The index 2 is out of range 2.") << k.name;
        // The signed read keeps the sign in its message and reports -1, not 4294967295.
        EXPECT_EQ(raised([&] { k.getInt(v, -1); }), "RangeError: Error #1125: The index -1 is out of range 2.")
            << k.name;
    }
}

TEST_F(AotVectorElementTest, AWriteAtTheLengthAppendsUnlessTheVectorIsFixed)
{
    for (const Kind& k : kinds()) {
        VectorBaseObject* growing = k.make(this, 2, false);
        // Index 2 equals the length, so the write appends and the length becomes 3. Index 3 would
        // now append too, while 4 leaves a gap and raises.
        k.set(growing, 2, k.value);
        EXPECT_EQ(growing->getLength(), 3u) << k.name;
        EXPECT_EQ(k.getUint(growing, 2), k.value) << k.name;
        EXPECT_EQ(raised([&] { k.set(growing, 4, k.value); }),
                  "RangeError: Error #1125: The index 4 is out of range 3.")
            << k.name;

        VectorBaseObject* fixed = k.make(this, 2, true);
        EXPECT_EQ(raised([&] { k.set(fixed, 2, k.value); }), "RangeError: Error #1125: The index 2 is out of range 2.")
            << k.name;
        // The refused write must leave the length as it was.
        EXPECT_EQ(fixed->getLength(), 2u) << k.name;
    }
}

} // namespace
} // namespace razuvez
