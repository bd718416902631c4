/*
 * Pins down how script values are encoded in a ScriptAtom and how slots count the objects they
 * refer to. The first tests look at single values: which numbers fit inline, which bits the
 * constants have, how text depends on the movie version. The later ones follow a value through
 * slots, variables, property entries and boxes, reading refCount() after each step. Objects start
 * with a count of zero, a slot raises it through setObject or assign, and clear or setUndefined
 * gives it back, so the order of these calls is what is being tested.
 */
#include "../PlayerFixture.h"

#include <cmath>

#include "player/core/legacy/PropertyEntry.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueBox.h"
#include "player/core/util/StringRep16.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

class ScriptValuesTest : public PlayerFixture {};

// Script of a sandboxed version whose context reaches no object.
class RefusingScope : public ExecutionScope, public AccessContext {
public:
    int32_t actionSwfVersion() const override { return 9; }
    // The scope is its own access context, so the player always finds a context here and gets a
    // refusal from it for every object.
    const AccessContext* currentContext() const override { return this; }
    bool mayAccess(const AccessContext*) const override { return false; }
};

TEST_F(ScriptValuesTest, NumbersFoldIntoTheInlineFormWhenExact)
{
    struct Case {
        double x;
        bool inlineForm;
    };
    // The inline form holds whole numbers from -268435456 to 268435455, that is -2^28 to 2^28 - 1.
    // One step beyond either end, a fraction, or NaN needs the other form.
    const Case cases[] = {
        {268435455, true}, {-268435456, true}, {268435456, false}, {-268435457, false}, {3.0, true},
        {-0.0, true},      {0.5, false},       {NAN, false},       {1e300, false},      {-2147483648.0, false},
    };
    for (const Case& c : cases) {
        const ScriptAtom fromDouble = ScriptAtom::fromDouble(*player, c.x);
        EXPECT_EQ(fromDouble.kind() == ScriptAtom::kInteger, c.inlineForm) << c.x;
        // NaN equals nothing, itself included, so it cannot go through the EXPECT_EQ below.
        if (std::isnan(c.x))
            EXPECT_TRUE(std::isnan(fromDouble.toNumber(*player)));
        else
            EXPECT_EQ(fromDouble.toNumber(*player), c.x == 0 ? 0.0 : c.x) << c.x;
        // Keeps the cast to int32_t defined: NaN and 0.5 fail the first test, 1e300 and
        // -2147483648.0 the second. The remaining rows must choose the same form from an int as
        // from a double.
        if (c.x == std::trunc(c.x) && std::fabs(c.x) < 2147483648.0) {
            const ScriptAtom fromInt = ScriptAtom::fromInt(int32_t(c.x), *player);
            EXPECT_EQ(fromInt.kind() == ScriptAtom::kInteger, c.inlineForm) << c.x;
            EXPECT_EQ(fromInt.toNumber(*player), c.x == 0 ? 0.0 : c.x);
        }
    }
    // The number sits above three tag bits that are zero for integers: 3 << 3 is 24.
    EXPECT_EQ(ScriptAtom::fromDouble(*player, 3.0).bits, 24u);
    // The comparison in the loop cannot see this, as 0.0 == -0.0 holds; only the sign bit shows
    // that folding loses the minus.
    EXPECT_FALSE(std::signbit(ScriptAtom::fromDouble(*player, -0.0).toNumber(*player)));
}

TEST_F(ScriptValuesTest, ConstantsAndTheirKinds)
{
    // 50 is 32 + 18, so true and false share their low bits and differ in the bit worth 32.
    EXPECT_EQ(ScriptAtom::fromBool(true).bits, 50u);
    EXPECT_EQ(ScriptAtom::fromBool(false).bits, 18u);
    EXPECT_EQ(ScriptAtom::fromBool(true).valueKind(), ScriptAtom::kBooleanKind);
    EXPECT_EQ(ScriptAtom::fromBool(false).valueKind(), ScriptAtom::kBooleanKind);
    EXPECT_EQ(ScriptAtom::null().valueKind(), ScriptAtom::kNullKind);
    EXPECT_TRUE(ScriptAtom::fromInt(5).isNumeric());
    EXPECT_TRUE(ScriptAtom::fromDouble(*player, 0.5).isNumeric());
    EXPECT_TRUE(player->internAtom("a").isText());
    // False is a value, not an absence: undefined counts as empty, false does not.
    EXPECT_TRUE(ScriptAtom::undefined().isEmpty());
    EXPECT_FALSE(ScriptAtom::fromBool(false).isEmpty());
}

