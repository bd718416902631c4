/*
 * Calls the runtime helpers directly and checks addition, coercion, construction through a
 * binding, calls of values that aren't functions, type application and domain memory. The larger
 * tests walk a table of cases, built inside the test because the atoms and traits come from the
 * fixture. Errors are compared as text made of class and id, where an empty text means that
 * nothing was raised. Argument arrays start with the receiver, or the generic class, which most
 * helpers leave out of the count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "vm/core/Namespace.h"
#include "vm/core/ToplevelFixture.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {
namespace {

class RuntimeHelpersTest : public ToplevelFixture {
protected:
    void addTestClasses() override
    {
        addClass("Date", "Object", {});
        addClass("VoidType", "Object", {});
    }

    void SetUp() override
    {
        // The base set-up goes first, because the lines below need its classes, tables and
        // collector.
        ToplevelFixture::SetUp();
        instance("Date")->setBuiltinType(BuiltinType::Date);
        instance("VoidType")->setBuiltinType(BuiltinType::Void);
        DispatchTable* dates = hold(DispatchTable::create(core, resolved("Date"), nullptr, toplevel));
        // Each object has a value and a text that differ, so a sum shows which one was used: five
        // + 1 is 6, but date + 1 is "D1".
        five = primitive(plainTable, intAtom(5), "five");
        date = primitive(dates, intAtom(0), "D");
    }

    Atom primitive(DispatchTable* table, Atom value, const char* text)
    {
        return hold(new (gc) Primitive(table, value, intern(text)))->toAtom();
    }

    Atom num(double value) { return core->atomFromDouble(value); }

    // The same value: equal words, or equal numbers of the same kind, or equal strings.
    void expectSameValue(Atom actual, Atom expected, const std::string& what)
    {
        // Kinds are compared first because strict equality also holds between an integer atom and
        // a double of equal value. A mismatch leaves this helper but not the caller's loop, so the
        // remaining cases still run.
        ASSERT_EQ(atomKind(actual), atomKind(expected)) << what;
        // NaN is not equal to itself, so it needs its own check.
        if (isDoubleAtom(expected) && std::isnan(atomDouble(expected)))
            EXPECT_TRUE(std::isnan(atomDouble(actual))) << what;
        else
            EXPECT_EQ(core->strictEquals(actual, expected), trueAtom) << what << ": " << describe(actual);
    }

    Atom five = 0;
    Atom date = 0;
};

TEST_F(RuntimeHelpersTest, AddTable)
{
    // 2^53 + 2^53 is 2^54, or 18014398509481984, well past the 32-bit range.
    const int64_t big = int64_t(1) << 53;
    struct Case {
        Atom left;
        Atom right;
        Atom sum;
    };
    // The side an object stands on matters. With a string on the left, five gives its text,
    // "sfive"; on the left itself it gives its value first, "5s". The date gives its text on both
    // sides. Null counts as 0 beside null but as "null" beside a string, and 0x7fffffff + 1 must
    // become 2147483648 instead of wrapping.
    const Case cases[] = {
        {intAtom(1), intAtom(2), intAtom(3)},
        {intAtom(0x7fffffff), intAtom(1), num(2147483648.0)},
        {intAtom(big), intAtom(big), num(18014398509481984.0)},
        {num(1.5), num(1.5), intAtom(3)},
        {num(0.25), intAtom(1), num(1.25)},
        {str("a"), str("b"), str("ab")},
        {str("a"), intAtom(1), str("a1")},
        {intAtom(1), str("a"), str("1a")},
        {nullObjectAtom, nullObjectAtom, intAtom(0)},
        {nullObjectAtom, str("a"), str("nulla")},
        {str("a"), nullObjectAtom, str("anull")},
        {str("a"), undefinedAtom, str("aundefined")},
        {undefinedAtom, intAtom(1), core->nanAtom()},
        {trueAtom, intAtom(1), intAtom(2)},
        {five, intAtom(1), intAtom(6)},
        {str("s"), five, str("sfive")},
        {five, str("s"), str("5s")},
        {date, intAtom(1), str("D1")},
        {intAtom(1), date, str("1D")},
    };
    for (const Case& c : cases)
        expectSameValue(addAtoms(core, c.left, c.right), c.sum, describe(c.left) + " + " + describe(c.right));
}

TEST_F(RuntimeHelpersTest, CoerceToTypeTable)
{
    VmObject* w = newWidget();
    Traits* widget = instance("Widget");
    Traits* voidType = instance("VoidType");
    struct Case {
        Atom value;
        Traits* type;
        Atom result;
    };
    // Undefined survives under the void type, becomes the null string atom for String and the null
    // object atom for Widget and Object. As a uint, -1 is 2^32 - 1 = 4294967295, still an integer
    // atom. A null type stands for "*" and returns the value as it is.
    const Case cases[] = {
        {undefinedAtom, voidType, undefinedAtom},
        {undefinedAtom, widget, nullObjectAtom},
        {undefinedAtom, instance("String"), nullStringAtom},
        {undefinedAtom, instance("Object"), nullObjectAtom},
        {nullObjectAtom, widget, nullObjectAtom},
        {num(3.7), instance("int"), intAtom(3)},
        {intAtom(-1), instance("uint"), intAtom(4294967295)},
        {str("12"), instance("Number"), intAtom(12)},
        {str("x"), instance("Number"), core->nanAtom()},
        {nullObjectAtom, instance("Number"), intAtom(0)},
        {intAtom(1), instance("Boolean"), trueAtom},
        {intAtom(5), instance("String"), str("5")},
        {five, instance("Object"), five},
        {w->toAtom(), widget, w->toAtom()},
        {w->toAtom(), instance("Object"), w->toAtom()},
        {w->toAtom(), nullptr, w->toAtom()},
    };
    for (const Case& c : cases) {
        expectSameValue(coerceToType(toplevel, c.value, c.type), c.result,
                        describe(c.value) + " as " + (c.type ? text(c.type->name()) : "*"));
    }
}

TEST_F(RuntimeHelpersTest, CoercionOfAValueOfAnotherTypeRaises1034)
{
    VmObject* w = newWidget();
    const Atom ns = core->publicNamespace()->toAtom();
    EXPECT_EQ(raised([&] { coerceToType(toplevel, w->toAtom(), instance("Plain")); }), "TypeError 1034");
    EXPECT_EQ(raised([&] { coerceToType(toplevel, intAtom(5), instance("Widget")); }), "TypeError 1034");
    EXPECT_EQ(raised([&] { coerceToType(toplevel, intAtom(5), instance("VoidType")); }), "TypeError 1034");
    EXPECT_EQ(raised([&] { coerceToType(toplevel, str("s"), instance("Namespace")); }), "TypeError 1034");
    EXPECT_EQ(coerceToType(toplevel, ns, instance("Namespace")), ns);

    MethodEnv* env = widgetTable->methodEnv(0);
    // These share one check since none may raise; an error in one would skip the calls after it.
    EXPECT_EQ(raised([&] {
                  coerceAtom(env, nullObjectAtom, instance("Widget"));
                  coerceAtom(env, undefinedAtom, instance("Widget"));
                  coerceAtom(env, w->toAtom(), instance("Widget"));
                  coerceToNamespaceChecked(env, ns);
                  coerceToNamespaceChecked(env, nullNsAtom);
              }),
              "");
    // five wraps a number but is an object of another class, and coercion refuses it without
    // trying its value.
    EXPECT_EQ(raised([&] { coerceAtom(env, five, instance("Widget")); }), "TypeError 1034");
    EXPECT_EQ(raised([&] { coerceAtom(env, intAtom(1), instance("Widget")); }), "TypeError 1034");
    EXPECT_EQ(raised([&] { coerceToNamespaceChecked(env, str("u")); }), "TypeError 1034");
}

TEST_F(RuntimeHelpersTest, ConstructFollowsTheBindingKind)
{
    VmObject* w = newWidget();
    const Atom self = w->toAtom();
    Callable* maker = newCallable(intAtom(77));
    const uint32_t v = slotIndexOf(bindingOf("Widget", "v"));
    // Both answers come from a call, but the first can be constructed and the second is the
    // integer 3, so the same route ends once in success and once in 1007.
    Invocations::current().answers[widgetMethod("g")] = maker->toAtom();
    Invocations::current().answers[widgetMethod("gs")] = intAtom(3);

    struct Case {
        const char* member;
        Atom slotValue;
        const char* error;
    };
    const Case cases[] = {
        {"m", 0, "TypeError 1064"},
        {"s", 0, "ReferenceError 1077"},
        {"g", 0, ""},
        {"gs", 0, "TypeError 1007"},
        {"v", maker->toAtom(), ""},
        {"v", nullObjectAtom, "TypeError 1007"},
        {"v", intAtom(2), "TypeError 1007"},
    };
    for (const Case& c : cases) {
        // A slotValue of 0 marks a case that leaves the slot alone.
        if (c.slotValue)
            w->writeSlot(v, c.slotValue);
        const Multiname name = publicName(c.member);
        // The array is built anew for each case because the helper may replace the receiver in
        // argv[0].
        Atom argv[2] = {self, intAtom(1)};
        EXPECT_EQ(raised([&] { constructByBinding(toplevel, &name, 1, argv, widgetTable); }), c.error) << c.member;
    }
    // Two cases expect no error, and each constructs this object once. The count of 1 below leaves
    // out the receiver.
    EXPECT_EQ(maker->constructs, 2);
    EXPECT_EQ(maker->argumentCount, 1);
}

TEST_F(RuntimeHelpersTest, ConstructingASlotThatHoldsAClassMakesAnInstance)
{
    VmObject* w = newWidget();
    w->writeSlot(slotIndexOf(bindingOf("Widget", "v")), widgetClass->toAtom());
    const Multiname name = publicName("v");
    Atom argv[1] = {w->toAtom()};
    // The count is 0 although argv has one entry, since that entry is the receiver.
    const Atom made = constructByBinding(toplevel, &name, 0, argv, widgetTable);
    // The kind must hold before atomObject reads the atom, so a failure stops the test here.
    ASSERT_TRUE(isObjectAtom(made));
    EXPECT_EQ(atomObject(made)->traits(), instance("Widget"));
    EXPECT_NE(made, w->toAtom());
}

TEST_F(RuntimeHelpersTest, OlderContentConstructsOnlyClassesAndFunctionsFromSlots)
{
    // The content version makes the difference: a callable in this slot is constructed in
    // ConstructFollowsTheBindingKind, but is refused here with 1115.
    core->defaultContentVersion = 1;
    VmObject* w = newWidget();
    w->writeSlot(slotIndexOf(bindingOf("Widget", "v")), newCallable(intAtom(1))->toAtom());
    const Multiname name = publicName("v");
    Atom argv[1] = {w->toAtom()};
    EXPECT_EQ(raised([&] { constructByBinding(toplevel, &name, 0, argv, widgetTable); }), "TypeError 1115");
}

TEST_F(RuntimeHelpersTest, ConstructingAnUndeclaredNameOfAPrimitiveReadsItFromItsClassPrototype)
{
    Callable* maker = newCallable(intAtom(8));
    // The integer 4 has no such property of its own, so the lookup goes to the prototype of the
    // Number class.
    VmObject* prototype = builtin(Toplevel::kNumberClassId)->prototype();
    prototype->setByAtom(str("Maker"), maker->toAtom());
    const Multiname name = publicName("Maker");
    const Multiname absent = publicName("absent");
    Atom argv[1] = {intAtom(4)};
    DispatchTable* numbers = toplevel->toDispatchTable(intAtom(4));
    EXPECT_EQ(constructByBinding(toplevel, &name, 0, argv, numbers), intAtom(8));
    // The helper put the prototype, where it read the value, in place of the primitive receiver.
    // The next call therefore needs argv[0] set back to 4.
    EXPECT_EQ(argv[0], prototype->toAtom());
    argv[0] = intAtom(4);
    // A name missing from the prototype too gives nothing to construct, hence 1007.
    EXPECT_EQ(raised([&] { constructByBinding(toplevel, &absent, 0, argv, numbers); }), "TypeError 1007");
}

TEST_F(RuntimeHelpersTest, CallsOfValuesThatAreNotFunctions)
{
    Callable* function = newCallable(intAtom(3));
    Atom argv[2] = {undefinedAtom, intAtom(1)};
    EXPECT_EQ(callAtom(toplevel, function->toAtom(), 1, argv), intAtom(3));
    EXPECT_EQ(callFunctionObjectNoArgs(function), intAtom(3));
    // A call without arguments has no receiver to pass, so the function sees null. The count of 0
    // shows that this call replaced the 1 recorded by callAtom.
    EXPECT_EQ(function->receiver, nullObjectAtom);
    EXPECT_EQ(function->argumentCount, 0);
    EXPECT_EQ(raised([&] { callAtom(toplevel, str("f"), 1, argv); }), "TypeError 1006");
    EXPECT_EQ(raised([&] { applyTypeToAtom(toplevel, intAtom(1), 1, argv); }), "TypeError 1127");
    EXPECT_EQ(raised([&] { throwRangeInvalid(widgetTable->methodEnv(0)); }), "RangeError 1506");
}

// A generic class takes its type arguments after itself, as a call takes
// its arguments after the receiver; compiled code and the interpreter hand
// it both in one array.
class GenericClass final : public VmObject {
public:
    explicit GenericClass(DispatchTable* table) : VmObject(table, nullptr) {}
    Atom applyTypeArgs(int32_t argc, Atom* argv) override
    {
        // argc counts the type arguments alone, so argc + 1 atoms are copied to include the class
        // at argv[0].
        received.assign(argv, argv + argc + 1);
        return intAtom(7);
    }
    std::vector<Atom> received;
};

TEST_F(RuntimeHelpersTest, TypeApplicationPassesTheGenericClassInFront)
{
    auto* generic = hold(new (gc) GenericClass(plainTable));
    AotFrameLink link;
    // The link is built by hand, with the environment word as the one field the test fills in.
    link.envOrContext = AotFrameLink::envWord(widgetTable->methodEnv(0));
    Atom args[3] = {generic->toAtom(), intAtom(1), intAtom(2)};
    // Here the count of 3 includes the generic class, unlike the argc of applyTypeArgs, which
    // arrives as 2; the three atoms recorded below confirm it.
    EXPECT_EQ(aotApplyType(&link, 3, args), intAtom(7));
    EXPECT_EQ(generic->received, (std::vector<Atom>{generic->toAtom(), intAtom(1), intAtom(2)}));
}

TEST_F(RuntimeHelpersTest, DomainMemoryIsLittleEndian)
{
    uint8_t memory[8] = {};
    // The lowest byte goes first, so memory holds 44 33 22 11.
    domainMemoryStore32(memory, 0x11223344);
    EXPECT_EQ(memory[0], 0x44);
    EXPECT_EQ(memory[3], 0x11);
    // Bytes 1 and 2 are 33 22, read as 0x2233; the odd offset shows that the address need not be
    // aligned.
    EXPECT_EQ(domainMemoryLoad16(memory + 1), 0x2233u);
    EXPECT_EQ(domainMemoryLoad8(memory + 3), 0x11u);
    // The store keeps the low 16 bits, CDEF, and leaves bytes 2 and 3 alone, so the whole word
    // reads 0x1122CDEF.
    domainMemoryStore16(memory, 0xABCDEF);
    EXPECT_EQ(domainMemoryLoad32(memory), int32_t(0x1122CDEF));
    // 0x1FF is cut to FF, and byte 1 keeps its CD.
    domainMemoryStore8(memory, 0x1FF);
    EXPECT_EQ(memory[0], 0xFF);
    EXPECT_EQ(memory[1], 0xCD);
    domainMemoryStoreFloat(memory, 0.1);
    // The store narrows 0.1 to a float, so the load returns the float's value widened again, which
    // differs from the double 0.1.
    EXPECT_EQ(domainMemoryLoadFloat(memory), double(0.1f));
    // A double takes all eight bytes, the full size of the array.
    domainMemoryStoreDouble(memory, -2.5);
    EXPECT_EQ(domainMemoryLoadDouble(memory), -2.5);
}

} // namespace
} // namespace razuvez
