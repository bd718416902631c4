/*
 * Checks Number, int, uint, Boolean and Math as script code sees them, in a core whose builtin
 * scripts have run. Properties are looked up by name and the functions found there are called with
 * an explicit receiver, so a test passes through the script function, the thunk and the native in
 * one go. The outcome helper reduces a call to one string, either the result as text or the text
 * of the error raised, which lets successes and refusals stand in the same table. The remaining
 * tests read constants, compare function objects and ask about enumerability.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/MathClass.h"
#include "vm/builtins/ObjectClass.h"
#include "vm/core/MultinameHashtable.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

// The script halves of Number, int, uint, Boolean and Math in a started
// core: their constants, prototype functions and the natives behind them.
class NumberScriptTest : public DebuggedBuiltinCoreFixture {
protected:
    Atom prototypeOf(uint32_t classId) { return builtinClass(classId)->prototype()->toAtom(); }
    Atom classAtom(uint32_t classId) { return builtinClass(classId)->toAtom(); }
    Atom str(const char* s) { return core->internLatin1(s)->toAtom(); }
    Atom number(double d) { return core->atomFromDouble(d); }
    double numberProperty(uint32_t classId, const char* name)
    {
        return core->convertToNumber(property(classAtom(classId), name));
    }
    // A constant in the namespace the class declares it in.
    double ownConstant(uint32_t classId, const char* name)
    {
        // Looks the name up in the class's own bindings to learn its namespace, then reads the
        // property with that namespace and the class's dispatch table. This reaches constants that
        // a lookup by plain name is not used for here, such as DTOSTR_FIXED.
        ClassClosure* c = builtinClass(classId);
        String* key = core->internLatin1(name);
        Namespace* ns = nullptr;
        c->traits()->getBindings()->names().getName(key, ns);
        const Multiname multiname(ns, key);
        return core->convertToNumber(toplevel->readProperty(c->toAtom(), &multiname, c->dispatchTable()));
    }

    // The text of what holder[name].call(receiver, args...) answers, or of
    // what it raised.
    std::string outcome(Atom holder, const char* name, Atom receiver, const std::vector<Atom>& args = {})
    {
        const Atom function = property(holder, name);
        // A missing function is reported as text, so the failing row names it instead of the test
        // calling something that is not an object.
        if (!isObjectAtom(function))
            return std::string("no function ") + name;
        // The receiver goes in slot 0 and the arguments follow. The count passed to call is
        // args.size(), without the receiver.
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = 0;
        const std::string raised =
            raisedText([&] { result = atomObject(function)->call(int32_t(args.size()), argv.data()); });
        // The result is converted only if nothing was raised; otherwise it is still the initial 0.
        // For the receiver 255 and the argument 16 this gives "ff", for the argument 37 the text
        // of the RangeError.
        return raised.empty() ? text(core->convertToString(result)) : raised;
    }
};

TEST_F(NumberScriptTest, ClassInitialisersStoreTheConstants)
{
    // Compared by bits, where 1 is the smallest subnormal, so a value that had become zero on its
    // way through the script would be noticed.
    EXPECT_EQ(std::bit_cast<uint64_t>(numberProperty(classes::Number, "MIN_VALUE")), 1u);
    EXPECT_EQ(numberProperty(classes::Number, "MAX_VALUE"), 1.7976931348623157e+308);
    EXPECT_TRUE(std::isnan(numberProperty(classes::Number, "NaN")));
    EXPECT_EQ(numberProperty(classes::Number, "NEGATIVE_INFINITY"), -INFINITY);
    EXPECT_EQ(numberProperty(classes::Number, "PI"), 3.141592653589793);
    EXPECT_EQ(numberProperty(classes::int_, "MIN_VALUE"), -2147483648.0);
    EXPECT_EQ(numberProperty(classes::int_, "MAX_VALUE"), 2147483647.0);
    EXPECT_EQ(numberProperty(classes::uint, "MAX_VALUE"), 4294967295.0);
    for (uint32_t id : {classes::Number, classes::int_, classes::uint, classes::Boolean})
        EXPECT_EQ(numberProperty(id, "length"), 1) << id;
    // The three formatting modes, as the script class numbers them for itself. They and Math's
    // NegInfinity are read through the namespace of their declaration.
    EXPECT_EQ(ownConstant(classes::Number, "DTOSTR_FIXED"), 1);
    EXPECT_EQ(ownConstant(classes::Number, "DTOSTR_PRECISION"), 2);
    EXPECT_EQ(ownConstant(classes::Number, "DTOSTR_EXPONENTIAL"), 3);
    EXPECT_EQ(ownConstant(classes::Math, "NegInfinity"), -INFINITY);
}

TEST_F(NumberScriptTest, MathsConstantsLieWithinItsClassObject)
{
    struct Constant {
        const char* name;
        double value;
    };
    const Constant constants[] = {
        {"E", 2.718281828459045},       {"LN10", 2.302585092994046},   {"LN2", 0.6931471805599453},
        {"LOG10E", 0.4342944819032518}, {"LOG2E", 1.4426950408889634}, {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
    };
    ClassClosure* math = builtinClass(classes::Math);
    // The constants are stored in slots behind the C++ part of the object. The traits must
    // therefore ask for at least the MathClass object and its slot area, or storing a constant
    // would write outside the allocation.
    EXPECT_GE(math->traits()->totalSize(), sizeof(MathClass) + MathClass::kSlotAreaSize);
    for (const Constant& c : constants) {
        EXPECT_EQ(numberProperty(classes::Math, c.name), c.value) << c.name;
        // Number declares the same eight constants, and they must agree with Math's to the last
        // bit.
        EXPECT_EQ(numberProperty(classes::Number, c.name), c.value) << c.name;
    }
}

TEST_F(NumberScriptTest, PrototypeFunctionsAnswerAndRefuseByTheirRules)
{
    // This local hides the fixture's number() function, which is why the rows below write
    // this->number for a double.
    const Atom number = prototypeOf(classes::Number);
    const Atom boolean = prototypeOf(classes::Boolean);
    const auto incompatible = [](const char* function) {
        return std::string("TypeError: Error #1004: Method ") + function + " was invoked on an incompatible object.";
    };
    const Atom intPrototype = prototypeOf(classes::int_);
    const Atom uintPrototype = prototypeOf(classes::uint);
    struct Case {
        Atom holder;
        const char* name;
        Atom receiver;
        std::vector<Atom> args;
        std::string expected;
    };
    // A prototype used as the receiver counts as the zero value of its class, "0" or "false".
    // toString and valueOf refuse receivers of another type: the string '5' for Number, 1.5 for
    // int, -1 for uint, 1 for Boolean. toFixed is looser and converts its receiver, so '2.25' with
    // one decimal gives "2.3". For toPrecision an explicit undefined or null means no rounding at
    // all. The int 5 in radix 2 is 4 + 1, hence "101".
    const std::vector<Case> cases = {
        {number, "toString", number, {}, "0"},
        {number, "valueOf", number, {}, "0"},
        {number, "toString", intAtom(255), {intAtom(16)}, "ff"},
        {number, "toLocaleString", this->number(255.9), {intAtom(16)}, "ff"},
        {number, "toString", intAtom(10), {intAtom(37)},
         "RangeError: Error #1003: The radix argument must be between 2 and 36; got 37."},
        {number, "toString", str("5"), {}, incompatible("Number.prototype.toString")},
        {number, "valueOf", str("5"), {}, incompatible("Number.prototype.valueOf")},
        {number, "toFixed", this->number(1.5), {intAtom(1)}, "1.5"},
        {number, "toExponential", this->number(123.456), {intAtom(2)}, "1.23e+2"},
        {number, "toPrecision", this->number(1.5), {undefinedAtom}, "1.5"},
        {number, "toPrecision", this->number(1.5), {nullObjectAtom}, "1.5"},
        {number, "toFixed", str("2.25"), {intAtom(1)}, "2.3"},
        {boolean, "toString", boolean, {}, "false"},
        {boolean, "valueOf", boolean, {}, "false"},
        {boolean, "toString", trueAtom, {}, "true"},
        {boolean, "toString", intAtom(1), {}, incompatible("Boolean.prototype.toString")},
        {intPrototype, "toString", intPrototype, {}, "0"},
        {intPrototype, "toString", intAtom(5), {intAtom(2)}, "101"},
        {intPrototype, "valueOf", this->number(1.5), {}, incompatible("int.prototype.valueOf")},
        {uintPrototype, "toString", intAtom(-1), {}, incompatible("uint.prototype.toString")},
        {uintPrototype, "toFixed", intAtom(7), {intAtom(2)}, "7.00"},
    };
    for (const Case& c : cases) {
        // The receiver is added to the failure text because several rows share a function name.
        EXPECT_EQ(outcome(c.holder, c.name, c.receiver, c.args), c.expected)
            << c.name << " on " << text(core->convertToString(c.receiver));
    }
}

TEST_F(NumberScriptTest, PrecisionOutsideItsRangeIsARangeError)
{
    const Atom number = prototypeOf(classes::Number);
    const std::string message = "RangeError: Error #1002: Number.toPrecision has a range of 1 to 21. Number.toFixed "
                                "and Number.toExponential have a range of 0 to 20. Specified value is not within "
                                "expected range.";
    // Called with no argument at all, toPrecision fails its range check, although an undefined
    // passed explicitly is accepted above.
    EXPECT_EQ(outcome(number, "toPrecision", this->number(1.5)), message);
    // 21 is one past the limit for toFixed and toExponential, though toPrecision would still take
    // it.
    EXPECT_EQ(outcome(number, "toFixed", this->number(1.5), {intAtom(21)}), message);
    EXPECT_EQ(outcome(number, "toFixed", this->number(1.5), {intAtom(-1)}), message);
    EXPECT_EQ(outcome(number, "toExponential", this->number(1.5), {intAtom(21)}), message);
}

TEST_F(NumberScriptTest, PrototypeFunctionsAreNotEnumerable)
{
    ObjectClass* objectClass = static_cast<ObjectClass*>(builtinClass(classes::Object));
    struct Prototype {
        uint32_t classId;
        std::vector<const char*> names;
    };
    // Shared by the three numeric classes. Boolean has only toString and valueOf and gets its own
    // list.
    const std::vector<const char*> numeric = {"toString", "toLocaleString", "valueOf", "toExponential",
                                              "toPrecision", "toFixed"};
    const Prototype prototypes[] = {
        {classes::Number, numeric}, {classes::int_, numeric}, {classes::uint, numeric},
        {classes::Boolean, {"toString", "valueOf"}},
    };
    for (const Prototype& p : prototypes) {
        const Atom prototype = prototypeOf(p.classId);
        for (const char* name : p.names) {
            String* key = core->internLatin1(name);
            // Existence is checked first, since a name that is not there would not be enumerable
            // either and the next check would pass for the wrong reason.
            EXPECT_TRUE(atomObject(prototype)->hasByAtom(key->toAtom())) << p.classId << " " << name;
            EXPECT_FALSE(ObjectClass::_propertyIsEnumerable(objectClass, prototype, key, nullptr))
                << p.classId << " " << name;
        }
    }
    // toLocaleString is the very same function object as toString, which is why it takes a radix
    // too.
    for (uint32_t id : {classes::Number, classes::int_, classes::uint})
        EXPECT_EQ(property(prototypeOf(id), "toString"), property(prototypeOf(id), "toLocaleString")) << id;
}

TEST_F(NumberScriptTest, MathNativesRunThroughTheirThunks)
{
    const Atom math = classAtom(classes::Math);
    // Without arguments the declared defaults apply: max starts from -Infinity and min from
    // Infinity, so these are also the answers.
    EXPECT_EQ(outcome(math, "max", math), "-Infinity");
    EXPECT_EQ(outcome(math, "min", math), "Infinity");
    EXPECT_EQ(outcome(math, "max", math, {intAtom(1), intAtom(5), intAtom(3)}), "5");
    // The string is converted before it is compared, so '2' wins as the number 2.
    EXPECT_EQ(outcome(math, "min", math, {intAtom(4), str("2"), intAtom(3)}), "2");
    EXPECT_EQ(outcome(math, "round", math, {number(2.5)}), "3");
    EXPECT_EQ(outcome(math, "pow", math, {intAtom(2), intAtom(10)}), "1024");
    const Atom number = classAtom(classes::Number);
    // The same names work on Number, with Number itself as the receiver.
    EXPECT_EQ(outcome(number, "max", number, {intAtom(1), intAtom(2)}), "2");
    EXPECT_EQ(outcome(number, "abs", number, {intAtom(-3)}), "3");
    for (int i = 0; i < 100; ++i) {
        for (Atom holder : {math, number}) {
            // The value comes back as text and is parsed again. If the call raised an error,
            // std::stod would throw on its text, so that fails the test as well.
            const double r = std::stod(outcome(holder, "random", holder));
            EXPECT_GE(r, 0.0);
            EXPECT_LT(r, 1.0);
        }
    }
}

TEST_F(NumberScriptTest, MathIsNeitherCallableNorConstructible)
{
    ClassClosure* math = builtinClass(classes::Math);
    Atom argv[1] = {nullObjectAtom};
    // The text includes the error class, so these lines check that a TypeError is raised and not
    // only that its number is right.
    EXPECT_EQ(raisedText([&] { math->call(0, argv); }), "TypeError: Error #1075: Math is not a function.");
    EXPECT_EQ(raisedText([&] { math->construct(0, argv); }), "TypeError: Error #1076: Math is not a constructor.");
}

} // namespace
} // namespace razuvez
