/*
 * Checks where slots end up in an instance: their order by size and type, their alignment, the
 * place of inherited slots and of the dynamic table, and the bitmap that tells which units hold
 * pointers or atoms. Most tests declare classes, load the block and resolve a class before reading
 * offsets or sizes. Expected offsets are given relative to native sizes or to the end of the base,
 * not as absolute numbers, so they hold when a native part changes size. Pointers are taken to be
 * eight bytes wide.
 */
#include <gtest/gtest.h>

#include "TraitsFixture.h"
#include "vm/abc/NativeClassBinding.h"

namespace razuvez {
namespace {

class TraitsSlotLayoutTest : public TraitsFixture {
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        addBuiltinTypeClasses();
        addClass("Thing", "Object", {});
    }

    void load()
    {
        loadBlock();
        applyBuiltinTypes();
    }

    // The type name "*" gives type 0, an untyped slot. A slot id of 0 leaves the choice of the
    // index to the VM.
    Trait slot(std::string_view slotName, std::string_view typeName, uint32_t slotId = 0)
    {
        Trait t = Trait::slot(name(slotName), typeName == "*" ? 0 : name(typeName));
        t.id = slotId;
        return t;
    }

    uint32_t slotIndex(std::string_view className, std::string_view slotName)
    {
        const Binding b = bindingOf(className, slotName);
        // Does not stop the test, so the index is still returned after a failure.
        EXPECT_TRUE(isSlotBinding(b)) << slotName;
        return slotIndexOf(b);
    }

    const SlotInfo& slotInfo(std::string_view className, std::string_view slotName)
    {
        return instance(className)->getBindings()->slot(slotIndex(className, slotName));
    }

