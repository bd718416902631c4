#include <gtest/gtest.h>

#include <vector>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/core/VmCore.h"
#include "vm/core/Multiname.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/AotHelpers.h"
#include "vm/gc/GC.h"

namespace razuvez {
namespace {

// Class and function creation from compiled code, whose scope types and
// values come from the running method's scope stack, and calls of what it
// made.
class AotCreationTest : public ClassObjectFixture {
protected:
    // The class's initialisers are entered through the recording invoker.
    void recordInitialisers(std::string_view className)
    {
        Traits* ct = classTraits(className);
        // Both sides are covered: the initialiser of the class object itself and that of its
        // instances.
        for (MethodInfo* init : {ct->init(), instance(className)->init()}) {
            init->resolveSignature(toplevel);
            init->setEntries(&Entry::record, reinterpret_cast<const void*>(&Entry::record));
        }
    }

    // Finds the class by the name of its instance traits. The answer is -1 when no class has that
    // name, so callers must name a class of the loaded block.
    int32_t classIndexOf(std::string_view className) const
    {
        for (int32_t i = 0; i < pool->classCount(); ++i) {
            if (text(pool->classAt(i)->instanceTraits()->name()) == className)
                return i;
        }
        return -1;
    }

    // A function of the block's function method over one scope value, the
    // global object, entered through the recording invoker.
    Atom newFunction()
    {
        global = hold(objectClass->createInstance());
        // A scope type is passed as the address of its traits, held in a word. Here the one type
        // belongs to the one value in scopeValues.
        const uintptr_t globalType = reinterpret_cast<uintptr_t>(core->objectTraits());
        Atom scopeValues[1] = {global->toAtom()};
        const Atom function = aotNewFunction(env, int32_t(functionMethod), &globalType, nullptr, 1, scopeValues);
        hold(atomObject(function));
        // Replaced after the function is made but before any test calls it, so that a call lands
        // in the recorder.
        pool->methodAt(int32_t(functionMethod))->setEntries(&Entry::record, nullptr);
        return function;
    }

    AotFrameLink* runningLink()
    {
        // The link has to name env as the running method before a helper receives it, so each use
        // goes through this method.
        link.envOrContext = AotFrameLink::envWord(env);
        return &link;
    }

    AotFrameLink link;
    VmObject* global = nullptr;

    Atom newClass(std::string_view className, ClassClosure* base, int32_t scopeCount)
    {
        // Each scope place gets the same type and the same value, so a test varies only their
        // number, and both arrays have exactly that length.
        std::vector<uintptr_t> types(size_t(scopeCount), reinterpret_cast<uintptr_t>(core->objectTraits()));
        std::vector<Atom> values(size_t(scopeCount), objectClass->toAtom());
        return aotNewClass(env, classIndexOf(className), types.data(), base, nullptr, scopeCount, values.data());
    }
};

TEST_F(AotCreationTest, NewClassRecordsTheScopeTypesOfTheClassAndItsInstances)
{
    recordInitialisers("Foo");
    const Atom foo = newClass("Foo", objectClass, 1);
    ASSERT_TRUE(isObjectAtom(foo));
    hold(atomObject(foo));
    ScopeTypes* classTypes = classTraits("Foo")->declaringScope();
    ASSERT_NE(classTypes, nullptr);
    // The class records the scope of the running method plus what was on its scope stack. With n
    // types visible to env and one on the stack, the class sees n + 1 and its instances n + 2.
    EXPECT_EQ(classTypes->visibleCount(), envTypes->visibleCount() + 1);
    // The instances' methods see the class object as their innermost scope.
    EXPECT_EQ(instance("Foo")->declaringScope()->visibleCount(), classTypes->visibleCount() + 1);
}

TEST_F(AotCreationTest, SixHundredScopeTypesGoThroughTheCollectorsScratchAreaAndComeBack)
{
    recordInitialisers("Foo");
    const TVgc::ScratchMark before = gc->scratchStack().mark();
    const Atom foo = newClass("Foo", objectClass, 600);
    hold(atomObject(foo));
    EXPECT_EQ(classTraits("Foo")->declaringScope()->visibleCount(), envTypes->visibleCount() + 600);
    // The top of the scratch area is back where it was, so whatever the helper took there for the
    // 600 types has been released by the time it returns.
    EXPECT_EQ(gc->scratchStack().mark().top, before.top);
}

TEST_F(AotCreationTest, AClassIndexOutsideThePoolOrABaseThatIsNoClassIsRefused)
{
    // With a scope count of 0 the arrays may be null. The index 1000 is refused with error 1107,
    // and a base that is an ordinary instance of Object with 1108.
    EXPECT_EQ(errorOf([&] { aotNewClass(env, 1000, nullptr, objectClass, nullptr, 0, nullptr); }), 1107);
    VmObject* notAClass = hold(objectClass->createInstance());
    EXPECT_EQ(errorOf([&] { aotNewClass(env, classIndexOf("Foo"), nullptr, notAClass, nullptr, 0, nullptr); }), 1108);
}

TEST_F(AotCreationTest, NewFunctionRecordsItsScopeOnceAndClosesOverTheValues)
{
    const Atom function = newFunction();
    ScopeTypes* types = pool->methodAt(int32_t(functionMethod))->declaringScope();
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->visibleCount(), envTypes->visibleCount() + 1);
    // A null receiver is the global object the function closed over.
    Atom args[2] = {nullObjectAtom, intAtom(7)};
    // The count includes the receiver here: 2 stands for the receiver and one argument.
    // VmObject::callByName() counts the arguments alone.
    aotCall(runningLink(), function, 2, args);
    EXPECT_EQ(Entry::last().receiver, global->toAtom());
    EXPECT_EQ(Entry::last().firstArgument, intAtom(7));
}

TEST_F(AotCreationTest, CallPropLexCallsThePropertyWithANullReceiver)
{
    const Atom function = newFunction();
    VmObject* base = hold(objectClass->createInstance());
    const Multiname name(core->publicNamespace(), core->internCString("f"));
    base->setByName(&name, function);
    Atom args[2] = {base->toAtom(), intAtom(1)};
    aotCallProperty(runningLink(), &name, 2, args);
    EXPECT_EQ(Entry::last().receiver, base->toAtom());
    Atom lexArgs[2] = {base->toAtom(), intAtom(2)};
    // The first atom serves only to find the property. The function itself gets a null receiver
    // and so falls back to its global object, where aotCallProperty() above passed base. The
    // argument changes from 1 to 2 so that the last check can tell the two calls apart.
    aotCallPropLex(runningLink(), &name, 2, lexArgs);
    EXPECT_EQ(Entry::last().receiver, global->toAtom());
    EXPECT_EQ(Entry::last().firstArgument, intAtom(2));
}

TEST_F(AotCreationTest, NewObjectTakesNameValuePairsInOrder)
{
    Atom values[4] = {stringAtom("a"), intAtom(1), stringAtom("b"), intAtom(2)};
    // The count is of atoms, not of pairs: 4 values make the two properties a = 1 and b = 2.
    VmObject* object = hold(atomObject(aotNewObject(runningLink(), 4, values)));
    EXPECT_EQ(object->getByAtom(stringAtom("a")), intAtom(1));
    EXPECT_EQ(object->getByAtom(stringAtom("b")), intAtom(2));
}

} // namespace
} // namespace razuvez