TEST_F(ScriptValuesTest, RoundedIntegersAreFiniteAndRoundHalfAwayFromZero)
{
    // NaN and both infinities come out as 0, and the halves move away from zero: 2.5 gives 3, -2.5
    // gives -3.
    const std::pair<double, int32_t> cases[] = {{2.5, 3}, {-2.5, -3}, {2.4, 2}, {NAN, 0}, {INFINITY, 0}, {-INFINITY, 0}};
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(ScriptAtom::fromDouble(*player, x).toRoundedInt(*player), expected) << x;
}

TEST_F(ScriptValuesTest, NullTextIsUndefinedBelowVersion6AndEmptyFrom6)
{
    ScriptAtom slot = ScriptAtom::fromInt(1);
    slot.setUtf8(*player, nullptr, 5);
    EXPECT_EQ(slot, ScriptAtom::undefined());
    slot.setUtf8(*player, nullptr, 6);
    ASSERT_EQ(slot.kind(), ScriptAtom::kString);
    EXPECT_EQ(slot.asText(), player->emptyString());

    // From version 6 the bytes are read as UTF-8; the same word for version 5 takes one byte per
    // letter and is marked legacy.
    slot.setUtf8(*player, "\xc3\xa9t\xc3\xa9", 6);
    char* wide = slot.toUtf8Copy();
    EXPECT_STREQ(wide, "\xc3\xa9t\xc3\xa9");
    TVgc::systemFree(wide);
    slot.setUtf8(*player, "\xe9t\xe9", 5);
    EXPECT_TRUE(slot.asText()->isLegacy());
    char* bytes = slot.toUtf8Copy();
    EXPECT_STREQ(bytes, "\xe9t\xe9") << "texts of older movies give their code-page bytes back";
    TVgc::systemFree(bytes);
    // A value that is no text still yields a buffer, holding just the terminator, and the caller
    // has to free it as well.
    char* empty = ScriptAtom::fromInt(3).toUtf8Copy();
    EXPECT_STREQ(empty, "");
    TVgc::systemFree(empty);
}

TEST_F(ScriptValuesTest, ObjectsRefusedOrMissingAreUndefined)
{
    EXPECT_EQ(ScriptAtom::fromObject(nullptr), ScriptAtom::undefined());
    ScriptObject* object = ScriptObject::create(*player, 0);
    EXPECT_EQ(ScriptAtom::fromObject(object).asObject(), object);
    object->setVariable(player->internAtom("x"), ScriptAtom::fromInt(1), 0);

    // Installed only after x is stored, so the checks below meet an object that does have a
    // variable and is refused all the same.
    RefusingScope refusing;
    player->setExecutionScope(&refusing);
    EXPECT_EQ(ScriptAtom::fromObject(object), ScriptAtom::undefined());
    ScriptAtom slot = ScriptAtom::undefined();
    slot.setObject(object);
    EXPECT_EQ(slot, ScriptAtom::undefined()) << "a refused object is never stored";
    EXPECT_EQ(object->getVariableByName("x"), nullptr);
    EXPECT_EQ(object->setVariable(player->internAtom("y"), ScriptAtom::fromInt(2), 0), nullptr);
    player->setExecutionScope(nullptr);
    // The refusal hid the variable without removing it: x can be read again once the scope is
    // gone.
    EXPECT_NE(object->getVariableByName("x"), nullptr);
}

