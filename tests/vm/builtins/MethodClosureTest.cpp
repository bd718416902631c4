/*
 * Checks closures that bind a method to a receiver: their identity, calls, equality, weak copies
 * and text form. All closures here are made over the one method of the fixture's environment,
 * whose entry point is replaced by a recorder, so a call leaves its receiver, argument count and
 * first argument in Entry::last() for the test to read. Objects that must outlive a collection are
 * passed through hold; the test of weak closures leaves its receiver out on purpose.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCWeakRef.h"

namespace razuvez {

// Closures of the running environment's method, entered through the
// recording invoker.
class MethodClosureTest : public ClassObjectFixture {
protected:
    void SetUp() override
    {
        ClassObjectFixture::SetUp();
        // MethodClosure is built on the instance table of the Function class, and its prototype is
        // what the closures later delegate to.
        DispatchTable* functions = ClassClosure::builtinClass(toplevel, ClassClosure::kFunctionClassId)->instanceTable();
        closureClass = classObject("MethodClosure", functions);
        closureClass->createPrototype();
        // From here on, running the method only records the call. The environment comes from the
        // base SetUp, so this cannot move ahead of it.
        env->method()->setEntries(&Entry::record, nullptr);
    }

    MethodClosure* closureOver(Atom receiver) { return MethodClosure::create(closureClass, env, receiver); }

    VmObject* newReceiver() { return hold(objectClass->createInstance()); }

    ClassClosure* closureClass = nullptr;
};

TEST_F(MethodClosureTest, ReadingAMethodTwiceGivesTheSameClosurePerReceiver)
{
    VmObject* a = newReceiver();
    VmObject* b = newReceiver();
    MethodClosure* first = closureOver(a->toAtom());
    hold(first);
    // create answers the closure it already has for this receiver instead of a new one, so pointer
    // comparison is enough. The same holds for a primitive receiver such as the integer 4 below.
    EXPECT_EQ(closureOver(a->toAtom()), first);
    EXPECT_NE(closureOver(b->toAtom()), first);
    EXPECT_EQ(closureOver(intAtom(4)), closureOver(intAtom(4)));
    EXPECT_EQ(first->asMethodClosure(), first);
    EXPECT_EQ(first->delegate(), closureClass->prototype());
}

TEST_F(MethodClosureTest, CallRunsTheMethodOnTheSavedReceiverWhateverReceiverIsGiven)
{
    VmObject* a = newReceiver();
    VmObject* other = newReceiver();
    MethodClosure* closure = closureOver(a->toAtom());
    hold(closure);
    for (Atom given : {other->toAtom(), nullObjectAtom, undefinedAtom, a->toAtom()}) {
        // Slot 0 carries the receiver offered by the caller, which the closure must ignore. The
        // count passed to call covers only what follows, so it is 1 here.
        Atom argv[2] = {given, intAtom(9)};
        closure->call(1, argv);
        EXPECT_EQ(Entry::last().receiver, a->toAtom());
        EXPECT_EQ(Entry::last().argc, 1);
        EXPECT_EQ(Entry::last().firstArgument, intAtom(9));
    }
    // One recorded run for each of the four receivers offered, null and undefined included.
    EXPECT_EQ(Entry::last().calls, 4);
}

TEST_F(MethodClosureTest, WeakAndStrongClosuresOfOneMethodAndReceiverAreEqual)
{
    VmObject* a = newReceiver();
    MethodClosure* strong = closureOver(a->toAtom());
    hold(strong);
    MethodClosure* weak = strong->weakenedCopy();
    hold(weak);
    ASSERT_TRUE(weak->isWeak());
    EXPECT_TRUE(strong->equals(weak));
    EXPECT_TRUE(weak->equals(strong));
    // Closures that compare equal must also hash alike, or a hashed lookup by one would miss the
    // other.
    EXPECT_EQ(weak->hashCode(), strong->hashCode());
    // Weakening a closure that is already weak gives back the same object.
    EXPECT_EQ(weak->weakenedCopy(), weak);
    EXPECT_FALSE(strong->equals(nullptr));
    EXPECT_FALSE(strong->equals(hold(closureOver(newReceiver()->toAtom()))->asMethodClosure()));
    EXPECT_EQ(text(weak->toObjectString()), text(strong->toObjectString()));
}

TEST_F(MethodClosureTest, AClosureOverAPrimitiveCannotBeWeakened)
{
    // None of these receivers is a script object that could be collected under the closure, so
    // weakenedCopy answers the closure itself and it stays alive.
    for (Atom receiver : {intAtom(3), nullObjectAtom, undefinedAtom, stringAtom("s")}) {
        MethodClosure* closure = closureOver(receiver);
        EXPECT_EQ(closure->weakenedCopy(), closure);
        EXPECT_TRUE(closure->isAlive());
    }
}

TEST_F(MethodClosureTest, AWeakClosureDiesWithItsReceiverAndThenRunsWithNull)
{
    TVgc::GCWeakRef* receiverRef = nullptr;
    MethodClosure* weak = nullptr;
    {
        VmObject* a = objectClass->createInstance();
        // An independent weak reference, used after the collection to prove that the receiver
        // really went away.
        receiverRef = gc->weakRefFor(a);
        // Only the weak copy is held. Holding the strong closure it is made from would keep the
        // receiver alive and defeat the test.
        weak = hold(closureOver(a->toAtom())->weakenedCopy());
        EXPECT_TRUE(weak->isAlive());
    }
    collectFromRootsOnly();
    // An assertion and not an expectation: if the receiver had survived, the checks below would
    // say nothing about dead closures.
    ASSERT_EQ(receiverRef->peek(), nullptr);
    EXPECT_FALSE(weak->isAlive());
    EXPECT_EQ(weak->effectiveReceiver(), nullObjectAtom);
    // A live object is offered as the receiver, so the null recorded below can only have come from
    // the closure.
    Atom argv[1] = {newReceiver()->toAtom()};
    weak->call(0, argv);
    EXPECT_EQ(Entry::last().calls, 1);
    EXPECT_EQ(Entry::last().receiver, nullObjectAtom);
}

TEST_F(MethodClosureTest, DebugFormatShowsReceiverMethodAndAddress)
{
    MethodClosure* closure = hold(closureOver(intAtom(-5)))->asMethodClosure();
    StringOutputBuffer buffer(gc);
    TextWriter writer(&buffer);
    closure->debugFormat(writer);
    // Sixteen hex digits for a 64-bit value and the terminating zero fit with room to spare.
    char address[24];
    // The address shown is the closure's atom in lower-case hex, not its bare pointer.
    std::snprintf(address, sizeof address, "%llx", static_cast<unsigned long long>(closure->toAtom()));
    const std::string expected = "MC{-5 " + text(env->method()->qualifiedName()) + "()}@" + address;
    EXPECT_EQ(buffer.text(), expected);
}

TEST_F(MethodClosureTest, ConstructingAClosureRaisesTypeError1064)
{
    MethodClosure* closure = hold(closureOver(newReceiver()->toAtom()))->asMethodClosure();
    Atom argv[1] = {undefinedAtom};
    EXPECT_EQ(errorOf([&] { closure->construct(0, argv); }), 1064);
}

} // namespace razuvez
