/*
 * Checks what a plain object does for operations that no subclass has overridden. Unsupported
 * operations raise a script error, whose text is compared through raised. The rest covers the
 * printed forms, the memory accounting around the dynamic table, and the length property. Thing is
 * a class without a dynamic table and Object one with it, so the two together show when a table
 * counts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "VmObjectFixture.h"
#include "vm/core/MemoryVisitor.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"

namespace razuvez {
namespace {

// What an object does when no subclass overrides an operation.
class VmObjectDefaultOperationsTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        addClass("Thing", "", {slot("n", "Number")});
        loadClasses();
    }

    // The text is read back from the buffer after debugFormat has written through the TextWriter,
    // so the writer must sit on that same buffer.
    std::string debugText(VmObject* o)
    {
        StringOutputBuffer buffer(gc);
        TextWriter writer(&buffer);
        o->debugFormat(writer);
        return buffer.text();
    }

    static std::string hex(Atom a)
    {
        // Ample for a 64-bit atom: sixteen hex digits and the terminator take 17 characters.
        char digits[24];
        std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(a));
        return digits;
    }
};

TEST_F(VmObjectDefaultOperationsTest, OperationsOfOtherKindsOfObjectRaise)
{
    VmObject* thing = make("Thing");
    // The count passed along is 0 although the array has one atom, so argv[0] is not counted as an
    // argument.
    Atom argv[1] = {nullObjectAtom};
    struct Case {
        const char* operation;
        // The operation is wrapped, not run, while the table is built; it has to throw inside
        // raised to be caught there.
        std::function<void()> body;
        const char* error;
    };
    const Case cases[] = {
        {"call", [&] { thing->call(0, argv); }, "TypeError: Error #1006: value is not a function."},
        {"construct", [&] { thing->construct(0, argv); },
         "TypeError: Error #1007: Instantiation attempted on a non-constructor."},
        {"applyTypeArgs", [&] { thing->applyTypeArgs(0, argv); },
         "TypeError: Error #1127: Type application attempted on a non-parameterized type."},
        {"getDescendants", [&] { thing->getDescendants(nullptr); },
         "TypeError: Error #1016: Descendants operator (..) not supported on type Thing."},
        {"throwCannotInstantiate", [&] { thing->throwCannotInstantiate(); },
         "ArgumentError: Error #2012: Thing class cannot be instantiated."},
        {"throwCannotCreate", [&] { thing->throwCannotCreate(intAtom(3)); },
         "ReferenceError: Error #1056: Cannot create property 3 on Thing."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised(c.body), c.error) << c.operation;
}

TEST_F(VmObjectDefaultOperationsTest, ObjectStringAndDebugFormatNameTheClass)
{
    VmObject* thing = make("Thing");
    EXPECT_EQ(text(thing->toObjectString()), "[object Thing]");
    EXPECT_EQ(debugText(thing), "Thing@" + hex(thing->toAtom()));
    // Changes the class itself and not just this object, so it comes after the checks that need
    // the name. A nameless class prints as "{}".
    instance("Thing")->setName(nullptr);
    EXPECT_EQ(debugText(thing), "{}@" + hex(thing->toAtom()));
}

TEST_F(VmObjectDefaultOperationsTest, ApproximateSizeCountsTheTableAndItsEnumerationCache)
{
    VmObject* thing = make("Thing");
    EXPECT_EQ(thing->approximateSize(), instance("Thing")->totalSize());

    VmObject* o = make("Object");
    const size_t base = instance("Object")->totalSize();
    // Four atoms are the smallest table, two pairs of name and value. Starting an enumeration adds
    // a cache of two more, which makes six.
    EXPECT_EQ(o->approximateSize(), base + 4 * sizeof(Atom));
    o->nextIndex(0);
    EXPECT_EQ(o->approximateSize(), base + 6 * sizeof(Atom));
}

TEST_F(VmObjectDefaultOperationsTest, MemoryReportsHandOverAnExistingTableOnly)
{
    // Records the owner with the table, so the test can check that the table is attributed to the
    // right object.
    struct Visitor : MemoryVisitor {
        void dependentTable(const VmObject* owner, const AtomHashTable* table) override
        {
            tables.push_back({owner, table});
        }
        void ownedBuffer(const VmObject*, const void*, size_t) override {}
        std::vector<std::pair<const VmObject*, const AtomHashTable*>> tables;
    } visitor;

    VmObject* o = make("Object");
    // The object has no properties yet, so there is no table to report, and asking must not create
    // one.
    o->reportOwnedMemory(visitor);
    make("Thing")->reportOwnedMemory(visitor);
    EXPECT_TRUE(visitor.tables.empty());
    o->setByAtom(interned("a"), intAtom(1));
    o->reportOwnedMemory(visitor);
    ASSERT_EQ(visitor.tables.size(), 1u);
    EXPECT_EQ(visitor.tables[0].first, o);
    EXPECT_EQ(visitor.tables[0].second, o->dynamicTable());
}

TEST_F(VmObjectDefaultOperationsTest, LengthIsThePublicPropertyLength)
{
    VmObject* o = make("Object");
    // The value is above the signed 32-bit maximum of 2147483647, so it must be stored as unsigned
    // and not turn negative.
    o->setLengthProperty(4000000000u);
    EXPECT_EQ(o->getByAtom(interned("length")), intAtom(4000000000LL));
    o->setByAtom(interned("length"), interned("7.9"));
    // The string becomes the number 7.9 and loses its fraction.
    EXPECT_EQ(o->getLengthProperty(), 7u);
    o->setByAtom(interned("length"), intAtom(-1));
    // Conversion to unsigned wraps modulo 2^32: -1 becomes 4294967296 - 1 = 4294967295.
    EXPECT_EQ(o->getLengthProperty(), 4294967295u);
}

} // namespace
} // namespace razuvez
