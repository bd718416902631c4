/*
 * Runs the interpreter's operators over tables of operands and compares each answer with the
 * expected one. The case types are declared before InterpreterOperatorData.h is included because
 * the tables are built from them. Each test first defines one method for each operator it needs,
 * then loads the block, then invokes the methods through the cached environments and judges the
 * results. A last test looks at whether a result is an integer atom, which the table comparison
 * ignores.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "InterpreterFixture.h"

namespace razuvez {
namespace interpreter_operator_data {

enum OperandKind { kInt, kDouble };
enum BoolTag { kFalse, kTrue };
constexpr double kNaN = __builtin_nan("");
constexpr double kInf = __builtin_inf();

struct Operand {
    // Decides the atom the operand becomes; the value is held as a double for both kinds.
    OperandKind kind;
    double value;
};

struct Expected {
    // Both constructors are implicit, so a table row can hold a plain number or kTrue. The
    // separate BoolTag type keeps them apart: an integer literal converts to double but not to an
    // enumeration, while with a bool overload it would be ambiguous.
    constexpr Expected(double v) : isBoolean(false), truth(false), value(v) {}
    constexpr Expected(BoolTag tag) : isBoolean(true), truth(tag == kTrue), value(0) {}
    bool isBoolean;
    bool truth;
    double value;
};

struct BinaryCase {
    const char* op;
    Operand a;
    Operand b;
    Expected expected;
};

struct UnaryCase {
    const char* op;
    Operand a;
    Expected expected;
};

} // namespace interpreter_operator_data
} // namespace razuvez

#include "InterpreterOperatorData.h"

namespace razuvez {
namespace {

using namespace interpreter_operator_data;

Opcode opcodeNamed(const std::string& name)
{
    for (int i = 0; i < 256; ++i)
        if (kOpcodeTable[i].isLegal() && name == kOpcodeTable[i].name)
            return Opcode(i);
    // An unknown name fails the test without stopping it; the nop merely gives the caller an
    // opcode to go on with.
    ADD_FAILURE() << name;
    return OP_nop;
}

// Each operator runs in a method of its own over its arguments; a branch
// answers whether it was taken.
class InterpreterOperatorTest : public InterpreterFixture {
protected:
    void defineBinary(const std::string& name)
    {
        const Opcode opcode = opcodeNamed(name);
        CodeBuilder code;
        code.op(OP_getlocal1).op(OP_getlocal2);
        if (isBranchOpcode(opcode)) {
            Label taken = code.newLabel();
            // The branch not taken answers false and returns at once; the taken one lands on
            // pushtrue and shares the returnvalue below. OP_ifle with 1 and 2 thus answers true.
            code.branch(opcode, taken).op(OP_pushfalse).op(OP_returnvalue).bind(taken).op(OP_pushtrue);
        } else {
            code.op(opcode);
        }
        code.op(OP_returnvalue);
        interpretedMethod(name, {"", ""}, "", code);
    }

    void defineUnary(const std::string& name)
    {
        CodeBuilder code;
        code.op(OP_getlocal1).op(opcodeNamed(name)).op(OP_returnvalue);
        interpretedMethod(name, {""}, "", code);
    }

    Atom atomOf(const Operand& operand)
    {
        // The cast needs a whole number and would lose the sign of minus zero, so such an operand
        // has to be kDouble.
        return operand.kind == kInt ? intAtom(int64_t(operand.value)) : number(operand.value);
    }

    MethodEnv* envNamed(const std::string& name)
    {
        // The insertion tells whether the name is new, so envFor runs once for each operator
        // however many rows use it.
        auto [it, added] = envs.try_emplace(name, nullptr);
        if (added)
            it->second = envFor(name);
        return it->second;
    }

    ::testing::AssertionResult matches(Atom result, const Expected& expected)
    {
        // Booleans must match as atoms, so the number 1 does not pass for true.
        if (expected.isBoolean) {
            if (result == booleanAtom(expected.truth))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "expected " << expected.truth;
        }
        if (!isNumberAtom(result))
            return ::testing::AssertionFailure() << "not a number";
        // An integer atom and a double of the same value count as equal here.
        const double value = isIntAtom(result) ? double(atomInt(result)) : atomDouble(result);
        // Comparing the bytes tells -0 from 0, which == would not. NaN is tested apart because it
        // has many bit patterns.
        if (std::isnan(expected.value) ? std::isnan(value)
                                       : std::memcmp(&value, &expected.value, sizeof value) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << value << ", expected " << expected.value;
    }

    std::map<std::string, MethodEnv*> envs;
};

TEST_F(InterpreterOperatorTest, BinaryOperatorsAndBranchesAgreeWithTheJudge)
{
    // An operator appears in many rows, so one already in methodIndex is skipped. The definitions
    // need a loop of their own because the load must follow the last of them.
    for (const BinaryCase& c : kBinaryCases)
        if (!methodIndex.count(c.op))
            defineBinary(c.op);
    loadCompiled();
    for (const BinaryCase& c : kBinaryCases)
        EXPECT_TRUE(matches(invoke(envNamed(c.op), {atomOf(c.a), atomOf(c.b)}), c.expected))
            << c.op << " " << c.a.value << " " << c.b.value;
}

TEST_F(InterpreterOperatorTest, UnaryOperatorsAgreeWithTheJudge)
{
    for (const UnaryCase& c : kUnaryCases)
        if (!methodIndex.count(c.op))
            defineUnary(c.op);
    loadCompiled();
    for (const UnaryCase& c : kUnaryCases)
        EXPECT_TRUE(matches(invoke(envNamed(c.op), {atomOf(c.a)}), c.expected)) << c.op << " " << c.a.value;
}

// The fast paths keep integer atoms where the value allows and leave them
// for the exact double where it does not.
TEST_F(InterpreterOperatorTest, IntegerResultsStayIntegerAtomsWithinTheirRange)
{
    defineBinary("add");
    defineBinary("subtract");
    defineBinary("modulo");
    defineUnary("negate");
    defineUnary("increment");
    loadCompiled();
    // The largest integer atom expected from these operators, 2^53 - 1 = 9007199254740991. The
    // range reaches one further below zero: -top - 1 stays an integer, -top - 2 does not.
    const int64_t top = (int64_t(1) << 53) - 1;
    const struct {
        const char* op;
        std::vector<Atom> args;
        bool integer;
    } cases[] = {
        {"add", {intAtom(top - 1), intAtom(1)}, true},
        {"add", {intAtom(top), intAtom(1)}, false},
        {"subtract", {intAtom(-top), intAtom(1)}, true},
        {"subtract", {intAtom(-top), intAtom(2)}, false},
        {"modulo", {intAtom(-7), intAtom(2)}, true},
        {"modulo", {intAtom(-4), intAtom(2)}, false},
        {"negate", {intAtom(0)}, false},
        {"negate", {intAtom(5)}, true},
        {"increment", {intAtom(top - 1)}, true},
        {"increment", {intAtom(top)}, false},
    };
    // Only the kind of atom is checked. -7 % 2 is -1 and stays an integer, but -4 % 2 and the
    // negation of 0 are minus zero, which an integer atom cannot express.
    for (const auto& c : cases)
        EXPECT_EQ(isIntAtom(invoke(envNamed(c.op), c.args)), c.integer) << c.op;
}

} // namespace
} // namespace razuvez
