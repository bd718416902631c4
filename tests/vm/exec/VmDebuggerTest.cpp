#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptBlockFixture.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/VmCoreFixture.h"
#include "vm/core/StringUtf8View.h"
#include "vm/exec/AbcDebugInfo.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DebugFrame.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {
namespace {

// Records where execution stopped (depth of the innermost frame, line) and
// answers each stop with the next command of its script.
class StepRecordingDebugger : public VmDebugger {
public:
    explicit StepRecordingDebugger(VmCore* core) : VmDebugger(core), m_core(core) {}

    bool filterException(ExceptionRecord*, bool) override { return false; }
    void enterDebugger() override
    {
        const CallStackEntry* entry = m_core->callStackTop();
        stops.push_back({entry->depth(), entry->line()});
        DebugFrame frame;
        if (frameAt(m_core, 0, frame) && frame.hasValues() && frame.argumentCount() > 0)
            firstArguments.push_back(frame.argument(0));
        struct Counter : ScopeObjectVisitor {
            void visit(Atom) override { ++count; }
            int32_t count = 0;
        } counter;
        entry->visitScopeObjects(counter);
        scopeObjects.push_back(counter.count);
        if (!commands.empty()) {
            const auto command = commands.front();
            commands.erase(commands.begin());
            command(*this);
        }
    }

    struct Stop {
        int32_t depth;
        int32_t line;
        bool operator==(const Stop&) const = default;
    };
    std::vector<Stop> stops;
    std::vector<Atom> firstArguments;
    std::vector<int32_t> scopeObjects;
    std::vector<std::function<void(StepRecordingDebugger&)>> commands;

private:
    VmCore* m_core;
};

std::vector<std::string> debuggerTestTracedMethods;

// A trace callback that notes the method it is told of, then raises.
Atom debuggerTestThrowingCallback(Atom, Atom, Atom, Atom method, Atom, MethodEnv* env)
{
    debuggerTestTracedMethods.push_back(StringUtf8View(env->core()->convertToString(method)).c_str());
    CompiledFrame frame(env);
    frame.throwError(Toplevel::kTypeErrorClass, 1034);
}

class VmDebuggerTest : public ScriptBlockFixture {
protected:
    void TearDown() override
    {
        core->setDebugger(&*debugger);
        ScriptBlockFixture::TearDown();
    }

    // function inner(n) { file a.as; line 10; line 11 }
    // function outer() { file a.as; line 1; inner(7); line 2 }
    void defineOuterAndInner()
    {
        CodeBuilder inner;
        inner.op(OP_debugfile, {abc.string("a.as")}).op(OP_debugline, {10}).op(OP_getlocal0).op(OP_pushscope);
        inner.op(OP_debugline, {11}).op(OP_popscope).op(OP_returnvoid);
        function("inner", {"int"}, "", inner);
        CodeBuilder outer;
        outer.op(OP_debugfile, {abc.string("a.as")}).op(OP_debugline, {1});
        outer.op(OP_getlocal0).pushbyte(7).op(OP_callpropvoid, {name("inner"), 1});
        outer.op(OP_debugline, {2}).op(OP_returnvoid);
        function("outer", {}, "", outer);
    }

