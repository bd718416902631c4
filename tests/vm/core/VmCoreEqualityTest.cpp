/*
 * Checks how the core compares and classifies atoms: abstract and strict equality, less-than, type
 * tests and tests of the builtin kind. Each of the first three is a table of atoms with the
 * expected answers, run against values that the fixture prepares and holds for the whole test.
 * Comparisons answer with atoms rather than bools, since less-than has a third answer, undefined.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ToplevelFixture.h"
#include "vm/core/Namespace.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

// Adds two classes that play the types of null and undefined, and three shared values that show
// which conversion a comparison used. The classes must be registered by the time the base SetUp
// returns, because their instance traits are looked up right after it.
class VmCoreEqualityTest : public ToplevelFixture {
protected:
    void addTestClasses() override
    {
        addClass("NullType", "Object", {});
        addClass("VoidType", "Object", {});
    }

    void SetUp() override
    {
        ToplevelFixture::SetUp();
        // Without these kinds the two would be ordinary classes, and the type table expects
        // ordinary classes to reject null and undefined.
        instance("NullType")->setBuiltinType(BuiltinType::Null);
        instance("VoidType")->setBuiltinType(BuiltinType::Void);
        // Its number is 5 and its text "five", so a comparison reveals which one was taken: it
        // equals 5 and "5" but not "five".
        five = hold(new (gc) Primitive(plainTable, intAtom(5), intern("five")))->toAtom();
        uri = hold(core->newNamespace(intern("u"), Namespace::kExplicit, 0))->toAtom();
        // A second object with the same URI as the one above, equal to it by == but not by ===.
        sameUri = hold(core->newNamespace(intern("u"), Namespace::kExplicit, 0))->toAtom();
    }

    Atom num(double value) { return core->atomFromDouble(value); }
    // Makes a new string object, so that equality with another "ab" has to come from the
    // characters and not from the pointer.
    Atom fresh(const char* s) { return core->newStringFromUtf8CString(s)->toAtom(); }

    Atom five = 0;
    Atom uri = 0;
    Atom sameUri = 0;
};

TEST_F(VmCoreEqualityTest, AbstractAndStrictEqualityTable)
{
    const Atom nan = core->nanAtom();
    VmObject* w = newWidget();
    struct Case {
        Atom a;
        Atom b;
        bool equal;
        bool strictlyEqual;
    };
    // The null atoms of object, string and namespace count as one value even strictly, while null
    // and undefined are equal only abstractly. Booleans and strings meet as numbers: "1" and true
    // are both 1, false and "" both 0. Null is not converted, so it differs from 0.
    const Case cases[] = {
        {nullObjectAtom, undefinedAtom, true, false},
        {nullObjectAtom, nullStringAtom, true, true},
        {nullNsAtom, nullObjectAtom, true, true},
        {undefinedAtom, undefinedAtom, true, true},
        {nullObjectAtom, intAtom(0), false, false},
        {undefinedAtom, falseAtom, false, false},
        {str("1"), trueAtom, true, false},
        {str("1.0"), intAtom(1), true, false},
        {intAtom(1), num(1.5), false, false},
        {intAtom(1), str(""), false, false},
        {falseAtom, str(""), true, false},
        {trueAtom, intAtom(1), true, false},
        {nan, nan, false, false},
        {num(0.5), num(0.5), true, true},
        {intAtom(0), core->atomFromDouble(-0.0), true, true},
        {str("ab"), fresh("ab"), true, true},
        {uri, sameUri, true, false},
        {uri, uri, true, true},
        {uri, str("u"), false, false},
        {five, intAtom(5), true, false},
        {str("5"), five, true, false},
        {five, str("five"), false, false},
        {five, five, true, true},
        {w->toAtom(), newWidget()->toAtom(), false, false},
        {w->toAtom(), nullObjectAtom, false, false},
    };
    for (const Case& c : cases) {
        const std::string what = describe(c.a) + " vs " + describe(c.b);
        EXPECT_EQ(core->equals(c.a, c.b), booleanAtom(c.equal)) << what;
        // Each pair is also tried the other way round, because the conversions depend on which
        // side holds which kind of value.
        EXPECT_EQ(core->equals(c.b, c.a), booleanAtom(c.equal)) << what << " (exchanged)";
        EXPECT_EQ(core->strictEquals(c.a, c.b), booleanAtom(c.strictlyEqual)) << what;
        EXPECT_EQ(core->strictEquals(c.b, c.a), booleanAtom(c.strictlyEqual)) << what << " (exchanged)";
    }
}

TEST_F(VmCoreEqualityTest, LessThanTable)
{
    struct Case {
        Atom a;
        Atom b;
        Atom expected;
    };
    // Two strings compare by their characters, so "10" is below "9", but a number on one side
    // makes it numeric and 2 is below "10". Null counts as 0. NaN, which undefined converts to,
    // makes the answer undefined instead of false.
    const Case cases[] = {
        {str("a"), str("b"), trueAtom},
        {str("b"), str("a"), falseAtom},
        {str("a"), str("ab"), trueAtom},
        {str("ab"), str("a"), falseAtom},
        {str("10"), str("9"), trueAtom},
        {intAtom(2), str("10"), trueAtom},
        {intAtom(-3), intAtom(2), trueAtom},
        {intAtom(2), intAtom(2), falseAtom},
        {intAtom(1), core->nanAtom(), undefinedAtom},
        {undefinedAtom, intAtom(1), undefinedAtom},
        {nullObjectAtom, intAtom(1), trueAtom},
        {five, intAtom(6), trueAtom},
        {intAtom(4), five, trueAtom},
        {core->atomFromDouble(1.5), intAtom(2), trueAtom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core->compareLessThan(c.a, c.b), c.expected) << describe(c.a) << " < " << describe(c.b);
}

TEST_F(VmCoreEqualityTest, IsTypeTable)
{
    VmObject* w = newWidget();
    Traits* nullType = instance("NullType");
    Traits* voidType = instance("VoidType");
    struct Case {
        Atom value;
        Traits* type;
        bool expected;
    };
    // Numbers are judged by value and not by how they are stored: the double -2.0 is an int, and
    // 3000000000 is a uint but exceeds the int maximum of 2147483647. The integer atom 1 << 32 is
    // one past the largest uint. A null type is the untyped *, which accepts the widget.
    const Case cases[] = {
        {nullObjectAtom, instance("Object"), false},
        {nullObjectAtom, nullType, true},
        {nullStringAtom, instance("String"), false},
        {undefinedAtom, voidType, true},
        {undefinedAtom, instance("Object"), false},
        {num(3000000000.0), instance("uint"), true},
        {num(3000000000.0), instance("int"), false},
        {num(2.5), instance("int"), false},
        {num(-2.0), instance("int"), true},
        {intAtom(-1), instance("uint"), false},
        {intAtom(-1), instance("int"), true},
        {intAtom(int64_t(1) << 32), instance("uint"), false},
        {intAtom(5), instance("Number"), true},
        {intAtom(5), instance("String"), false},
        {str("s"), instance("String"), true},
        {str("s"), instance("Object"), true},
        {trueAtom, instance("Boolean"), true},
        {uri, instance("Namespace"), true},
        {w->toAtom(), instance("Widget"), true},
        {w->toAtom(), instance("Object"), true},
        {w->toAtom(), instance("Plain"), false},
        {intAtom(5), instance("Widget"), false},
        {w->toAtom(), nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core->atomIsOfType(c.value, c.type), c.expected)
            << describe(c.value) << " is " << (c.type ? text(c.type->name()) : "*");
}

TEST_F(VmCoreEqualityTest, BuiltinKindTestsLookAtObjectsOnly)
{
    VmObject* w = newWidget();
    // The mask has one bit per BuiltinType, so a single call can ask for several kinds. A widget
    // has the kind None.
    const uint32_t widgetKinds = 1u << uint32_t(BuiltinType::None);
    EXPECT_TRUE(VmCore::atomBuiltinKindIn(w->toAtom(), widgetKinds));
    EXPECT_FALSE(VmCore::atomBuiltinKindIn(w->toAtom(), 1u << uint32_t(BuiltinType::XML)));
    // Even a mask with all bits set rejects a string, because only object atoms have their kind
    // looked up.
    EXPECT_FALSE(VmCore::atomBuiltinKindIn(str("s"), ~0u));
    EXPECT_TRUE(atomIsBuiltinKind(objectClass->prototype()->toAtom(), BuiltinType::Object));
    EXPECT_FALSE(atomIsBuiltinKind(intAtom(1), BuiltinType::Number));
    EXPECT_EQ(VmCore::atomToXML(w->toAtom()), nullptr);
    EXPECT_EQ(VmCore::atomToXMLList(str("s")), nullptr);
    EXPECT_EQ(VmCore::atomToQName(w->toAtom()), nullptr);

    EXPECT_FALSE(VmCore::isAtomIndexedObject(w->toAtom()));
    // The widget was made before the flag is set, so the answer must come from its traits at the
    // time of the call.
    instance("Widget")->setFlag(Traits::kOutOfLineDynamicTable);
    EXPECT_TRUE(VmCore::isAtomIndexedObject(w->toAtom()));
    instance("Widget")->clearFlag(Traits::kOutOfLineDynamicTable);
    EXPECT_FALSE(VmCore::isAtomIndexedObject(intAtom(1)));
}

} // namespace
} // namespace razuvez