TEST_F(ScriptValuesTest, CountsStickAfter254CopiesAndSelfAssignmentKeepsThem)
{
    ScriptObject* object = ScriptObject::create(*player, 0);
    // Each setObject below raises the count by one; with the 254th the object turns sticky and
    // later clears no longer bring it down to zero.
    std::vector<ScriptAtom> copies(254, ScriptAtom::undefined());
    for (ScriptAtom& copy : copies)
        copy.setObject(object);
    EXPECT_TRUE(object->isSticky());
    for (ScriptAtom& copy : copies)
        copy.clear();
    EXPECT_FALSE(object->isRecorded()) << "a sticky object stays out of the zero-count table";

    ScriptObject* other = ScriptObject::create(*player, 0);
    ScriptAtom slot = ScriptAtom::undefined();
    slot.setObject(other);
    EXPECT_EQ(other->refCount(), 1u);
    // The slot holds the only reference, so releasing the old value before taking the new one
    // would pass through a count of zero.
    slot.assign(slot);
    EXPECT_EQ(other->refCount(), 1u) << "assigning a slot to itself changes no count";
    slot.clear();
    EXPECT_EQ(other->refCount(), 0u);
    EXPECT_TRUE(other->isRecorded());
}

TEST_F(ScriptValuesTest, BoxesBindAndUnbindAndCountAsTheirValue)
{
    ScriptObject* holder = ScriptObject::create(*player, 0);
    ScriptAtom holderSlot = ScriptAtom::undefined();
    holderSlot.setObject(holder);
    const ScriptAtom name = player->internAtom("x");
    ScriptVariable* record = holder->setVariable(name, ScriptAtom::fromInt(7), 0);
    ASSERT_NE(record, nullptr);
    const ScriptAtom path = player->internAtom("_level0.x");
    // x is the only variable of the holder, hence index 0. Binding a name moves the plain 7 into a
    // box that also carries the path.
    holder->variables()[0].value.setBoundName(*player, path);
    ScriptAtom& value = holder->variables()[0].value;
    ASSERT_NE(value.asBox(), nullptr);
    EXPECT_EQ(value.boundName(), path);
    // seen() and valueKind() look through the box, so readers get the integer 7 and its kind.
    EXPECT_EQ(value.seen(), ScriptAtom::fromInt(7));
    EXPECT_EQ(value.valueKind(), ScriptAtom::kIntegerKind);

    ScriptValueBox* box = value.asBox();
    RCScriptAtom& boxed = box->value;
    boxed.assign(ScriptAtom::fromInt(7));
    EXPECT_EQ(box->value, ScriptAtom::fromInt(7));

    // A set keeps the binding and stores the plain value inside the box.
    holder->setVariable(name, ScriptAtom::fromInt(8), 0);
    ASSERT_NE(holder->variables()[0].value.asBox(), nullptr);
    EXPECT_EQ(holder->variables()[0].value.seen(), ScriptAtom::fromInt(8));
    EXPECT_EQ(holder->variables()[0].value.boundName(), path);

    holder->variables()[0].value.setBoundName(*player, ScriptAtom::undefined());
    EXPECT_EQ(holder->variables()[0].value, ScriptAtom::fromInt(8)) << "unbinding leaves the plain value";
    holderSlot.clear();
}

TEST_F(ScriptValuesTest, CountedStoreKeepsABoxWhenItsOwnValueComes)
{
    PropertyEntry* entry = PropertyEntry::create(gc);
    entry->incrementRef();
    ScriptValueBox* box = ScriptValueBox::create(gc);
    box->value.assign(ScriptAtom::fromInt(7));
    // Builds the atom by hand: the pointer to the box with the reference tag in its low bits.
    const ScriptAtom boxed{reinterpret_cast<uint64_t>(box) | ScriptAtom::kReference};
    entry->getter.assign(boxed);
    EXPECT_EQ(box->refCount(), 1u);
    // The comparison looks into the box, finds 7 there and leaves the slot as it is, so the box
    // and its count survive.
    entry->getter.assign(ScriptAtom::fromInt(7));
    EXPECT_EQ(entry->getter.asBox(), box) << "a box and its plain value count as equal";
    EXPECT_EQ(box->refCount(), 1u);

    ScriptObject* object = ScriptObject::create(*player, 0);
    entry->setter.assign(ScriptAtom::fromObject(object));
    // The same object again must neither add a second count nor drop the first.
    entry->setter.assign(ScriptAtom::fromObject(object));
    EXPECT_EQ(object->refCount(), 1u) << "an unchanged value moves no count";
    entry->setter.setUndefined();
    EXPECT_EQ(object->refCount(), 0u);
    entry->getter.setUndefined();
    EXPECT_EQ(box->refCount(), 0u);
    entry->decrementRef();
}

} // namespace
} // namespace coreplayer
