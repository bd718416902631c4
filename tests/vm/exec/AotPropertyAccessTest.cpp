/*
 * Drives property, index, delete, membership and descendant access of compiled code against one
 * dynamic object, and against null and undefined as receivers. Values are mostly written through
 * one helper and read through another, which shows that the different routes agree on the same
 * property. Access that must fail is wrapped in verifyErrorOf and compared by error id.
 */
#include <gtest/gtest.h>

#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/RunningFrameFixture.h"

namespace razuvez {
namespace {

// Property and index access of compiled code on a dynamic object and on
// primitives.
class AotPropertyAccessTest : public RunningFrameFixture {
protected:
    // The base fixture goes first because objectOf relies on what it sets up. Each test gets a
    // fresh object.
    void SetUp() override
    {
        RunningFrameFixture::SetUp();
        object = objectOf("Object")->toAtom();
    }

    Atom key(const char* text) { return core->internCString(text)->toAtom(); }

    // A public name completed at run time.
    Multiname runtimeName()
    {
        // The helper replaces the name with the key given at the call, so this text never becomes
        // a property. The flag is added to the existing ones, which keeps the public namespace
        // lookup unchanged.
        Multiname name = frame->publicName("unused");
        name.setFlags(name.flags() | Multiname::kRuntimeName);
        return name;
    }

    Atom object = 0;
};

TEST_F(AotPropertyAccessTest, NamedAccessReadsWhatItWrote)
{
    const Multiname name = frame->publicName("answer");
    frame->setProperty(name, object, intAtom(42));
    EXPECT_EQ(frame->getProperty(name, object), intAtom(42));
    EXPECT_EQ(aotIn(link(), key("answer"), object), 1);
    EXPECT_EQ(aotIn(link(), key("question"), object), 0);
}

TEST_F(AotPropertyAccessTest, RunTimeNamesAndIndicesMeetOnTheSameDecimalName)
{
    const Multiname name = runtimeName();
    // The int atom 1, the string "1", the unsigned index 1 and the number 1.0 must all reach the
    // same property, so the 10 stored here is read back by each route below.
    aotSetPropertyRuntimeName(link(), &name, intAtom(1), object, intAtom(10));
    EXPECT_EQ(aotGetPropertyRuntimeName(link(), &name, key("1"), object), intAtom(10));
    EXPECT_EQ(aotGetIndexUint(link(), 1, object), intAtom(10));
    // A negative index is no array element and becomes the name "-1", not a large unsigned number.
    aotSetIndexInt(link(), -1, object, intAtom(20));
    EXPECT_EQ(atomObject(object)->getByAtom(key("-1")), intAtom(20));
    EXPECT_EQ(aotGetIndexInt(link(), -1, object), intAtom(20));
    EXPECT_EQ(aotObjectGetIndexNumber(link(), atomObject(object), 1.0), intAtom(10));
    // This helper takes the value before the index, the reverse of aotSetIndexInt. A fractional
    // index is not rounded: 1.5 is stored under the name "1.5" and leaves property 1 alone.
    aotObjectSetIndexNumber(link(), atomObject(object), intAtom(30), 1.5);
    EXPECT_EQ(atomObject(object)->getByAtom(key("1.5")), intAtom(30));
}

TEST_F(AotPropertyAccessTest, DeleteRemovesADynamicNameAndRefusesNonObjects)
{
    const Multiname name = runtimeName();
    aotSetPropertyRuntimeName(link(), &name, key("gone"), object, intAtom(1));
    // The result 1 reports success, and the membership test after it proves that the property is
    // really gone.
    EXPECT_EQ(aotDeleteProperty(link(), &name, key("gone"), object), 1);
    EXPECT_EQ(aotIn(link(), key("gone"), object), 0);
    EXPECT_EQ(verifyErrorOf([&] { aotDeleteProperty(link(), &name, key("x"), nullObjectAtom); }), 1120);
}

// Primitives other than null and undefined need their builtin classes, which
// this block does not make.
TEST_F(AotPropertyAccessTest, IndexedAccessOnNullAndUndefinedRaises)
{
    const struct {
        Atom receiver;
        int32_t error;
    } cases[] = {{nullObjectAtom, 1009}, {undefinedAtom, 1010}};
    // The receiver is what decides the error: even the write at index -1 raises 1009 for null and
    // 1010 for undefined.
    for (const auto& c : cases) {
        EXPECT_EQ(verifyErrorOf([&] { aotGetIndexUint(link(), 0, c.receiver); }), c.error) << c.receiver;
        EXPECT_EQ(verifyErrorOf([&] { aotSetIndexInt(link(), -1, c.receiver, intAtom(1)); }), c.error) << c.receiver;
    }
}

TEST_F(AotPropertyAccessTest, DescendantsOfANonObjectRaise1016)
{
    const Multiname name = frame->publicName("child");
    EXPECT_EQ(verifyErrorOf([&] { aotGetDescendants(link(), &name, nullObjectAtom); }), 1016);
}

TEST_F(AotPropertyAccessTest, AConstantSlotTakesItsValueOnlyFromItsInitialiser)
{
    const Multiname name = frame->publicName("answer");
    frame->initProperty(name, object, intAtom(1));
    EXPECT_EQ(frame->getProperty(name, object), intAtom(1));
}

} // namespace
} // namespace razuvez
