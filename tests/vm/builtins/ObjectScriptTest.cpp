/*
 * Runs Object.prototype's functions the way a script would: each is read from the prototype as a
 * property, then called with an explicit receiver in slot 0 of the argument vector. The helper
 * callPrototypeFunction does this for calls that must succeed, turning anything raised into a test
 * failure; the one expected error is provoked by a direct call. Boolean answers are compared as
 * atoms, trueAtom or falseAtom, and raised errors as text.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "vm/builtins/BuiltinCoreFixture.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

// Object's script half in a started core: Object.prototype's functions, the
// AS3 methods they reach and the natives behind them.
class ObjectScriptTest : public DebuggedBuiltinCoreFixture {
protected:
    Atom objectPrototype() { return builtinClass(classes::Object)->prototype()->toAtom(); }
    Atom str(const char* s) { return core->internLatin1(s)->toAtom(); }

    // Object.prototype[name].call(receiver, args...), which must not raise.
    Atom callPrototypeFunction(const char* name, Atom receiver, std::initializer_list<Atom> args = {})
    {
        const Atom function = property(objectPrototype(), name);
        EXPECT_TRUE(isObjectAtom(function)) << name;
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), args);
        Atom result = 0;
        // The call runs inside raisedText so that an error becomes text to compare. EXPECT_EQ does
        // not end the test, so after an error the caller goes on with the result still 0.
        const std::string raised =
            raisedText([&] { result = atomObject(function)->call(int32_t(args.size()), argv.data()); });
        EXPECT_EQ(raised, "") << name;
        return result;
    }

    VmObject* newObject()
    {
        // One slot is needed even with no arguments, because slot 0 holds the receiver.
        Atom argv[1] = {nullObjectAtom};
        return atomObject(builtinClass(classes::Object)->construct(0, argv));
    }
};

TEST_F(ObjectScriptTest, ThePrototypeFunctionsAreStoredAndHidden)
{
    for (const char* name : {"hasOwnProperty", "propertyIsEnumerable", "setPropertyIsEnumerable", "isPrototypeOf",
                             "toString", "toLocaleString", "valueOf"}) {
        EXPECT_TRUE(isObjectAtom(property(objectPrototype(), name))) << name;
        // Each function is an own property of the prototype yet not enumerable, and the test
        // learns this through two of the functions it is checking.
        EXPECT_EQ(callPrototypeFunction("propertyIsEnumerable", objectPrototype(), {str(name)}), falseAtom) << name;
        EXPECT_EQ(callPrototypeFunction("hasOwnProperty", objectPrototype(), {str(name)}), trueAtom) << name;
    }
    EXPECT_EQ(property(objectPrototype(), "toString"), property(objectPrototype(), "toLocaleString"));
}

TEST_F(ObjectScriptTest, ObjectsLengthIsOne)
{
    EXPECT_EQ(globalProperty("Object"), builtinClass(classes::Object)->toAtom());
    EXPECT_EQ(core->convertToNumber(property(builtinClass(classes::Object)->toAtom(), "length")), 1);
}

TEST_F(ObjectScriptTest, HasOwnPropertyAnswersForPrimitivesAndObjects)
{
    VmObject* object = newObject();
    object->setByAtom(str("a"), intAtom(1));
    // A real property called "null" is what makes the null and undefined rows true.
    object->setByAtom(str("null"), intAtom(2));
    struct Case {
        const char* what;
        Atom receiver;
        Atom name;
        Atom expected;
    };
    // toString can be read through {a} but lives on the prototype, so it is not own.
    const Case cases[] = {
        {"'abc'.foo", str("abc"), str("foo"), falseAtom},
        {"{a}.a", object->toAtom(), str("a"), trueAtom},
        {"{a}.toString", object->toAtom(), str("toString"), falseAtom},
        // Null and undefined name the property "null".
        {"{a}[null]", object->toAtom(), nullObjectAtom, trueAtom},
        {"{a}[undefined]", object->toAtom(), undefinedAtom, trueAtom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callPrototypeFunction("hasOwnProperty", c.receiver, {c.name}), c.expected) << c.what;
}

TEST_F(ObjectScriptTest, ANewPropertyIsEnumerableUntilHidden)
{
    VmObject* object = newObject();
    object->setByAtom(str("a"), intAtom(1));
    EXPECT_EQ(callPrototypeFunction("propertyIsEnumerable", object->toAtom(), {str("a")}), trueAtom);
    // The falseAtom argument hides the property; the call itself answers undefined.
    EXPECT_EQ(callPrototypeFunction("setPropertyIsEnumerable", object->toAtom(), {str("a"), falseAtom}), undefinedAtom);
    EXPECT_EQ(callPrototypeFunction("propertyIsEnumerable", object->toAtom(), {str("a")}), falseAtom);
}

TEST_F(ObjectScriptTest, SetPropertyIsEnumerableOnAPrimitiveIsAReferenceErrorOnObjectsClass)
{
    const Atom function = property(objectPrototype(), "setPropertyIsEnumerable");
    // Three slots but a count of 2: the receiver 5 is not an argument.
    Atom argv[3] = {intAtom(5), str("x"), falseAtom};
    const std::string raised = raisedText([&] { atomObject(function)->call(2, argv); });
    EXPECT_NE(raised.find("ReferenceError: Error #1056: Cannot create property x on "), std::string::npos) << raised;
    EXPECT_NE(raised.find("Object"), std::string::npos) << raised;
}

TEST_F(ObjectScriptTest, ToStringAndIsPrototypeOfTakeAnyReceiver)
{
    EXPECT_EQ(text(core->convertToString(callPrototypeFunction("toString", intAtom(5)))), "[object Number]");
    EXPECT_EQ(text(core->convertToString(callPrototypeFunction("toString", trueAtom))), "[object Boolean]");
    EXPECT_EQ(text(core->convertToString(callPrototypeFunction("toString", newObject()->toAtom()))),
              "[object Object]");
    // The receiver is the supposed prototype, and the argument is the value whose chain is
    // searched.
    EXPECT_EQ(callPrototypeFunction("isPrototypeOf", objectPrototype(), {intAtom(5)}), trueAtom);
    EXPECT_EQ(callPrototypeFunction("isPrototypeOf", objectPrototype(), {undefinedAtom}), falseAtom);
    const Atom object = newObject()->toAtom();
    // valueOf hands back the receiver's own atom, not a copy.
    EXPECT_EQ(callPrototypeFunction("valueOf", object), object);
}

} // namespace
} // namespace razuvez
