/*
 * Tests the native side of Function's length, call and apply. The functions under test run no
 * bytecode: their methods' entries are replaced by a recorder that notes receiver, argument count
 * and first argument in the shared Entry::last() and answers the result stored there. A test
 * therefore sets or resets that record, makes the call, and reads back what the function would
 * have seen. The last case does the same with a method closure, which is bound to a receiver of
 * its own.
 */
#include <gtest/gtest.h>

#include "vm/builtins/ClassObjectFixture.h"
#include "vm/builtins/FunctionClass.h"
#include "vm/core/VmCore.h"

namespace razuvez {

// Function closures over a chain whose one captured value is the global
// object, and a method closure of the running environment, all entered
// through the recording invoker.
class FunctionClassTest : public ClassObjectFixture {
protected:
    void SetUp() override
    {
        ClassObjectFixture::SetUp();
        global = hold(objectClass->createInstance());
        function = functionOf(functionMethod);
        twoAndRest = functionOf(twoAndRestMethod);
        // Makes the fixture's Array type the core's builtin one, the type that arrayOf gives its
        // objects.
        core->builtinTraits().setInstanceTraits(BuiltinType::Array, instance("Array"));
        // The record is shared by all tests, so what an earlier one left is wiped.
        Entry::last() = Entry{};
    }

    FunctionObject* functionOf(uint32_t index)
    {
        MethodInfo* m = pool->methodAt(int32_t(index));
        // The type of the single captured scope value, which has to match scopeValues below: one
        // type, one value, both for the global object.
        const uintptr_t globalType = reinterpret_cast<uintptr_t>(core->objectTraits());
        ScopeTypes* types = ScopeTypes::create(gc, instance("Function"), envTypes, &globalType, 1, nullptr, nullptr);
        hold(types);
        m->makeFunction(toplevel, types);
        Atom scopeValues[1] = {global->toAtom()};
        auto* made = static_cast<FunctionObject*>(hold(env->newFunction(m, scopeValues)));
        // Done after newFunction, because making the environment sets the entries up and would
        // replace the recorder.
        m->setEntries(&Entry::record, reinterpret_cast<const void*>(&Entry::record));
        return made;
    }

    // A dynamic object of the Array type with the elements as indexed
    // properties and a length.
    Atom arrayOf(std::initializer_list<Atom> elements)
    {
        auto* table = DispatchTable::create(core, resolved("Array"), objectClass->instanceTable(), toplevel);
        hold(table);
        VmObject* array = hold(VmObject::create(gc, table, nullptr));
        uint32_t i = 0;
        for (Atom e : elements)
            array->setByIndex(i++, e);
        // Stored by hand, as this object is built from a plain VmObject that only gets the
        // properties written here.
        array->setByAtom(stringAtom("length"), intAtom(int32_t(elements.size())));
        return array->toAtom();
    }

