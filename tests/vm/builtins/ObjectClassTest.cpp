/*
 * Calls the natives behind Object's methods directly as static functions, passing the class
 * object, a receiver atom and a null last argument. Receivers range over numbers, booleans,
 * strings, namespaces, objects, null and undefined, and expected failures are compared by error
 * number through errorOf. The last two tests turn to the class object itself: what calling or
 * constructing it answers, and which delegates it and its prototype have.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vm/builtins/ValueClassFixture.h"

namespace razuvez {
namespace {

class ObjectClassTest : public ValueClassFixture {
protected:
    // A null text stays a null String pointer instead of being interned, so a case table can pass
    // the null name itself.
    String* name(const char* text) { return text ? intern(text) : nullptr; }

    bool hasOwn(Atom o, const char* text) { return ObjectClass::_hasOwnProperty(objectClass, o, name(text), nullptr); }
    bool isEnumerable(Atom o, const char* text)
    {
        return ObjectClass::_propertyIsEnumerable(objectClass, o, name(text), nullptr);
    }
    std::string toString(Atom o) { return text(ObjectClass::_toString(objectClass, o, nullptr)); }
};

TEST_F(ObjectClassTest, HasOwnPropertyAsksFixedPropertiesThenTheObjectsOwnTable)
{
    VmObject* object = newObject();
    object->setByAtom(str("a"), intAtom(1));
    // Gives the null name a target: hasOwn with a null String is expected to find the property
    // called "null".
    object->setByAtom(str("null"), intAtom(2));
    // Stored one step up the delegate chain, so the case for it must be false: an own-property
    // test may not follow delegates.
    objectClass->prototype()->setByAtom(str("inherited"), intAtom(3));
    VmObject* plain = newObject("Plain");
    struct Case {
        Atom value;
        const char* name;
        bool expected;
    };
    // A fixed member counts as own and depends on the receiver's type: toFixed is found on 5 and
    // 1.5 but not on true. Null and undefined receivers answer false and raise nothing.
    const Case cases[] = {
        {str("abc"), "length", true},
        {str("abc"), "foo", false},
        {intAtom(5), "toFixed", true},
        {number(1.5), "toFixed", true},
        {trueAtom, "toFixed", false},
        {object->toAtom(), "a", true},
        {object->toAtom(), "inherited", false},
        {object->toAtom(), nullptr, true},
        {plain->toAtom(), "fixed", true},
        {nullObjectAtom, "a", false},
        {undefinedAtom, "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasOwn(c.value, c.name), c.expected) << text(core->convertToString(c.value)) << "." << c.name;
}

TEST_F(ObjectClassTest, PropertyIsEnumerableHoldsForNamespaceNamesAndVisibleDynamicProperties)
{
    Atom ns = namespaceAtom("u");
    EXPECT_TRUE(isEnumerable(ns, "uri"));
    EXPECT_TRUE(isEnumerable(ns, "prefix"));
    EXPECT_FALSE(isEnumerable(ns, "length"));
    EXPECT_FALSE(isEnumerable(str("abc"), "length"));
    EXPECT_FALSE(isEnumerable(undefinedAtom, "a"));

    VmObject* plain = newObject("Plain");
    plain->setByAtom(str("a"), intAtom(1));
    EXPECT_FALSE(isEnumerable(plain->toAtom(), "fixed"));
    EXPECT_TRUE(isEnumerable(plain->toAtom(), "a"));
    // Hiding touches only enumeration: the property stays in the object's own table, as the hasOwn
    // check after it shows.
    ObjectClass::_setPropertyIsEnumerable(objectClass, plain->toAtom(), name("a"), false, nullptr);
    EXPECT_FALSE(isEnumerable(plain->toAtom(), "a"));
    EXPECT_TRUE(hasOwn(plain->toAtom(), "a"));
}

TEST_F(ObjectClassTest, SetPropertyIsEnumerableOnAPrimitiveIsAReferenceError)
{
    attachDebugger();
    // Null and undefined must raise 1056 here too, unlike _toString, which raises 1009 and 1010
    // for them.
    for (Atom value : {intAtom(5), str("s"), trueAtom, nullObjectAtom, undefinedAtom}) {
        EXPECT_EQ(errorOf([&] {
                      ObjectClass::_setPropertyIsEnumerable(objectClass, value, name("x"), false, nullptr);
                  }),
                  1056);
        EXPECT_NE(lastMessage().find("Cannot create property x on "), std::string::npos) << lastMessage();
    }
}

TEST_F(ObjectClassTest, IsPrototypeOfWalksTheDelegateChainOfObjectsAndPrimitives)
{
    const Atom objectPrototype = objectClass->prototype()->toAtom();
    const Atom numberPrototype = numberClass->prototype()->toAtom();
    VmObject* object = newObject();
    struct Case {
        Atom o;
        Atom v;
        bool expected;
    };
    // The walk starts at the value's delegate, not at the value, so an object is not its own
    // prototype. The number 5 gets to Object.prototype by way of Number.prototype, and
    // Object.prototype, having no delegate, ends the chain with false.
    const Case cases[] = {
        {objectPrototype, intAtom(5), true},
        {objectPrototype, str("s"), true},
        {numberPrototype, number(2.5), true},
        {numberPrototype, str("s"), false},
        {objectPrototype, object->toAtom(), true},
        {object->toAtom(), object->toAtom(), false},
        {objectPrototype, objectPrototype, false},
        {objectPrototype, undefinedAtom, false},
        {objectPrototype, nullObjectAtom, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectClass::_isPrototypeOf(objectClass, c.o, c.v, nullptr), c.expected)
            << text(core->convertToString(c.v));
}

TEST_F(ObjectClassTest, ToStringNamesTheTypeOfPrimitivesAndAsksObjects)
{
    EXPECT_EQ(toString(intAtom(5)), "[object Number]");
    EXPECT_EQ(toString(number(0.5)), "[object Number]");
    EXPECT_EQ(toString(trueAtom), "[object Boolean]");
    EXPECT_EQ(toString(str("s")), "[object String]");
    EXPECT_EQ(toString(namespaceAtom("u")), "[object Namespace]");
    EXPECT_EQ(toString(newObject()->toAtom()), "[object Object]");
    EXPECT_EQ(errorOf([&] { toString(nullObjectAtom); }), 1009);
    EXPECT_EQ(errorOf([&] { toString(undefinedAtom); }), 1010);
}

TEST_F(ObjectClassTest, CallAndConstructAnswerAGivenValueOrANewObject)
{
    for (bool construct : {false, true}) {
        auto run = [&](int32_t argc, Atom value) {
            // Slot 0 is the receiver and is not counted in argc, so with argc 0 the value in slot
            // 1 is not an argument.
            Atom argv[2] = {nullObjectAtom, value};
            return construct ? objectClass->construct(argc, argv) : objectClass->call(argc, argv);
        };
        EXPECT_EQ(run(1, intAtom(5)), intAtom(5));
        const Atom s = str("s");
        EXPECT_EQ(run(1, s), s);
        // Undefined, null and no argument at all each lead to a fresh object, whereas 5 and the
        // string above come back as the same atom.
        for (auto [argc, value] : {std::pair{1, undefinedAtom}, std::pair{1, nullObjectAtom}, std::pair{0, Atom(0)}}) {
            const Atom made = run(argc, value);
            ASSERT_TRUE(isObjectAtom(made));
            EXPECT_EQ(atomObject(made)->delegate(), objectClass->prototype());
            EXPECT_NE(made, objectClass->prototype()->toAtom());
        }
    }
}

TEST_F(ObjectClassTest, ThePrototypeHasNoDelegateAndCompleteLinksGivesTheClassClassPrototype)
{
    EXPECT_EQ(objectClass->prototype()->delegate(), nullptr);
    objectClass->completeLinks();
    EXPECT_EQ(objectClass->delegate(), classClass->prototype());
}

} // namespace
} // namespace razuvez
