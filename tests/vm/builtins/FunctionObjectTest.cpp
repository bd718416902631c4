/*
 * Tests FunctionObject itself: which receiver a call passes on, what construct answers, and the
 * text that names the function. Its method is entered through a recorder that writes receiver and
 * arguments to the shared Entry::last() and returns the result placed there. The tests steer the
 * function by that result and look at the record afterwards.
 */
#include <gtest/gtest.h>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/core/VmCore.h"

namespace razuvez {

// A function closure over a chain whose one captured value is the global
// object, entered through the recording invoker.
class FunctionObjectTest : public ClassObjectFixture {
protected:
    void SetUp() override
    {
        ClassObjectFixture::SetUp();
        global = hold(objectClass->createInstance());
        MethodInfo* m = pool->methodAt(int32_t(functionMethod));
        const uintptr_t globalType = reinterpret_cast<uintptr_t>(core->objectTraits());
        ScopeTypes* types = ScopeTypes::create(gc, instance("Function"), envTypes, &globalType, 1, nullptr, nullptr);
        hold(types);
        m->makeFunction(toplevel, types);
        // The first value of the scope chain is the object that stands in for a missing receiver.
        Atom scopeValues[1] = {global->toAtom()};
        function = static_cast<FunctionObject*>(hold(env->newFunction(m, scopeValues)));
        // After the environment is made, whose making sets the entries up.
        m->setEntries(&Entry::record, nullptr);
    }

    VmObject* global = nullptr;
    FunctionObject* function = nullptr;
};

TEST_F(FunctionObjectTest, NullOrUndefinedReceiverBecomesTheGlobalObjectOfTheScope)
{
    VmObject* other = hold(objectClass->createInstance());
    // Null comes in two forms, the null object atom and the bare word 0, and both are replaced. A
    // string is passed on as it is, without being wrapped in an object.
    const struct {
        const char* what;
        Atom receiver;
        Atom expected;
    } cases[] = {
        {"null", nullObjectAtom, global->toAtom()},
        {"the null word", 0, global->toAtom()},
        {"undefined", undefinedAtom, global->toAtom()},
        {"an object", other->toAtom(), other->toAtom()},
        {"a string", stringAtom("s"), stringAtom("s")},
    };
    for (const auto& c : cases) {
        // The receiver sits in argv[0] and is not counted, so an argc of 1 means just the 7.
        Atom argv[2] = {c.receiver, intAtom(7)};
        function->call(1, argv);
        EXPECT_EQ(Entry::last().receiver, c.expected) << c.what;
        EXPECT_EQ(Entry::last().argc, 1) << c.what;
        EXPECT_EQ(Entry::last().firstArgument, intAtom(7)) << c.what;
    }
}

TEST_F(FunctionObjectTest, ConstructAnswersAnObjectOrNullResultElseTheNewInstance)
{
    VmObject* other = hold(objectClass->createInstance());
    const struct {
        const char* what;
        Atom result;
        bool answersResult;
    } cases[] = {
        {"an object", other->toAtom(), true},
        {"null", nullObjectAtom, true},
        {"a number", intAtom(3), false},
        {"undefined", undefinedAtom, false},
    };
    for (const auto& c : cases) {
        Entry::last().result = c.result;
        // The receiver's place is left 0, because construct makes the instance and puts it there
        // for the function.
        Atom argv[1] = {0};
        const Atom made = function->construct(0, argv);
        // The record is the only way to the new instance in the cases where the function's own
        // result takes its place.
        const Atom instance = Entry::last().receiver;
        ASSERT_TRUE(isObjectAtom(instance)) << c.what;
        EXPECT_EQ(atomObject(instance)->delegate(), function->prototype()) << c.what;
        EXPECT_EQ(atomObject(instance)->traits(), core->objectTraits()) << c.what;
        // Null counts as an object result and is answered as null, while 3 and undefined are
        // dropped in favour of the new instance.
        EXPECT_EQ(made, c.answersResult ? c.result : instance) << c.what;
    }
}

TEST_F(FunctionObjectTest, ToStringNamesTheMethodIndex)
{
    // The text carries the method's index in the pool, not a name from the source.
    EXPECT_EQ(text(function->toObjectString()), "[object Function-" + std::to_string(functionMethod) + "]");
    EXPECT_EQ(function->callEnvironment()->method(), pool->methodAt(int32_t(functionMethod)));
}

} // namespace razuvez
