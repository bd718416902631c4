/*
 * The tests give methods hand-made handler tables and ask the core which clause takes a raised
 * value at a given code offset. methodWith numbers the clauses through their targets, and
 * handlerFor runs one search on a fresh record and answers the clause index, or -1 for a miss. The
 * last test calls findExceptionHandlerOrRethrow inside catchIn instead, where a miss shows up as
 * the record landing in a native try frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ErrorObjectFixture.h"
#include "vm/core/ExceptionHandlerTable.h"
#include "vm/core/MethodInfo.h"

namespace razuvez {
namespace {

class ExceptionHandlerSearchTest : public ErrorObjectFixture {
protected:
    // A null type lets the clause take any value: {0, 30, nullptr} even takes undefined at 25.
    struct Clause {
        int32_t from;
        int32_t to;
        Traits* type;
    };

    MethodInfo* methodWith(std::initializer_list<Clause> clauses)
    {
        MethodInfo* method = MethodInfo::create(gc, 0, pool, nullptr, 0, nullptr, nullptr);
        ExceptionHandlerTable* table = ExceptionHandlerTable::create(gc, int32_t(clauses.size()));
        int32_t i = 0;
        for (const Clause& clause : clauses) {
            table->at(i).from = clause.from;
            table->at(i).to = clause.to;
            // The target encodes the clause index, so handlerFor can check that the handler it
            // gets is the one the search numbered.
            table->at(i).target = 1000 + i;
            table->setTypes(i, clause.type, nullptr);
            ++i;
        }
        method->setExceptionTable(table);
        return method;
    }

    int32_t handlerFor(MethodInfo* method, int32_t position, Atom value, uint32_t flags = 0)
    {
        ExceptionRecord* record = ExceptionRecord::create(core, value);
        if (flags)
            record->setFlag(ExceptionRecord::Flags(flags));
        // -2 is neither a clause index nor the -1 of a miss, so a search that leaves the number
        // unwritten cannot pass for either.
        int32_t number = -2;
        const ExceptionHandler* handler = core->findExceptionHandler(method, position, record, number);
        EXPECT_EQ(handler != nullptr, number >= 0);
        if (handler) {
            EXPECT_EQ(handler->target, 1000 + number);
        }
        return number;
    }

    Atom doubleAtom(double d) { return boxDouble(gc, d); }
};

TEST_F(ExceptionHandlerSearchTest, FirstClauseWhoseRangeAndTypeMatchWins)
{
    Traits* objectType = builtinTraits(BuiltinType::Object);
    MethodInfo* method = methodWith({
        {0, 10, typeErrorTable->traits()},
        {5, 20, errorTable->traits()},
        {0, 30, nullptr},
        {40, 50, builtinTraits(BuiltinType::Int)},
        {40, 50, builtinTraits(BuiltinType::Uint)},
        {40, 60, builtinTraits(BuiltinType::String)},
        {60, 70, objectType},
    });
    const Atom error = newError(errorTable)->toAtom();
    const Atom typeError = newError(typeErrorTable)->toAtom();
    struct Case {
        int32_t position;
        Atom value;
        int32_t handler;
    };
    // Where ranges overlap, table order decides. At 7 an Error passes over clause 0, which wants a
    // TypeError, and lands in 1. At 45 the numeric value counts and not its representation: -0.0
    // goes to int, 3000000000 is too large for int and goes to uint, while 1.5, NaN and 2^40 fit
    // neither. The Object clause at 65 takes strings and booleans but refuses null and undefined.
    const Case cases[] = {
        {3, typeError, 0},
        {3, error, 2},
        {7, error, 1},
        // Ranges end before their end offset.
        {10, typeError, 1},
        {20, typeError, 2},
        {30, typeError, -1},
        {-1, typeError, -1},
        {25, nullObjectAtom, 2},
        {25, undefinedAtom, 2},
        {45, core->atomFromInt32(-1), 3},
        {45, intAtom(int64_t(1) << 40), -1},
        {45, intAtom(3000000000), 4},
        {45, doubleAtom(3000000000.0), 4},
        {45, doubleAtom(-0.0), 3},
        {45, doubleAtom(1.5), -1},
        {45, doubleAtom(std::nan("")), -1},
        {45, stringAtom("x"), 5},
        {55, core->atomFromInt32(1), -1},
        {65, stringAtom("x"), 6},
        {65, trueAtom, 6},
        {65, newPlainObject()->toAtom(), 6},
        {65, nullObjectAtom, -1},
        {65, undefinedAtom, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handlerFor(method, c.position, c.value), c.handler) << c.position << " " << c.value;
        // The flag overrides the table: even a position and value that matched above must now
        // miss.
        EXPECT_EQ(handlerFor(method, c.position, c.value, ExceptionRecord::kNotCatchable), -1);
    }
}

TEST_F(ExceptionHandlerSearchTest, MethodsWithoutATableFindNoHandler)
{
    MethodInfo* bytecode = MethodInfo::create(gc, 0, pool, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(handlerFor(bytecode, 0, trueAtom), -1);
    MethodInfo* native = methodWith({{0, 10, nullptr}});
    // The clause covers offset 5 and takes any value, so the flag alone is what makes the search
    // miss.
    native->setFlags(MethodInfo::kNative);
    EXPECT_EQ(handlerFor(native, 5, trueAtom), -1);
}

TEST_F(ExceptionHandlerSearchTest, NoHandlerRaisesTheRecordToTheNextFrame)
{
    MethodInfo* method = methodWith({{0, 10, typeErrorTable->traits()}});
    const Atom error = newError(errorTable)->toAtom();
    ExceptionRecord* record = ExceptionRecord::create(core, error);
    const ExceptionHandler* found = nullptr;
    // The raise leaves the lambda before the assignment, so found keeps its null.
    ExceptionRecord* landed =
        catchIn(core, TryFrame::kCatchesAll, [&] { found = core->findExceptionHandlerOrRethrow(method, 3, record); });
    EXPECT_EQ(landed, record);
    EXPECT_EQ(found, nullptr);

    ExceptionRecord* caught = ExceptionRecord::create(core, newError(typeErrorTable)->toAtom());
    landed = catchIn(core, TryFrame::kCatchesAll,
                     [&] { found = core->findExceptionHandlerOrRethrow(method, 3, caught); });
    EXPECT_EQ(landed, nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->target, 1000);
}

} // namespace
} // namespace razuvez
