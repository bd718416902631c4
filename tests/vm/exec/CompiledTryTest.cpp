/*
 * Drives CompiledTry through C++ functions shaped like compiled methods: each opens a
 * CompiledFrame, lays a guard over a handler table, marks its position and takes a non-zero return
 * of _setjmp as the arrival of a raised record. Their signatures are fixed by the calling
 * convention, so environments and tables go in, and counters, links and scopes come out, through
 * one static Program that the fixture resets before each test. Throws travel by jumps, not C++
 * exceptions, so the frames jumped over run no destructors. The tests therefore also check that
 * the core's chain of frame links is empty again afterwards.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <string>

#include "vm/abc/Traits.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/CompiledCodeFixture.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/CompiledTry.h"

namespace razuvez {
namespace {

// The environments and handler tables the compiled methods below use, as
// compiled code holds them in its static data.
struct Program {
    MethodEnv* thrower = nullptr;
    MethodEnv* middle = nullptr;
    MethodEnv* nestedFinally = nullptr;
    // Set only when throwFlags is non-zero, so that a test can compare the record that escapes
    // with the one raised, by address and not just by value.
    ExceptionRecord* raised = nullptr;
    // Read by catchAt alone. Entry i of types belongs to entry i of handlers, and a null type
    // takes any value.
    std::vector<AotHandlerRecord> handlers;
    std::vector<Traits*> types;
    AotFrameLink* outerLink = nullptr;
    AotFrameLink* headInHandler = nullptr;
    int finallyRuns = 0;
    int handlerRuns = 0;
    // Zero makes thrower use aotThrow; any other value makes it build a record and raise it with
    // these flags.
    uint32_t throwFlags = 0;
    int32_t variableName = 0;
    VmObject* catchScope = nullptr;

    static Program& the()
    {
        static Program p;
        return p;
    }
};

// The count passed to the invoker leaves out the receiver, which sits in argv[0]: one argument,
// two atoms. When the callee throws, control does not come back here.
Atom callWith(MethodEnv* callee, Atom value)
{
    Atom argv[2] = {nullObjectAtom, value};
    return callee->method()->invoker()(callee, 1, argv);
}

// throw value, raised with the program's record flags when it has any
Atom thrower(Atom, Atom value, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (const uint32_t flags = Program::the().throwFlags) {
        ExceptionRecord* record = ExceptionRecord::create(env->core(), value);
        record->setFlag(ExceptionRecord::Flags(flags));
        // Stored before the raise, because nothing after raiseException runs.
        Program::the().raised = record;
        env->core()->raiseException(record);
    }
    aotThrow(frame.link(), value);
}

// return thrower(value), without handlers
Atom middle(Atom, Atom value, MethodEnv* env)
{
    // A throw jumps past this frame without running its destructor, so its link stays on the chain
    // until the catching method cuts it off.
    CompiledFrame frame(env);
    return callWith(Program::the().thrower, value);
}

// try { return middle(value) } catch (e) { return e }
Atom catchAcrossFrames(Atom, Atom value, MethodEnv* env)
{
    // The first two numbers are the range of positions covered, the end excluded; the third is the
    // catch variable's name, as catchIntoVariable uses it.
    static const AotHandlerRecord kHandlers[] = {{0, 10, 0, 0, 0}};
    static Traits* const kTypes[] = {nullptr};
    CompiledFrame frame(env);
    Program::the().outerLink = frame.link();
    CompiledTry guard(frame, kHandlers, kTypes);
    // The call must stand in this function's own body: a jump back is valid only while the
    // function that called _setjmp is still active.
    if (_setjmp(guard.jmpbuf()) == 0) {
        // The position has to be set before the call that may throw, since matchHandler compares
        // it with the ranges; 4 lies in 0 to 10.
        guard.at(4);
        const Atom result = callWith(Program::the().middle, value);
        guard.leave();
        return result;
    }
    // Comes back only when a handler takes the record. Otherwise the record goes on outwards from
    // here, and the counter below stays as it was.
    guard.matchHandler();
    ++Program::the().handlerRuns;
    // Read after matchHandler, when the links of middle and thrower must be gone and this method's
    // own link must be the head again.
    Program::the().headInHandler = env->core()->frameLinkHead();
    guard.leave();
    return guard.caught();
}

// Throws the value at the position under the program's handlers; answers the
// index of the handler that caught it.
Atom catchAt(Atom, int32_t position, Atom value, MethodEnv* env)
{
    const Program& program = Program::the();
    CompiledFrame frame(env);
    // The vectors are handed over as bare pointers, so the count goes with them; the fixed arrays
    // of the other methods carry theirs in their type.
    CompiledTry guard(frame, program.handlers.data(), program.types.data(), int32_t(program.handlers.size()));
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(position);
        aotThrow(frame.link(), value);
    }
    const int32_t handler = guard.matchHandler();
    guard.leave();
    return intAtom(handler);
}

// try { thrower(value) } finally { ++finallyRuns }
Atom withFinally(Atom, Atom value, MethodEnv* env)
{
    static const AotHandlerRecord kHandlers[] = {{2, 8, 0, 0, 0}};
    static Traits* const kTypes[] = {nullptr};
    CompiledFrame frame(env);
    CompiledTry guard(frame, kHandlers, kTypes);
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(3);
        callWith(Program::the().thrower, value);
        guard.leave();
        // The finally body stands twice, here for normal completion and below for a throw. Only
        // the second copy counts a handler run, which tells the two paths apart.
        ++Program::the().finallyRuns;
        return undefinedAtom;
    }
    guard.matchHandler();
    ++Program::the().handlerRuns;
    ++Program::the().finallyRuns;
    // Does not return, so this path needs neither a leave nor a result.
    guard.rethrow();
}

// depth 0: thrower(value); else try { nestedFinally(depth - 1, value) }
// finally { ++finallyRuns }
Atom nestedFinally(Atom, int32_t depth, Atom value, MethodEnv* env)
{
    static const AotHandlerRecord kHandlers[] = {{0, 10, 0, 0, 0}};
    static Traits* const kTypes[] = {nullptr};
    CompiledFrame frame(env);
    // The innermost level throws before any guard is made. Called with depth 3, the levels 3, 2
    // and 1 each have a guard, so a catchable throw runs three finally blocks.
    if (depth == 0)
        return callWith(Program::the().thrower, value);
    CompiledTry guard(frame, kHandlers, kTypes);
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(1);
        Atom argv[3] = {nullObjectAtom, intAtom(depth - 1), value};
        MethodEnv* inner = Program::the().nestedFinally;
        inner->method()->invoker()(inner, 2, argv);
        guard.leave();
        return undefinedAtom;
    }
    guard.matchHandler();
    ++Program::the().finallyRuns;
    guard.rethrow();
}

// try { throw value } catch (e) { return e, read from the catch scope }
Atom catchIntoVariable(Atom, Atom value, MethodEnv* env)
{
    Program& program = Program::the();
    // Built on each call, unlike the static tables above, because the name's index is known only
    // once SetUp has made it.
    const AotHandlerRecord handlers[] = {{0, 10, program.variableName, 0, 0}};
    Traits* const types[] = {nullptr};
    CompiledFrame frame(env);
    CompiledTry guard(frame, handlers, types);
    if (_setjmp(guard.jmpbuf()) == 0) {
        guard.at(1);
        aotThrow(frame.link(), value);
    }
    // The index of the matching handler selects the record whose variable name the scope gets. The
    // scope is kept in the program so that the test can look at its traits after the method has
    // returned.
    program.catchScope = guard.catchScope(guard.matchHandler());
    guard.leave();
    return program.catchScope->readSlot(0);
}

class CompiledTryTest : public CompiledCodeFixture {
protected:
    void SetUp() override
    {
        CompiledCodeFixture::SetUp();
        // The program is static and outlives each test, so counters and pointers of the previous
        // one must be wiped here.
        Program::the() = Program{};
        addClass("A", "Object", {}, 0);
        // B derives from A while C stands apart, which gives the type tests a subclass match and a
        // mismatch.
        addClass("B", "A", {}, 0);
        addClass("C", "Object", {}, 0);
        compiledMethod("thrower", {""}, "", &thrower);
        compiledMethod("middle", {""}, "", &middle);
        compiledMethod("catchAcrossFrames", {""}, "", &catchAcrossFrames);
        compiledMethod("catchAt", {"int", ""}, "", &catchAt);
        compiledMethod("withFinally", {""}, "", &withFinally);
        compiledMethod("catchIntoVariable", {""}, "", &catchIntoVariable);
        compiledMethod("nestedFinally", {"int", ""}, "", &nestedFinally);
        // The name's index is taken while the block is still being put together; the environments
        // below can be looked up only after it is loaded.
        Program::the().variableName = int32_t(name("e"));
        loadCompiled();
        Program::the().thrower = envFor("thrower");
        Program::the().middle = envFor("middle");
        Program::the().nestedFinally = envFor("nestedFinally");
        catchAtEnv = envFor("catchAt");
    }

    // The handler that catches the value thrown at the position, or -1 when
    // it leaves the method.
    int32_t handlerFor(int32_t position, Atom value)
    {
        // Laid out before the call, whose error skips the destructors of its frames.
        Atom argv[3] = {nullObjectAtom, intAtom(position), value};
        MethodInvoker invoker = catchAtEnv->method()->invoker();
        Atom result = 0;
        // A non-zero answer means that the error left catchAt; result was then never assigned and
        // is not read.
        const int32_t escaped = verifyErrorOf([&] { result = invoker(catchAtEnv, 2, argv); });
        return escaped ? -1 : int32_t(atomInt(result));
    }

    void handlers(std::vector<AotHandlerRecord> records, std::vector<Traits*> types)
    {
        Program::the().handlers = std::move(records);
        Program::the().types = std::move(types);
    }

    MethodEnv* catchAtEnv = nullptr;
};

TEST_F(CompiledTryTest, ACatchTwoCompiledFramesOutCutsTheLinksBackToItsOwn)
{
    ASSERT_EQ(core->frameLinkHead(), nullptr);
    EXPECT_EQ(invoke(envFor("catchAcrossFrames"), {intAtom(42)}), intAtom(42));
    EXPECT_EQ(Program::the().headInHandler, Program::the().outerLink);
    EXPECT_EQ(core->frameLinkHead(), nullptr);
}

TEST_F(CompiledTryTest, HandlerRangesAreHalfOpen)
{
    // The ranges touch at 10, so position 9 belongs to the first handler and 10 to the second,
    // while 20 is already outside both. Position -1 lies before every range and finds no handler.
    handlers({{5, 10, 0, 0, 0}, {10, 20, 0, 0, 0}}, {nullptr, nullptr});
    const struct {
        int32_t position;
        int32_t handler;
    } cases[] = {{4, -1}, {5, 0}, {9, 0}, {10, 1}, {19, 1}, {20, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(handlerFor(c.position, intAtom(1)), c.handler) << c.position;
    EXPECT_EQ(core->frameLinkHead(), nullptr);
}

TEST_F(CompiledTryTest, TheFirstHandlerWhoseTypeTakesTheValueWins)
{
    Traits* a = resolved("A");
    Traits* b = resolved("B");
    Traits* c = resolved("C");
    const Atom instanceOfB = objectOf("B")->toAtom();
    // For an instance of B the handler for C refuses, the one for A accepts, and the answer is 1,
    // although the catch-all at 2 would take it too.
    handlers({{0, 10, 0, 0, 0}, {0, 10, 0, 0, 0}, {0, 10, 0, 0, 0}}, {c, a, nullptr});
    EXPECT_EQ(handlerFor(1, instanceOfB), 1);
    EXPECT_EQ(handlerFor(1, objectOf("C")->toAtom()), 0);
    // A handler of any type takes everything, undefined and null included.
    for (Atom value : {intAtom(3), undefinedAtom, nullObjectAtom})
        EXPECT_EQ(handlerFor(1, value), 2) << value;
    // With no catch-all in the table, the integer matches neither class and leaves the method,
    // hence -1.
    handlers({{0, 10, 0, 0, 0}, {0, 10, 0, 0, 0}}, {c, b});
    EXPECT_EQ(handlerFor(1, instanceOfB), 1);
    EXPECT_EQ(handlerFor(1, intAtom(3)), -1);
}

TEST_F(CompiledTryTest, TheCatchScopeHoldsTheCaughtValueInItsVariable)
{
    const Atom thrown = stringAtom("boom");
    EXPECT_EQ(invoke(envFor("catchIntoVariable"), {thrown}), thrown);
    Traits* scopeTraits = Program::the().catchScope->traits();
    EXPECT_EQ(scopeTraits->kind(), TraitsPosType::Catch);
    EXPECT_EQ(text(scopeTraits->name()), "e");
}

TEST_F(CompiledTryTest, AFinallyBlockRunsOnceAndRethrowsTheSameValue)
{
    MethodEnv* env = envFor("withFinally");
    Atom argv[2] = {nullObjectAtom, intAtom(77)};
    MethodInvoker invoker = env->method()->invoker();
    // Assigned only after the jump has landed, so it needs no volatile.
    Atom thrown = 0;
    TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        invoker(env, 1, argv);
        frame.leave();
    } else {
        // The value is read first, while the record is still the current exception; then come
        // resumeInCatch and leave. The normal path calls leave alone.
        thrown = core->currentException()->value();
        frame.resumeInCatch();
        frame.leave();
    }
    EXPECT_EQ(thrown, intAtom(77));
    EXPECT_EQ(Program::the().finallyRuns, 1);
    EXPECT_EQ(core->frameLinkHead(), nullptr);
}

// Script timeout and worker termination raise records that no script handler
// may take: a catch-all and a finally let them pass unchanged.
TEST_F(CompiledTryTest, ARecordMarkedNotCatchablePassesCatchAllAndFinallyHandlers)
{
    struct Case {
        const char* method;
        uint32_t flags;
        bool escapes;
        int handlerRuns;
    };
    // A caught value gives escapes false. For withFinally the throw escapes either way, so only
    // handlerRuns shows whether the finally block was entered.
    const Case cases[] = {
        {"catchAcrossFrames", 0, false, 1},
        {"catchAcrossFrames", ExceptionRecord::kNotCatchable, true, 0},
        {"withFinally", 0, true, 1},
        {"withFinally", ExceptionRecord::kNotCatchable, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.flags ? " not catchable" : " catchable"));
        Program::the().handlerRuns = 0;
        Program::the().throwFlags = c.flags;
        MethodEnv* env = envFor(c.method);
        Atom argv[2] = {nullObjectAtom, intAtom(13)};
        MethodInvoker invoker = env->method()->invoker();
        // The pointer itself is volatile, so its value can be relied on after setjmp has returned
        // a second time.
        ExceptionRecord* volatile escaped = nullptr;
        TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            invoker(env, 1, argv);
            frame.leave();
        } else {
            escaped = core->currentException();
            frame.resumeInCatch();
            frame.leave();
        }
        EXPECT_EQ(escaped != nullptr, c.escapes);
        if (escaped) {
            EXPECT_EQ(escaped->value(), intAtom(13));
            EXPECT_EQ(escaped->hasFlag(ExceptionRecord::kNotCatchable), c.flags != 0);
        }
        EXPECT_EQ(Program::the().handlerRuns, c.handlerRuns);
        EXPECT_EQ(core->frameLinkHead(), nullptr);
    }
}

// A finally block raises the record it caught again: through any number of
// them the record keeps its flags (a not-catchable one passes them all
// without running them; a catchable one runs each once).
TEST_F(CompiledTryTest, NestedFinallyBlocksPassOnTheRecordTheyCaughtWithItsFlags)
{
    // Every row has a non-zero flag, because zero would send thrower through aotThrow and leave
    // raised null.
    const struct Case {
        uint32_t flags;
        int finallyRuns;
    } cases[] = {
        {ExceptionRecord::kNotCatchable, 0},
        {ExceptionRecord::kNotCatchable | ExceptionRecord::kNotReportedToTelemetry, 0},
        {ExceptionRecord::kSeenByDebugger | ExceptionRecord::kNotReportedToTelemetry, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Program::the().finallyRuns = 0;
        Program::the().throwFlags = c.flags;
        Program::the().raised = nullptr;
        MethodEnv* env = envFor("nestedFinally");
        Atom argv[3] = {nullObjectAtom, intAtom(3), intAtom(13)};
        MethodInvoker invoker = env->method()->invoker();
        ExceptionRecord* volatile escaped = nullptr;
        TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            invoker(env, 2, argv);
            frame.leave();
        } else {
            escaped = core->currentException();
            frame.resumeInCatch();
            frame.leave();
        }
        ASSERT_NE(escaped, nullptr);
        // Comparing addresses shows that rethrow passes on the same record; a fresh one with an
        // equal value would fail here.
        EXPECT_EQ(escaped, Program::the().raised);
        EXPECT_EQ(escaped->flags(), c.flags);
        EXPECT_EQ(escaped->value(), intAtom(13));
        EXPECT_EQ(Program::the().finallyRuns, c.finallyRuns);
        EXPECT_EQ(core->frameLinkHead(), nullptr);
    }
}

} // namespace
} // namespace razuvez
