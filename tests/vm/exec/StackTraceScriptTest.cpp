/*
 * Runs small script functions, some assembled as bytecode and some given as compiled code, and
 * checks the stack traces, debugger answers and telemetry that their errors produce. Each test
 * defines its functions, calls load() and only then looks them up and calls them on the global
 * object. Functions that raise are called inside catchIn(), which hands back the exception record.
 * The compiled handler gets its type and position through two globals, which its test sets before
 * calling it.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "ScriptBlockFixture.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/ExceptionTestSupport.h"
#include "vm/core/StackTrace.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/CompiledTry.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {
namespace {

// return made() where made is interpreted
Atom compiledCallsMade(VmObject* global, MethodEnv* env)
{
    // The frame links this compiled function into the chain of running methods, so that it appears
    // in a trace taken inside made() even when no debugger is set.
    CompiledFrame frame(env);
    return frame.callProperty(frame.publicName("made"), global->toAtom());
}

// Names the file and line of its own frame, as the debugger's hooks do for
// code with debug data, then calls made().
Atom compiledAtALine(VmObject* global, MethodEnv* env)
{
    VmCore* core = env->core();
    // The top entry is this function's own until made() is entered. File and line have to be set
    // before that call, since the trace is taken while made() runs.
    CallStackEntry* own = core->callStackTop();
    own->setSourceFile(DebugSourceFile::create(core->gc(), core->newStringFromUtf8CString("C:\\src;game;Main.as")));
    own->setLine(12);
    CompiledFrame frame(env);
    return frame.callProperty(frame.publicName("made"), global->toAtom());
}

// The type the compiled handler below takes, and the position it raises at.
Traits* g_guardedType = nullptr;
// Set before each call. With the range below, 12 lies inside the try and 20 is the first position
// past it.
int32_t g_guardedPosition = 0;

// try { throw value } catch (e:<g_guardedType>) { return 1 }, the try
// covering positions 10 to 19; `left` raises after leaving it.
Atom compiledGuarded(VmObject*, Atom value, Atom left, MethodEnv* env)
{
    // The end of the range is exclusive: the record covers positions from 10 up to but not
    // including 20. The types are a local array because the guarded type is known only when the
    // test runs.
    static const AotHandlerRecord kHandlers[] = {{10, 20, 0, 0, 0}};
    Traits* const types[] = {g_guardedType};
    CompiledFrame frame(env);
    CompiledTry guard(frame, kHandlers, types);
    // The first return of _setjmp is 0 and runs the try body. A raise that this region takes jumps
    // back here with another value and so goes on to the handler search below.
    if (_setjmp(guard.jmpbuf()) == 0) {
        // The position decides which handlers apply, so it has to be stored before anything is
        // raised.
        guard.at(g_guardedPosition);
        if (left == trueAtom) {
            // Once the region is left it no longer counts, even though the position is still in
            // range, and the raise goes to the caller.
            guard.leave();
            aotThrow(frame.link(), value);
        }
        aotThrow(frame.link(), value);
    }
    // The result 1 is reached only when the handler takes the value; otherwise the raise goes on
    // to the caller and catchIn() returns its record.
    guard.matchHandler();
    guard.leave();
    return intAtom(1);
}

class StackTraceScriptTest : public ScriptBlockFixture {
protected:
    // function made() { return new Error() }
    void defineMade()
    {
        CodeBuilder code;
        code.op(OP_findpropstrict, {name("Error")}).op(OP_constructprop, {name("Error"), 0}).op(OP_returnvalue);
        function("made", {}, "", code);
    }

    // function <caller>() { return <callee>() }
    void defineCaller(std::string_view caller, std::string_view callee)
    {
        // Local 0 is the receiver, here the global object, so the callee is found as a property of
        // it. The 0 is the argument count.
        CodeBuilder code;
        code.op(OP_getlocal0).op(OP_callproperty, {name(callee), 0}).op(OP_returnvalue);
        function(caller, {}, "", code);
    }

    // Interpreted outer calls compiled middle, which calls interpreted made, so the trace has to
    // cross from one kind of frame to the other twice. Two tests share this, with and without a
    // debugger, and expect the same text.
    void expectTraceThroughACompiledFrame()
    {
        defineMade();
        compiledFunction("middle", {}, "", &compiledCallsMade);
        defineCaller("outer", "middle");
        load();
        EXPECT_EQ(traceOf(call("outer", {})), "Error\n\tat global/made()\n\tat global/middle()\n\tat global/outer()");
        EXPECT_EQ(core->callStackTop(), nullptr) << "every frame left the call stack";
    }

    std::string traceOf(Atom error)
    {
        // A value that is not an error gives null here. The check is an EXPECT with an early
        // return because gtest's ASSERT macros need a function returning void.
        ErrorObject* object = ErrorObject::fromAtom(error);
        EXPECT_NE(object, nullptr);
        if (!object)
            return "";
        String* trace = object->getStackTrace();
        return trace ? text(trace) : "(null)";
    }
};

TEST_F(StackTraceScriptTest, AnErrorCarriesTheInterpretedAndCompiledFramesWhereItWasMade)
{
    expectTraceThroughACompiledFrame();
}

// Tracing content without a debugger: the frame links give the methods.
TEST_F(StackTraceScriptTest, WithoutADebuggerTheFrameLinksGiveTheSameTrace)
{
    // Taken away before load(), so that no script code of this test runs with a debugger set.
    core->setDebugger(nullptr);
    expectTraceThroughACompiledFrame();
}

// A thrown error brings the trace from its construction, so made() is listed although it had
// returned before the throw. The number has no trace of its own, and the record gets one that
// starts at the throwing function.
TEST_F(StackTraceScriptTest, AThrownErrorKeepsTheTraceOfWhereItWasMadeAndOtherValuesTakeTheThrows)
{
    defineMade();
    // function thrower() { throw made() }
    CodeBuilder throwsMade;
    throwsMade.op(OP_getlocal0).op(OP_callproperty, {name("made"), 0}).op(OP_throw);
    function("thrower", {}, "", throwsMade);
    // function throwsNumber() { throw 1 }
    CodeBuilder throwsNumber;
    throwsNumber.pushbyte(1).op(OP_throw);
    function("throwsNumber", {}, "", throwsNumber);
    load();

    struct Case {
        const char* function;
        const char* trace;
    };
    const Case cases[] = {
        {"thrower", "\tat global/made()\n\tat global/thrower()"},
        {"throwsNumber", "\tat global/throwsNumber()"},
    };
    for (const Case& c : cases) {
        const Atom f = functionValue(c.function);
        // Element 0 is the receiver and is not counted, hence the argument count of 0 in the call.
        Atom argv[] = {blockGlobal()->toAtom()};
        ExceptionRecord* record =
            catchIn(core, TryFrame::kCatchesAll, [&] { atomObject(f)->call(0, argv); });
        ASSERT_NE(record, nullptr) << c.function;
        ASSERT_NE(record->stackTrace(), nullptr) << c.function;
        // The formatted trace has only the frame lines; the leading "Error" line in the other
        // tests comes from getStackTrace().
        EXPECT_EQ(text(record->stackTrace()->format(core)), c.trace) << c.function;
        EXPECT_EQ(core->callStackTop(), nullptr) << "the catch cut the call stack back";
    }
}

TEST_F(StackTraceScriptTest, TheTextShowsTheFirst64FramesOfADeeperStack)
{
    defineMade();
    // function deep(n) { return n == 0 ? made() : deep(n - 1) }
    CodeBuilder code;
    // A nonzero n branches to the recursive call; at zero the code falls through and returns
    // made().
    Label recurse = code.newLabel();
    code.op(OP_getlocal1).pushbyte(0).branch(OP_ifne, recurse);
    code.op(OP_getlocal0).op(OP_callproperty, {name("made"), 0}).op(OP_returnvalue);
    code.bind(recurse).op(OP_getlocal0).op(OP_getlocal1).op(OP_decrement);
    code.op(OP_callproperty, {name("deep"), 1}).op(OP_returnvalue);
    function("deep", {""}, "", code);
    load();

    const Atom error = call("deep", {intAtom(69)});
    // deep runs for n from 69 down to 0, which is 70 frames, and made() is the 71st. The trace
    // object keeps them all; only its text is cut.
    EXPECT_EQ(ErrorObject::fromAtom(error)->stackTrace()->depth(), 71);
    const std::string trace = traceOf(error);
    size_t frames = 0;
    for (size_t at = trace.find("\tat "); at != std::string::npos; at = trace.find("\tat ", at + 1))
        ++frames;
    // Innermost frames come first, so the 64 shown are made() and 63 frames of deep.
    EXPECT_EQ(frames, 64u);
    // The last 17 characters are a tab, "at " and the 13 characters of "global/deep()". A trailing
    // line feed would shift them and fail the comparison.
    EXPECT_EQ(trace.substr(trace.size() - 17), "\tat global/deep()") << "no line feed after the last frame";
}

TEST_F(StackTraceScriptTest, AFrameWithASourceFileShowsItsFileAndLine)
{
    defineMade();
    compiledFunction("located", {}, "", &compiledAtALine);
    load();
    EXPECT_EQ(traceOf(call("located", {})), "Error\n\tat global/made()\n\tat global/located()[C:\\src\\game\\Main.as:12]");
}

// Notes what the debugger was told of each raise; keeping the record seen
// spares it the rethrow of an unmatched handler search.
class CaughtRecordingDebugger : public VmDebugger {
public:
    using VmDebugger::VmDebugger;

    bool filterException(ExceptionRecord*, bool willBeCaught) override
    {
        answers.push_back(willBeCaught);
        return true;
    }
    // One answer for each raise reported, in order.
    std::vector<bool> answers;
};

// try { throw x } catch (e:TypeError) { return 1 } inside a frame that
// catches nothing: only the interpreted method's handler can catch.
TEST_F(StackTraceScriptTest, AHandlerOfAnInterpretedMethodOnTheCallStackDecidesWhetherARaiseWillBeCaught)
{
    CodeBuilder code;
    Label from = code.newLabel();
    Label to = code.newLabel();
    Label handler = code.newLabel();
    // The throw lies between from and to, so the handler covers it. The handler drops the caught
    // value and returns 1.
    code.bind(from).op(OP_getlocal1).op(OP_throw).bind(to);
    code.bind(handler).op(OP_pop).pushbyte(1).op(OP_returnvalue);
    code.handler(from, to, handler, name("TypeError"));
    function("guarded", {""}, "", code);
    CaughtRecordingDebugger recording(core);
    core->setDebugger(&recording);
    core->setDebuggerHearsEveryException(true);
    load();

    // The receiver for the construct call below, which passes no arguments.
    Atom argv[1] = {nullObjectAtom};
    const Atom typeError = builtinClass(builtin::classes::TypeError)->construct(0, argv);
    const Atom f = functionValue("guarded");
    for (Atom value : {typeError, str("other")}) {
        Atom args[] = {blockGlobal()->toAtom(), value};
        // The outer frame declares that it does not catch, so a true answer can come only from the
        // method's own handler. It still stops the string's raise, which lets the loop finish.
        catchIn(core, TryFrame::kNotCaught, [&] { atomObject(f)->call(1, args); });
    }
    core->setDebuggerHearsEveryException(false);
    // The recording debugger is a local of this test, so the fixture's debugger goes back in
    // before it is destroyed.
    core->setDebugger(&*debugger);
    EXPECT_EQ(recording.answers, (std::vector<bool>{true, false}));
}

// A compiled frame answers by its open try region: a handler whose range
// holds the current position and whose type takes the value.
TEST_F(StackTraceScriptTest, ACompiledFramesTryRegionDecidesWhetherARaiseWillBeCaught)
{
    compiledFunction("guarded", {"", ""}, "", &compiledGuarded);
    CaughtRecordingDebugger recording(core);
    core->setDebugger(&recording);
    core->setDebuggerHearsEveryException(true);
    load();
    Atom argv[1] = {nullObjectAtom};
    const Atom typeError = builtinClass(builtin::classes::TypeError)->construct(0, argv);
    // Taking the traits from the error itself makes the handler match it exactly, while the string
    // "other" has a different type.
    g_guardedType = atomObject(typeError)->traits();
    struct Case {
        const char* what;
        int32_t position;
        Atom value;
        bool leftFirst;
        bool caught;
    };
    const Case cases[] = {
        {"in range, of the type", 12, typeError, false, true},
        {"in range, another type", 12, str("other"), false, false},
        {"past the range", 20, typeError, false, false},
        {"after leaving the region", 12, typeError, true, false},
    };
    const Atom f = functionValue("guarded");
    for (const Case& c : cases) {
        g_guardedPosition = c.position;
        Atom args[] = {blockGlobal()->toAtom(), c.value, c.leftFirst ? trueAtom : falseAtom};
        // Emptied for each case, so the comparison below also proves that one raise is reported
        // exactly once.
        recording.answers.clear();
        ExceptionRecord* escaped =
            catchIn(core, TryFrame::kNotCaught, [&] { atomObject(f)->call(2, args); });
        EXPECT_EQ(recording.answers, std::vector<bool>{c.caught}) << c.what;
        // A caught value makes the call return normally and leaves no record; one that is not
        // caught must arrive here.
        EXPECT_EQ(escaped == nullptr, c.caught) << c.what;
    }
    core->setDebuggerHearsEveryException(false);
    core->setDebugger(&*debugger);
}

TEST_F(StackTraceScriptTest, TelemetryOfARaiseListsTheMethodsOfTheRunningFrames)
{
    // function thrower() { throw "boom" }
    CodeBuilder code;
    code.op(OP_pushstring, {abc.string("boom")}).op(OP_throw);
    function("thrower", {}, "", code);
    defineCaller("outer", "thrower");
    load();
    RecordingTelemetry telemetry;
    core->setTelemetry(&telemetry);
    const Atom f = functionValue("outer");
    Atom args[] = {blockGlobal()->toAtom()};
    catchIn(core, TryFrame::kCatchesAll, [&] { atomObject(f)->call(0, args); });
    // Detached before the local telemetry object goes out of scope.
    core->setTelemetry(nullptr);
    ASSERT_EQ(telemetry.records.size(), 1u);
    EXPECT_EQ(telemetry.records[0].name, ".as.exception");
    // The thrown value comes first, then the methods from the innermost outwards, each ended by a
    // line feed and without the "at" and parentheses of a trace.
    EXPECT_EQ(telemetry.records[0].text, "boom\nglobal/thrower\nglobal/outer\n");
}

TEST_F(StackTraceScriptTest, SemicolonsInAFilesPathBecomeItsSeparator)
{
    struct Case {
        const char* path;
        const char* shown;
    };
    // Paths with a backslash get backslashes, the others slashes, even where no separator was
    // there to copy, as in "src;Main.as". A semicolon right after a separator adds no second one:
    // "src/;game" becomes "src/game".
    const Case cases[] = {
        {"C:\\src;com\\game;Main.as", "C:\\src\\com\\game\\Main.as"},
        {"/home/dev/src;com/game;Main.as", "/home/dev/src/com/game/Main.as"},
        {"src;Main.as", "src/Main.as"},
        {"C:\\src\\;Main.as", "C:\\src\\Main.as"},
        {"src/;game;Main.as", "src/game/Main.as"},
        {"Main.as", "Main.as"},
    };
    for (const Case& c : cases) {
        // A new buffer for each case, so the text compared holds only that path.
        StringOutputBuffer buffer(gc);
        TextWriter writer(&buffer);
        StackTrace::writeFileName(writer, c.path);
        EXPECT_STREQ(buffer.text(), c.shown) << c.path;
    }
}

} // namespace
} // namespace razuvez
