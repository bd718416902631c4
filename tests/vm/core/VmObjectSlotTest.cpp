/*
 * Writes atoms into the declared slots of one object and reads them back, which shows what each
 * slot type converts, what it refuses and which references it counts. The read and write helpers
 * look up a slot's index by name in the class's bindings and then act on the shared holder, so the
 * classes must be loaded and the holder made first. Most tests run through a table of cases and
 * name the slot or the written value when one fails.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "VmObjectFixture.h"
#include "vm/core/MathUtils.h"

namespace razuvez {
namespace {

// Declared slots: each storage kind's coercion on write and its atom on read.
class VmObjectSlotTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        addClass("Thing", "", {});
        addClass("SubThing", "Thing", {});
        addClass("Other", "", {});
        addClass("Namespace", "", {});
        addClass("Holder", "",
                 {slot("i", "int"), slot("u", "uint"), slot("b", "Boolean"), slot("n", "Number"),
                  slot("s", "String"), slot("a", "*"), slot("o", "Object"), slot("t", "Thing"),
                  slot("ns", "Namespace")});
        loadClasses();
        // The builtin types are set on the loaded traits, after loadClasses() and before
        // make("Holder") creates the first object with slots of these types.
        instance("Object")->setBuiltinType(BuiltinType::Object);
        instance("Namespace")->setBuiltinType(BuiltinType::Namespace);
        holder = hold(make("Holder"));
    }

    uint32_t slotIndex(std::string_view slotName) { return slotIndexOf(bindingOf("Holder", slotName)); }
    void write(std::string_view slotName, Atom value) { holder->writeSlot(slotIndex(slotName), value); }
    Atom read(std::string_view slotName) { return holder->readSlot(slotIndex(slotName)); }

    Atom number(double d) { return core->atomFromDouble(d); }
    static std::string hex(Atom a)
    {
        char digits[24];
        // Coercion errors show an object as its class name, an @ and its atom in hexadecimal,
        // without prefix or padding. The buffer has room for the 16 digits of a 64-bit value and
        // the terminator.
        std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(a));
        return digits;
    }

    VmObject* holder = nullptr;
};

TEST_F(VmObjectSlotTest, FreshSlotsReadAsTheZeroOfTheirKind)
{
    struct Case {
        const char* slot;
        Atom expected;
    };
    // The Number slot's zero is integral and therefore reads as an integer atom. The String, Thing
    // and Namespace slots each read as the null atom of their own kind.
    const Case cases[] = {
        {"i", intAtom(0)},   {"u", intAtom(0)},     {"b", falseAtom},        {"n", intAtom(0)},
        {"s", nullStringAtom}, {"t", nullObjectAtom}, {"ns", nullNsAtom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.slot), c.expected) << c.slot;
}

TEST_F(VmObjectSlotTest, IntegerAndBooleanSlotsStoreTheConvertedValue)
{
    struct Case {
        const char* slot;
        Atom written;
        Atom expected;
    };
    // Numbers are truncated toward zero and then wrapped to 32 bits: 3.7 gives 3, 4294967297 is
    // 2^32 + 1 and gives 1, and 2147483648 turns into -2147483648 in the signed slot. In the
    // unsigned slot -1.5 becomes -1 and then 4294967295. A Boolean slot does not read a string as
    // a number, so "0" is true.
    const Case cases[] = {
        {"i", number(3.7), intAtom(3)},
        {"i", number(4294967297.0), intAtom(1)},
        {"i", interned("-12"), intAtom(-12)},
        {"i", number(2147483648.0), intAtom(-2147483648LL)},
        {"u", intAtom(-1), intAtom(4294967295LL)},
        {"u", number(-1.5), intAtom(4294967295LL)},
        {"b", interned(""), falseAtom},
        {"b", interned("0"), trueAtom},
        {"b", number(MathUtils::kNaN), falseAtom},
        {"b", intAtom(2), trueAtom},
    };
    for (const Case& c : cases) {
        write(c.slot, c.written);
        EXPECT_EQ(read(c.slot), c.expected) << c.slot << " <- " << textOf(c.written);
    }
}

TEST_F(VmObjectSlotTest, NumberSlotsStoreTheNumberAndReadIntegralValuesAsIntegers)
{
    struct Case {
        Atom written;
        const char* expected;
        bool readsAsInteger;
    };
    // Being integral is not enough to read as an integer. Negative zero prints as 0 but stays a
    // double, since an integer atom could not keep its sign, and 4294967296 stays a double as
    // well.
    const Case cases[] = {
        {interned("1.5"), "1.5", false},
        {trueAtom, "1", true},
        {undefinedAtom, "NaN", false},
        {nullObjectAtom, "0", true},
        {number(-0.0), "0", false},
        {number(4294967296.0), "4294967296", false},
    };
    for (const Case& c : cases) {
        write("n", c.written);
        const Atom value = read("n");
        EXPECT_EQ(textOf(value), c.expected) << textOf(c.written);
        EXPECT_EQ(isIntAtom(value), c.readsAsInteger) << textOf(c.written);
    }
}

TEST_F(VmObjectSlotTest, UndefinedBecomesNullOnlyInTypedAtomSlots)
{
    write("a", undefinedAtom);
    EXPECT_EQ(read("a"), undefinedAtom);
    write("o", undefinedAtom);
    EXPECT_EQ(read("o"), nullObjectAtom);
    write("a", intAtom(5));
    EXPECT_EQ(read("a"), intAtom(5));
}

TEST_F(VmObjectSlotTest, StringSlotsHoldTheStringFormAndNullishAsNull)
{
    struct Case {
        Atom written;
        const char* expected;
    };
    const Case cases[] = {{intAtom(42), "42"}, {trueAtom, "true"}, {interned("x"), "x"}};
    for (const Case& c : cases) {
        write("s", c.written);
        EXPECT_EQ(textOf(read("s")), c.expected);
        // The text alone would not prove the conversion, because an integer atom 42 also prints as
        // "42"; the tag has to be checked too.
        EXPECT_TRUE(isStringAtom(read("s")));
    }
    write("s", undefinedAtom);
    // Undefined ends up as the null string and not as the text "undefined".
    EXPECT_EQ(read("s"), nullStringAtom);
}

TEST_F(VmObjectSlotTest, ObjectSlotsAcceptTheTypeAndItsSubtypesOnly)
{
    VmObject* thing = make("Thing");
    VmObject* sub = make("SubThing");
    write("t", thing->toAtom());
    EXPECT_EQ(holder->slotObject(slotIndex("t")), thing);
    write("t", sub->toAtom());
    EXPECT_EQ(read("t"), sub->toAtom());
    write("t", nullObjectAtom);
    EXPECT_EQ(holder->slotObject(slotIndex("t")), nullptr);

    VmObject* other = make("Other");
    struct Case {
        const char* slot;
        Atom written;
        std::string error;
    };
    // The expected texts are built at run time because the atom of other differs from run to run.
    // Strings appear in quotes in the message, integers without.
    const std::string prefix = "TypeError: Error #1034: Type Coercion failed: cannot convert ";
    const Case cases[] = {
        {"t", other->toAtom(), prefix + "Other@" + hex(other->toAtom()) + " to Thing."},
        {"t", intAtom(3), prefix + "3 to Thing."},
        {"t", interned("s"), prefix + "\"s\" to Thing."},
        {"ns", intAtom(3), prefix + "3 to Namespace."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised([&] { write(c.slot, c.written); }), c.error) << c.slot;
    // The slot was set to null before the refused writes and is null still, so a failed coercion
    // leaves the old value in place.
    EXPECT_EQ(read("t"), nullObjectAtom);
}

TEST_F(VmObjectSlotTest, SlotObjectFindsObjectsInAtomSlotsToo)
{
    VmObject* thing = make("Thing");
    write("a", thing->toAtom());
    EXPECT_EQ(holder->slotObject(slotIndex("a")), thing);
    // For a slot without an object the answer is null and not an error, whether it is an untyped
    // slot holding an integer or a slot declared int.
    write("a", intAtom(1));
    EXPECT_EQ(holder->slotObject(slotIndex("a")), nullptr);
    EXPECT_EQ(holder->slotObject(slotIndex("i")), nullptr);
}

TEST_F(VmObjectSlotTest, ObjectsInSlotsAreCountedAndReleasedWithTheHolder)
{
    VmObject* thing = make("Thing");
    const uint32_t before = thing->refCount();
    write("t", thing->toAtom());
    write("a", thing->toAtom());
    // Each slot holds a count of its own, even on the same object: two writes add 2, overwriting
    // one slot gives 1 back, and destroying the holder gives back the other.
    EXPECT_EQ(thing->refCount(), before + 2);
    write("a", intAtom(0));
    EXPECT_EQ(thing->refCount(), before + 1);
    delete holder;
    // The member would otherwise keep pointing at the destroyed object.
    holder = nullptr;
    EXPECT_EQ(thing->refCount(), before);
}

} // namespace
} // namespace razuvez