    uint32_t offsetOf(std::string_view className, std::string_view slotName)
    {
        return slotInfo(className, slotName).offset();
    }
};

TEST_F(TraitsSlotLayoutTest, FourByteSlotsComeFirstThenPointersAndAtomsThenNumbers)
{
    addClass("C", "Object",
             {slot("n", "Number"), slot("s", "String"), slot("i", "int"), slot("b", "Boolean"), slot("u", "uint"),
              slot("a", "*"), slot("o", "Thing")});
    load();
    Traits* c = resolved("C");
    // Slots of a sealed class right below Object begin where Object keeps its dynamic table. An
    // offset of 0 means no table, so it could not serve as a start.
    const uint32_t start = instance("Object")->dynamicTableOffset();
    ASSERT_NE(start, 0u);

    struct Expected {
        const char* slot;
        uint32_t offset;
        SlotStorageType storage;
    };
    // The three four-byte slots take start to start + 12. Four bytes of padding bring the String
    // to start + 16, then each slot takes eight, and the Number at start + 40 ends at 48.
    const Expected expected[] = {
        {"i", start, SlotStorageType::Int},           {"b", start + 4, SlotStorageType::Boolean},
        {"u", start + 8, SlotStorageType::Uint},      {"s", start + 16, SlotStorageType::String},
        {"a", start + 24, SlotStorageType::Atom},     {"o", start + 32, SlotStorageType::Object},
        {"n", start + 40, SlotStorageType::Number},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(offsetOf("C", e.slot), e.offset) << e.slot;
        EXPECT_EQ(slotInfo("C", e.slot).storage(), e.storage) << e.slot;
    }
    // An Object slot refers to the traits of its class, while an untyped one has no type.
    EXPECT_EQ(slotInfo("C", "o").type, instance("Thing"));
    EXPECT_EQ(slotInfo("C", "a").type, nullptr);
    EXPECT_EQ(c->getBindings()->slotAreaSize(), 48u);
    EXPECT_EQ(c->totalSize(), c->nativeSize() + 48);
    // C has no dynamic table of its own, although Object has one.
    EXPECT_EQ(c->dynamicTableOffset(), 0u);
}

TEST_F(TraitsSlotLayoutTest, IntStringAndNumberStartAtMultiplesOfEight)
{
    addClass("C", "Object", {slot("n", "Number"), slot("s", "String"), slot("i", "int")});
    load();
    resolved("C");
    const uint32_t start = instance("Object")->dynamicTableOffset();
    // The int takes four bytes and four more are padding, so the String starts at start + 8.
    EXPECT_EQ(offsetOf("C", "i"), start);
    EXPECT_EQ(offsetOf("C", "s"), start + 8);
    EXPECT_EQ(offsetOf("C", "n"), start + 16);
}

TEST_F(TraitsSlotLayoutTest, SubclassSlotsFollowTheBaseInstance)
{
    addClass("A", "Object", {slot("x", "int")});
    addClass("B", "A", {slot("y", "String")});
    load();
    Traits* a = resolved("A");
    Traits* b = resolved("B");
    EXPECT_EQ(slotIndex("B", "x"), slotIndex("A", "x"));
    EXPECT_EQ(offsetOf("B", "x"), offsetOf("A", "x"));
    // A's single int is rounded up to eight bytes, and y follows directly behind A's whole
    // instance.
    EXPECT_EQ(offsetOf("B", "y"), a->totalSize());
    EXPECT_EQ(b->getBindings()->slotCount(), 2u);
    // Inherited slots count too: eight bytes for x with its padding and eight for y.
    EXPECT_EQ(b->getBindings()->slotAreaSize(), 16u);
    EXPECT_EQ(b->totalSize(), b->nativeSize() + 16);
}

TEST_F(TraitsSlotLayoutTest, DynamicInstancesKeepTheirTableBehindTheSlots)
{
    // Flags of 0 leave out Sealed, which makes D dynamic.
    addClass("D", "Object", {slot("x", "int")}, 0);
    addClass("Sealed", "D", {slot("y", "int")});
    load();
    Traits* d = resolved("D");
    Traits* sealed = resolved("Sealed");
    // The int x takes four bytes, rounded up to eight before the table.
    EXPECT_EQ(d->dynamicTableOffset(), d->nativeSize() + 8);
    EXPECT_EQ(d->totalSize(), d->dynamicTableOffset() + Traits::kDynamicTableSize);
    // A sealed class below a dynamic one keeps room for a table too; its own
    // slots take the place of the base's table.
    EXPECT_EQ(offsetOf("Sealed", "y"), d->dynamicTableOffset());
    // The eight bytes of D's slots plus eight for y with its padding. The table moves back, so its
    // offset differs between D and its subclass and must be read from the object's own traits.
    EXPECT_EQ(sealed->dynamicTableOffset(), sealed->nativeSize() + 16);
    EXPECT_EQ(sealed->totalSize(), sealed->dynamicTableOffset() + Traits::kDynamicTableSize);
}

TEST_F(TraitsSlotLayoutTest, SlotBitmapMarksOnlyPointerAndAtomSlots)
{
    addClass("C", "Object", {slot("i", "int"), slot("s", "String"), slot("a", "*"), slot("n", "Number")});
    addClass("Plain", "Object", {slot("i", "int"), slot("n", "Number")});
    load();
    const SlotBitmap& bitmap = resolved("C")->slotBitmap();
    EXPECT_TRUE(bitmap.hasPointerUnits());
    EXPECT_FALSE(bitmap.isPointerUnit(offsetOf("C", "i")));
    EXPECT_TRUE(bitmap.isPointerUnit(offsetOf("C", "s")));
    EXPECT_TRUE(bitmap.isPointerUnit(offsetOf("C", "a")));
    EXPECT_FALSE(bitmap.isPointerUnit(offsetOf("C", "n")));
    std::vector<uint32_t> visited;
    // Units are visited by rising offset: s at eight bytes into the slots, then a at sixteen.
    bitmap.forEachPointerUnit([&](uint32_t offset) { visited.push_back(offset); });
    EXPECT_EQ(visited, (std::vector<uint32_t>{offsetOf("C", "s"), offsetOf("C", "a")}));
    EXPECT_FALSE(resolved("Plain")->slotBitmap().hasPointerUnits());
}

TEST_F(TraitsSlotLayoutTest, ManySlotsMoveTheBitmapOutOfLine)
{
    std::vector<Trait> slots;
    // Eighty pointers of eight bytes each, more units than the inline form holds.
    for (int i = 0; i < 80; ++i)
        slots.push_back(slot("s" + std::to_string(i), "String"));
    addClass("Wide", "Object", slots);
    load();
    const SlotBitmap& bitmap = resolved("Wide")->slotBitmap();
    EXPECT_FALSE(bitmap.isInline());
    uint32_t count = 0;
    bitmap.forEachPointerUnit([&](uint32_t offset) {
        EXPECT_TRUE(bitmap.isPointerUnit(offset));
        ++count;
    });
    // Each visited unit also passed the single lookup, and the last slot is checked to show that
    // the bitmap reaches the end.
    EXPECT_EQ(count, 80u);
    EXPECT_TRUE(bitmap.isPointerUnit(offsetOf("Wide", "s79")));
}

TEST_F(TraitsSlotLayoutTest, SlotIdsOfTheBlockPlaceSlotsAndLeaveHolesUntyped)
{
    // Ids may reach as far as the trait count.
    addClass("C", "Object", {slot("first", "int", 1), slot("third", "Number", 3), Trait::method(name("f"), method())});
    load();
    // Must come before resolution, which writes the warning about the hole.
    verboseTraits();
    Traits* c = resolved("C");
    TraitsBindings* tb = c->getBindings();
    ASSERT_EQ(tb->slotCount(), 3u);
    EXPECT_EQ(slotIndex("C", "first"), 0u);
    EXPECT_EQ(slotIndex("C", "third"), 2u);
    // No trait has id 2, so index 1 is a hole. It is laid out as an atom at start + 8, between the
    // int at start and the Number at start + 16.
    EXPECT_EQ(tb->slotType(1), nullptr);
    EXPECT_EQ(tb->slotStorage(1), SlotStorageType::Atom);
    const uint32_t start = instance("Object")->dynamicTableOffset();
    EXPECT_EQ(tb->slotOffset(1), start + 8);
    EXPECT_EQ(offsetOf("C", "third"), start + 16);
    EXPECT_NE(console().find("WARNING: slot 1 on C not defined by compiler.  Using *"), std::string::npos);
}

TEST_F(TraitsSlotLayoutTest, SlotIdBeyondTheTraitCountIsRefused)
{
    // The same two slots as in the accepted case but without the method: id 3 exceeds the two
    // traits.
    addClass("C", "Object", {slot("first", "int", 1), slot("third", "Number", 3)});
    EXPECT_EQ(loadBlockError(), 1107);
}

TEST_F(TraitsSlotLayoutTest, TwoTraitsInOneSlotAreRefusedWhenLaidOut)
{
    // The names differ, so loading finds no clash. Only the layout sees two traits at index 0.
    addClass("C", "Object", {slot("x", "int", 1), slot("y", "int", 1)});
    load();
    EXPECT_EQ(resolveError("C"), 1107);
}

TEST_F(TraitsSlotLayoutTest, CatchScopeHoldsItsVariableAtTheNativeSize)
{
    load();
    // The exception entry's type: a u30 multiname index.
    static uint8_t typeIndex[1];
    // One byte holds a u30 only below 128, since each byte carries seven bits. An index of 128
    // would need two bytes.
    typeIndex[0] = uint8_t(name("int"));
    Traits* scope = nullptr;
    ASSERT_EQ(verifyErrorOf([&] {
                  scope = Traits::newCatchTraits(toplevel, pool, typeIndex, publicNamespace(), intern("e"));
              }),
              0);
    TraitsBindings* tb = scope->getBindings();
    EXPECT_EQ(scope->kind(), TraitsPosType::Catch);
    EXPECT_TRUE(scope->isFinal());
    ASSERT_EQ(tb->slotCount(), 1u);
    EXPECT_EQ(tb->findBinding(intern("e"), publicNamespace()), makeBinding(BindingKind::VarSlot, 0));
    EXPECT_EQ(tb->slotType(0), instance("int"));
    // There are no base slots, so the variable starts right at the native size. The four-byte int
    // is rounded up to an area of eight.
    EXPECT_EQ(tb->slotOffset(0), scope->nativeSize());
    EXPECT_EQ(tb->slotAreaSize(), 8u);
    EXPECT_EQ(scope->totalSize(), scope->nativeSize() + 8);
}

// A native part larger than its base's must hold the class's own slots: a
// binding whose size leaves them outside would have them written past the
// object.
TEST_F(TraitsSlotLayoutTest, NativeBindingTooSmallForItsSlotsStopsTheProcess)
{
    const uint32_t c = addClass("C", "Object", {slot("x", "Number")});
    const Bytes bytes = abc.bytes();
    const NativeClassBinding table[] = {
        {nullptr, int32_t(c), 0, 0, 64, 64, 0, 0, 0, 0},
        {nullptr, NativeClassBinding::kEndOfTable, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // The statement runs in a child process, so what it assigns to pool and heldPool does not
    // reach this one. The bindings go to the loader before the load, and resolving C is part of
    // the statement because that is when slots are laid out. The load is qualified because the
    // load() of this fixture hides the inherited one.
    EXPECT_DEATH(
        {
            NativeAbcLoader loader(core, nullptr, &recordFor(bytes), 0, c + 1);
            loader.addClassBindings(table);
            pool = heldPool = AbcLoadFixture::load(bytes, &loader);
            resolved("C");
        },
        "Inconsistent native class");
}

} // namespace
} // namespace razuvez