    VmObject* global = nullptr;
    FunctionObject* function = nullptr;
    FunctionObject* twoAndRest = nullptr;
};

TEST_F(FunctionClassTest, LengthCountsTheDeclaredParametersWithoutTheRest)
{
    EXPECT_EQ(FunctionClass::getLength(function, env), 0);
    // The method declares two parameters and a rest, and the rest is not counted.
    EXPECT_EQ(FunctionClass::getLength(twoAndRest, env), 2);
}

TEST_F(FunctionClassTest, CallRunsTheFunctionOnTheReceiverGivenOrTheGlobalObject)
{
    VmObject* other = hold(objectClass->createInstance());
    const struct {
        const char* what;
        Atom thisArg;
        Atom receiver;
    } cases[] = {
        {"an object", other->toAtom(), other->toAtom()},
        {"null", nullObjectAtom, global->toAtom()},
        {"undefined", undefinedAtom, global->toAtom()},
    };
    for (const auto& c : cases) {
        const Atom values[2] = {intAtom(5), intAtom(6)};
        // A result of its own kind, so that the check below shows as3Call handing back what the
        // function answered.
        Entry::last().result = intAtom(42);
        // The receiver is passed apart from the values, so an argc of 2 stands for 5 and 6 alone.
        EXPECT_EQ(FunctionClass::as3Call(function, c.thisArg, values, 2, env), intAtom(42)) << c.what;
        EXPECT_EQ(Entry::last().receiver, c.receiver) << c.what;
        EXPECT_EQ(Entry::last().argc, 2) << c.what;
        EXPECT_EQ(Entry::last().firstArgument, intAtom(5)) << c.what;
    }
}

TEST_F(FunctionClassTest, ApplyTakesTheValuesOfAnArrayAndNothingElse)
{
    VmObject* other = hold(objectClass->createInstance());
    VmObject* lengthOnly = hold(objectClass->createInstance());
    // Looks like an array by its length but is not of the Array type, which is what apply goes by.
    lengthOnly->setByAtom(stringAtom("length"), intAtom(2));
    // An error of 0 means that the function ran. Null and undefined count as an empty list,
    // whereas any other value that is not an array raises 1116, even a string, which has a length
    // too.
    const struct {
        const char* what;
        Atom argArray;
        int32_t argc;
        Atom first;
        int32_t error;
    } cases[] = {
        {"an array", arrayOf({intAtom(1), intAtom(2)}), 2, intAtom(1), 0},
        {"an empty array", arrayOf({}), 0, 0, 0},
        {"null", nullObjectAtom, 0, 0, 0},
        {"undefined", undefinedAtom, 0, 0, 0},
        {"an object with a length", lengthOnly->toAtom(), 0, 0, 1116},
        {"a number", intAtom(2), 0, 0, 1116},
        {"a string", stringAtom("ab"), 0, 0, 1116},
    };
    for (const auto& c : cases) {
        // Reset for each case, since calls would otherwise add up and the checks for 1 and 0 would
        // fail.
        Entry::last() = Entry{};
        EXPECT_EQ(errorOf([&] { FunctionClass::as3Apply(function, other->toAtom(), c.argArray, env); }), c.error)
            << c.what;
        if (c.error == 0) {
            EXPECT_EQ(Entry::last().calls, 1) << c.what;
            EXPECT_EQ(Entry::last().receiver, other->toAtom()) << c.what;
            EXPECT_EQ(Entry::last().argc, c.argc) << c.what;
            EXPECT_EQ(Entry::last().firstArgument, c.first) << c.what;
        } else {
            // The argument is refused before the function is entered, not after a first call.
            EXPECT_EQ(Entry::last().calls, 0) << c.what;
        }
    }
}

TEST_F(FunctionClassTest, AMethodClosureRunsOnItsSavedReceiverWhateverReceiverIsGiven)
{
    DispatchTable* functions = ClassClosure::builtinClass(toplevel, ClassClosure::kFunctionClassId)->instanceTable();
    ClassClosure* closureClass = classObject("MethodClosure", functions);
    closureClass->createPrototype();
    // The closure runs the method of the fixture's environment, which functionOf did not touch, so
    // that method needs the recorder as well.
    env->method()->setEntries(&Entry::record, reinterpret_cast<const void*>(&Entry::record));
    VmObject* saved = hold(objectClass->createInstance());
    VmObject* given = hold(objectClass->createInstance());
    auto* closure = static_cast<MethodClosure*>(hold(MethodClosure::create(closureClass, env, saved->toAtom())));

    // One value serves both ways in: call gets its address with a count of 1, apply gets it
    // wrapped in an array.
    const Atom value = intAtom(3);
    FunctionClass::as3Call(closure, given->toAtom(), &value, 1, env);
    EXPECT_EQ(Entry::last().receiver, saved->toAtom());
    // The receiver given is ignored here too, but the array's values still arrive.
    FunctionClass::as3Apply(closure, given->toAtom(), arrayOf({value}), env);
    EXPECT_EQ(Entry::last().receiver, saved->toAtom());
    EXPECT_EQ(Entry::last().firstArgument, value);
}

} // namespace razuvez