    DebugSourceFile* fileNamed(const char* fileName)
    {
        AbcDebugInfo* info = core->debugger()->debugInfoFor(blockHeld.script->method()->pool());
        return info ? info->findSource(core->internCString(fileName)) : nullptr;
    }
};

// The block's debug opcodes name its files and the lines that have code;
// only those take breakpoints.
TEST_F(VmDebuggerTest, BreakpointsTakeOnlyLinesWithCode)
{
    defineOuterAndInner();
    load();
    debugger->processAbc(blockHeld.script->method()->pool());
    DebugSourceFile* file = fileNamed("a.as");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->methodCount(), 2);
    const struct {
        int32_t line;
        bool taken;
    } cases[] = {{1, true}, {2, true}, {3, false}, {10, true}, {11, true}, {12, false}, {0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(file->setBreakpoint(c.line), c.taken) << c.line;
    file->clearBreakpoint(10);
    EXPECT_FALSE(file->hasBreakpoint(10));
}

Atom debuggerTestCompiledLined(Atom, MethodEnv*) { return undefinedAtom; }

// Compiled code names its file and lines in its record's debug table.
TEST_F(VmDebuggerTest, ACompiledRecordsDebugTableNamesFilesAndLines)
{
    const uint32_t index = compiledFunction("lined", {}, "", &debuggerTestCompiledLined);
    const int32_t lines[] = {20, 21};
    std::vector<CompiledDebugEntry> table(64, CompiledDebugEntry{});
    table[index].fileName = int32_t(abc.string("c.as"));
    table[index].lineCount = 2;
    table[index].lines = lines;
    record.debugTable = table.data();
    load();
    debugger->processAbc(blockHeld.script->method()->pool());
    DebugSourceFile* file = fileNamed("c.as");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->methodCount(), 1);
    EXPECT_EQ(file->methodAt(0), blockHeld.script->method()->pool()->methodAt(int32_t(index)));
    EXPECT_TRUE(file->setBreakpoint(21));
    EXPECT_FALSE(file->setBreakpoint(22));
    record.debugTable = nullptr;
}

// Stopped at a breakpoint in outer: step into stops at inner's first line,
// step over at its next, step out back in outer on the line it called from;
// with no command the run goes on to its end.
TEST_F(VmDebuggerTest, StepsIntoOverAndOutByDepth)
{
    defineOuterAndInner();
    load();
    StepRecordingDebugger stepper(core);
    core->setDebugger(&stepper);
    stepper.processAbc(blockHeld.script->method()->pool());
    ASSERT_TRUE(fileNamed("a.as")->setBreakpoint(1));
    stepper.commands = {[this](StepRecordingDebugger& d) { d.stepInto(core); },
                        [this](StepRecordingDebugger& d) { d.stepOver(core); },
                        [this](StepRecordingDebugger& d) { d.stepOut(core); }};
    call("outer", {});
    ASSERT_EQ(stepper.stops.size(), 4u);
    const int32_t outerDepth = stepper.stops[0].depth;
    const std::vector<StepRecordingDebugger::Stop> expected = {
        {outerDepth, 1}, {outerDepth + 1, 10}, {outerDepth + 1, 11}, {outerDepth, 1}};
    EXPECT_EQ(stepper.stops, expected);
    ASSERT_EQ(stepper.firstArguments.size(), 2u) << "inner's frames show their argument";
    EXPECT_EQ(stepper.firstArguments[0], intAtom(7));
    const std::vector<int32_t> scopeObjects = {0, 0, 1, 0};
    EXPECT_EQ(stepper.scopeObjects, scopeObjects) << "inner's pushed scope, seen on line 11";
}

TEST_F(VmDebuggerTest, StepOverPassesDeeperLines)
{
    defineOuterAndInner();
    load();
    StepRecordingDebugger stepper(core);
    core->setDebugger(&stepper);
    stepper.processAbc(blockHeld.script->method()->pool());
    ASSERT_TRUE(fileNamed("a.as")->setBreakpoint(1));
    stepper.commands = {[this](StepRecordingDebugger& d) { d.stepOver(core); }};
    call("outer", {});
    ASSERT_EQ(stepper.stops.size(), 2u);
    EXPECT_EQ(stepper.stops[1].line, 2) << "inner's lines lie deeper";
    EXPECT_EQ(stepper.stops[1].depth, stepper.stops[0].depth);
}

// Every entry the debugger hears is counted for its method in the block,
// interpreted callers and callees alike; without a debugger none is.
TEST_F(VmDebuggerTest, EntriesAreCountedPerMethodOnlyWhileADebuggerIsAttached)
{
    defineOuterAndInner();
    load();
    const MethodEnv* outer = atomObject(functionValue("outer"))->callEnvironment();
    const MethodEnv* inner = atomObject(functionValue("inner"))->callEnvironment();
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->invocationCount(), 0) << "never entered";
    for (int i = 0; i < 3; ++i)
        call("outer", {});
    EXPECT_EQ(outer->invocationCount(), 3);
    EXPECT_EQ(inner->invocationCount(), 3);
    core->setDebugger(nullptr);
    call("outer", {});
    EXPECT_EQ(outer->invocationCount(), 3);
    EXPECT_EQ(inner->invocationCount(), 3);
}

// Method and line traces on the console; levels 2 and 4 show the arguments.
TEST_F(VmDebuggerTest, TracesMethodsAndLines)
{
    defineOuterAndInner();
    load();
    debugger->setConsoleTraceLevel(4);
    CapturingSink::captured().clear();
    core->setConsoleStream(CapturingSink::create(gc));
    call("outer", {});
    debugger->setConsoleTraceLevel(0);
    const std::string& out = CapturingSink::captured();
    EXPECT_NE(out.find(" VERODA: MTHD global/outer ()\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" VERODA: MTHD global/inner (7)\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" VERODA: LINE    10\t\t a.as\n"), std::string::npos) << out;
    EXPECT_LT(out.find("LINE    1\t"), out.find("MTHD global/inner"));
}

