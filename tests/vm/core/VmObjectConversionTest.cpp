/*
 * Checks how objects become primitives. The setup builds an object whose delegate is proto;
 * methods installs FixedAnswer functions there, and defaultValue or toString then finds them along
 * the chain. Each FixedAnswer counts its calls, which shows the order in which the two methods
 * were asked. The later tests run the core's own conversions and typeOf on the same objects.
 */
#include <gtest/gtest.h>

#include "VmObjectFixture.h"

namespace razuvez {
namespace {

// Conversion of objects to primitives: valueOf and toString found along the
// delegate chain, in the order of the hint, and the core's conversions of
// object atoms built on them.
class VmObjectConversionTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        addClass("Fn", "", {});
        addClass("Function", "", {});
        // Closure gets no builtin type of its own below, so typeOf can report it as a function
        // only through its base class.
        addClass("Closure", "Function", {});
        addClass("XML", "", {});
        addClass("XMLList", "", {});
        loadClasses();
        // The builtin types are set after loadClasses, because the instance traits have to exist
        // first.
        instance("Function")->setBuiltinType(BuiltinType::Function);
        instance("XML")->setBuiltinType(BuiltinType::XML);
        instance("XMLList")->setBuiltinType(BuiltinType::XMLList);
        // proto itself has no delegate, so a method missing here is missing altogether.
        proto = hold(make("Object"));
        object = hold(make("Object", proto));
    }

    // Makes a callable that returns the given atom. Both the callable and a string or object
    // answer are held, so a collection during a test cannot free them; a null object atom has
    // nothing to hold.
    FixedAnswer* answering(Atom answer)
    {
        // The answer lives in a field that nothing marks or counts.
        if (isStringAtom(answer))
            hold(atomString(answer));
        else if (isObjectAtom(answer) && !isNull(answer))
            hold(atomObject(answer));
        return hold(new (gc) FixedAnswer(tableOf("Fn"), answer));
    }

    // Installs the two methods on the prototype; 0 leaves one out.
    void methods(Atom valueOf, Atom toString)
    {
        // Atom 0 tests as false. Leaving a method out does not remove one that an earlier call
        // installed on proto.
        if (valueOf) {
            valueOfMethod = answering(valueOf);
            proto->setByAtom(interned("valueOf"), valueOfMethod->toAtom());
        }
        if (toString) {
            toStringMethod = answering(toString);
            proto->setByAtom(interned("toString"), toStringMethod->toAtom());
        }
    }

    VmObject* proto = nullptr;
    VmObject* object = nullptr;
    FixedAnswer* valueOfMethod = nullptr;
    FixedAnswer* toStringMethod = nullptr;
};

TEST_F(VmObjectConversionTest, NumberHintAsksValueOfFirstAndTakesAnyPrimitive)
{
    // The answers differ in kind, so the result shows which method gave it. The number hint
    // accepts 12 as it is and never gets to toString.
    methods(intAtom(12), interned("text"));
    EXPECT_EQ(object->defaultValue(), intAtom(12));
    EXPECT_EQ(valueOfMethod->calls, 1);
    EXPECT_EQ(valueOfMethod->receiver, object->toAtom());
    EXPECT_EQ(valueOfMethod->argumentCount, 0);
    EXPECT_EQ(toStringMethod->calls, 0);
}

TEST_F(VmObjectConversionTest, StringHintAsksToStringFirstAndConvertsTheAnswer)
{
    methods(interned("value"), intAtom(34));
    // The string hint picks toString, whose integer answer 34 is then turned into the text "34".
    EXPECT_EQ(text(object->toString()), "34");
    EXPECT_EQ(valueOfMethod->calls, 0);
}

TEST_F(VmObjectConversionTest, AnObjectOrNullAnswerFallsThroughToTheOtherMethod)
{
    struct Case {
        Atom valueOf;
        Atom toString;
        Atom expectedDefault;
    };
    // Only the null object atom passes the question on to toString. Undefined and the null string
    // are primitives, so they end the search although toString would have answered "s".
    const Case cases[] = {
        {nullObjectAtom, interned("s"), interned("s")},
        {undefinedAtom, interned("s"), undefinedAtom},
        {nullStringAtom, interned("s"), nullStringAtom},
    };
    for (const Case& c : cases) {
        methods(c.valueOf, c.toString);
        EXPECT_EQ(object->defaultValue(), c.expectedDefault) << textOf(c.valueOf);
    }
    VmObject* other = make("Object");
    // Both answers are now unusable: null from valueOf, then an object from toString, which leaves
    // nothing to return but the error.
    methods(nullObjectAtom, other->toAtom());
    EXPECT_EQ(raised([&] { object->defaultValue(); }),
              "TypeError: Error #1050: Cannot convert Object to primitive.");
    // The mirror case for the string hint: toString gives null, valueOf gives an object, and the
    // same error follows.
    methods(other->toAtom(), nullObjectAtom);
    EXPECT_EQ(raised([&] { object->toString(); }), "TypeError: Error #1050: Cannot convert Object to primitive.");
}

TEST_F(VmObjectConversionTest, AMissingMethodIsNotAFunction)
{
    methods(0, interned("s"));
    // The search does not skip a missing valueOf to reach the usable toString; it raises at once.
    EXPECT_EQ(raised([&] { object->defaultValue(); }), "TypeError: Error #1006: valueOf is not a function.");
}

TEST_F(VmObjectConversionTest, CoreConversionsOfObjectsGoThroughTheirPrimitives)
{
    // Two different texts reveal the hint each conversion uses. String conversion and interning
    // yield "named"; the numeric ones and toPrimitive start from "12.5", which convertToUint32
    // cuts to 12.
    methods(interned("12.5"), interned("named"));
    const Atom a = object->toAtom();
    EXPECT_EQ(text(core->convertToString(a)), "named");
    EXPECT_EQ(core->convertToNumber(a), 12.5);
    EXPECT_EQ(textOf(core->numberAtom(a)), "12.5");
    EXPECT_EQ(core->toPrimitive(a), interned("12.5"));
    EXPECT_EQ(core->internAtom(a), intern("named"));
    EXPECT_EQ(core->convertToUint32(a), 12u);
    EXPECT_TRUE(VmCore::convertToBoolean(a));
    // Values that are already primitive, and the null object, come back unchanged.
    EXPECT_EQ(core->toPrimitive(intAtom(3)), intAtom(3));
    EXPECT_EQ(core->toPrimitive(nullObjectAtom), nullObjectAtom);
}

TEST_F(VmObjectConversionTest, TypeOfNamesEveryKindOfValue)
{
    struct Case {
        Atom value;
        const char* expected;
    };
    // The bare atom 0 counts as an object, just like the null object atom. Integers and doubles
    // share one name, as do XML and XMLList.
    const Case cases[] = {
        {nullObjectAtom, "object"},
        {0, "object"},
        {undefinedAtom, "undefined"},
        {interned("s"), "string"},
        {trueAtom, "boolean"},
        {intAtom(1), "number"},
        {core->atomFromDouble(0.5), "number"},
        {core->publicNamespace()->toAtom(), "object"},
        {object->toAtom(), "object"},
        {make("Function")->toAtom(), "function"},
        {make("Closure")->toAtom(), "function"},
        {make("XML")->toAtom(), "xml"},
        {make("XMLList")->toAtom(), "xml"},
    };
    for (const Case& c : cases) {
        String* name = core->typeOf(c.value);
        EXPECT_EQ(text(name), c.expected);
        // An interned name lets callers compare type names by pointer.
        EXPECT_TRUE(name->isInterned());
    }
}

} // namespace
} // namespace razuvez