// A frame's method whose code names its file shows it after the method.
TEST_F(VmDebuggerTest, AStackTraceNamesTheFileOfEachMethod)
{
    CodeBuilder made;
    made.op(OP_debugfile, {abc.string("src;Made.as")}).op(OP_debugline, {3});
    made.op(OP_findpropstrict, {name("Error")}).op(OP_constructprop, {name("Error"), 0}).op(OP_returnvalue);
    function("made", {}, "", made);
    load();
    debugger->processAbc(blockHeld.script->method()->pool());
    ErrorObject* error = ErrorObject::fromAtom(call("made", {}));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(text(error->getStackTrace()), "Error\n\tat global/made()[src/Made.as:3] <src;Made.as>");
}

// What the trace callback raises goes no further than the trace.
TEST_F(VmDebuggerTest, TheTraceCallbacksErrorsAreDropped)
{
    defineOuterAndInner();
    compiledFunction("traceCallback", {"", "", "", ""}, "", &debuggerTestThrowingCallback);
    load();
    debuggerTestTracedMethods.clear();
    debugger->setCallbackTraceLevel(1);
    debugger->setTraceCallback(core, functionValue("traceCallback"));
    const std::string raised = callError("outer", {});
    debugger->setTraceCallback(core, undefinedAtom);
    debugger->setCallbackTraceLevel(0);
    EXPECT_EQ(raised, "");
    const std::vector<std::string> expected = {"global/outer", "global/inner"};
    EXPECT_EQ(debuggerTestTracedMethods, expected);
}

// The debugger keeps one record per pool it has seen, which the agent reads
// by index; another debugger keeps records of its own.
TEST_F(VmDebuggerTest, DebugRecordsBelongToTheDebuggerOnePerPool)
{
    defineOuterAndInner();
    load();
    PoolObject* pool = blockHeld.script->method()->pool();
    AbcDebugInfo* info = debugger->debugInfoFor(pool);
    ASSERT_NE(info, nullptr) << "the load told the attached debugger";
    const int32_t count = debugger->debugRecordCount();
    EXPECT_EQ(debugger->processAbc(pool), info);
    EXPECT_EQ(debugger->debugRecordCount(), count);
    EXPECT_EQ(debugger->debugRecordAt(count - 1), info);
    EXPECT_NE(info->findSource(core->internCString("a.as")), nullptr);

    QuietDebugger other(core);
    EXPECT_EQ(other.debugRecordCount(), 0);
    EXPECT_EQ(other.debugInfoFor(pool), nullptr);
    AbcDebugInfo* own = other.processAbc(pool);
    EXPECT_NE(own, info);
    EXPECT_EQ(other.debugRecordCount(), 1);
    EXPECT_EQ(other.debugRecordAt(0), own);
    EXPECT_EQ(debugger->debugInfoFor(pool), info);
}

// The debugger counts the trace callback while it holds it and gives the
// count back when it goes.
TEST_F(VmDebuggerTest, TheTraceCallbacksCountIsGivenBackWithTheDebugger)
{
    compiledFunction("traceCallback", {"", "", "", ""}, "", &debuggerTestThrowingCallback);
    load();
    const Atom callback = functionValue("traceCallback");
    auto count = [&] { return atomObject(callback)->countWord() & TVgc::RCObject::kCountMask; };
    const uint32_t before = count();
    {
        QuietDebugger holder(core);
        holder.setTraceCallback(core, callback);
        EXPECT_EQ(count(), before + 1);
    }
    EXPECT_EQ(count(), before);
}

TEST_F(VmDebuggerTest, FramesAreCountedUpTo500)
{
    std::vector<std::unique_ptr<CallStackEntry>> entries;
    for (int i = 0; i < 510; ++i)
        entries.push_back(std::make_unique<CallStackEntry>(core, core->internCString("[frame]")));
    EXPECT_EQ(debugger->frameCount(core), VmDebugger::kMaxFrames);
    DebugFrame frame;
    EXPECT_TRUE(debugger->frameAt(core, 499, frame));
    EXPECT_FALSE(debugger->frameAt(core, 500, frame));
    EXPECT_FALSE(debugger->frameAt(core, -1, frame));
    while (!entries.empty())
        entries.pop_back();
}

} // namespace
} // namespace razuvez
