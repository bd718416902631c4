/*
 * Checks the script debugger against small hand-assembled methods: the scan that learns which
 * lines a block's code names, the view of a stopped frame, and the console trace. Each test emits
 * bytecode, loads the block and has a debugger process the pool, and only then asks about lines or
 * calls the method. For the frame, a debugger subclass records what it sees while the script is
 * stopped, and the assertions read those records after the call has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ScriptBlockFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/Opcodes.h"
#include "vm/core/VmCoreFixture.h"
#include "vm/core/ScriptEnv.h"
#include "vm/exec/AbcDebugInfo.h"
#include "vm/exec/DebugFrame.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {
namespace {

// Stops where its watchpoint line is reached and looks at the frame there.
class FrameInspectingDebugger : public VmDebugger {
public:
    explicit FrameInspectingDebugger(VmCore* core) : VmDebugger(core), m_core(core) {}

    bool filterException(ExceptionRecord*, bool) override { return false; }
    bool watchpointHit() override { return m_core->callStackTop()->line() == watchedLine; }
    // The line is recorded before the frame is opened, so a stop is counted even when there is no
    // frame with values to read. The reads come before the writes: lastLocal must hold the
    // script's own 7, not the 41 that is stored over it afterwards.
    void enterDebugger() override
    {
        stoppedLines.push_back(m_core->callStackTop()->line());
        DebugFrame frame;
        if (!frameAt(m_core, 0, frame) || !frame.hasValues())
            return;
        thisIsObject = isObjectAtom(frame.thisValue());
        argumentCount = frame.argumentCount();
        firstArgument = frame.argument(0);
        localCount = frame.localCount();
        firstLocalIsObject = isObjectAtom(frame.local(0));
        lastLocal = frame.local(localCount - 1);
        firstLocalReplaced = frame.setLocal(0, intAtom(40));
        lastLocalReplaced = frame.setLocal(localCount - 1, intAtom(41));
        // The index localCount is one past the end: with two locals, 0 and 1 are valid and 2 must
        // be refused. The argument write below probes the same edge, index 1 of a single argument.
        beyondLocalsReplaced = frame.setLocal(localCount, intAtom(42));
        beyondArgumentsReplaced = frame.setArgument(argumentCount, intAtom(43));
    }

    int32_t watchedLine = -1;
    std::vector<int32_t> stoppedLines;
    bool thisIsObject = false;
    int32_t argumentCount = -1;
    Atom firstArgument = undefinedAtom;
    int32_t localCount = -1;
    bool firstLocalIsObject = false;
    Atom lastLocal = undefinedAtom;
    bool firstLocalReplaced = false;
    bool lastLocalReplaced = false;
    // Both results for indices past the end start as true, the opposite of what the test expects,
    // so a stop that never got as far as the writes cannot pass for a refusal.
    bool beyondLocalsReplaced = true;
    bool beyondArgumentsReplaced = true;

private:
    VmCore* m_core;
};

class DebuggerScanAndFrameTest : public ScriptBlockFixture {
protected:
    // Usable only after load(), because the pool is reached through the script that the fixture
    // then holds.
    PoolObject* pool() { return blockHeld.script->method()->pool(); }
    DebugSourceFile* fileNamed(const char* name)
    {
        return core->debugger()->debugInfoFor(pool())->findSource(core->internCString(name));
    }
};

// The scan keeps the lines before an instruction it cannot walk and stops
// there: the code is the verifier's to refuse when it runs.
TEST_F(DebuggerScanAndFrameTest, TheScanOfAMethodEndsAtAnInstructionItCannotWalk)
{
    // The first case relies on this byte being illegal; if it became a real opcode, the scan would
    // walk on and the case would test nothing.
    ASSERT_FALSE(opcodeInfo(0x00).isLegal());
    // The last case announces 5 cases, and a lookupswitch stores one offset more than that, 3
    // bytes each, so 18 bytes. Only 3 bytes of the method's code follow: the second line opcode
    // with its operand, and the return.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"an illegal opcode", {0x00}},
        {"a lookupswitch of 2^30 cases", {OP_lookupswitch, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x04}},
        {"a lookupswitch whose cases run past the code", {OP_lookupswitch, 0, 0, 0, 5}},
    };
    const char* files[] = {"w0.as", "w1.as", "w2.as"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        CodeBuilder code;
        code.op(OP_debugfile, {abc.string(files[i])}).op(OP_debugline, {3}).raw(cases[i].bytes);
        code.op(OP_debugline, {4}).op(OP_returnvoid);
        function(files[i], {}, "", code);
    }
    load();
    debugger->processAbc(pool());
    for (size_t i = 0; i < std::size(cases); ++i) {
        DebugSourceFile* file = fileNamed(files[i]);
        ASSERT_NE(file, nullptr) << cases[i].what;
        EXPECT_TRUE(file->setBreakpoint(3)) << cases[i].what;
        EXPECT_FALSE(file->setBreakpoint(4)) << cases[i].what;
    }
}

// A method's first and last line are the lowest and highest its code names,
// in whatever order; the lowest offset is that of its first line opcode.
TEST_F(DebuggerScanAndFrameTest, AMethodsLineRangeSpansTheLinesItsCodeNames)
{
    CodeBuilder code;
    // The order 12, 9, 15, 11 puts neither extreme at an end, so taking the first and last line
    // met would give 12 and 11 instead of 9 and 15.
    code.op(OP_debugfile, {abc.string("r.as")}).op(OP_debugline, {12}).op(OP_debugline, {9});
    code.op(OP_debugline, {15}).op(OP_debugline, {11}).op(OP_returnvoid);
    const uint32_t ranged = function("ranged", {}, "", code);
    CodeBuilder plain;
    plain.op(OP_returnvoid);
    const uint32_t lineless = function("lineless", {}, "", plain);
    load();
    debugger->processAbc(pool());
    const AbcDebugInfo* info = debugger->debugInfoFor(pool());
    MethodInfo* method = pool()->methodAt(int32_t(ranged));
    EXPECT_EQ(info->firstLine(method), 9);
    EXPECT_EQ(info->lastLine(method), 15);
    const uint8_t* body = static_cast<const uint8_t*>(method->abcBody());
    // The offset counts from the start of the whole block and not from the method's body, hence
    // the subtraction of abcStart().
    const int32_t firstLineOpcode = int32_t(std::find(body, pool()->abcEnd(), OP_debugline) - pool()->abcStart());
    EXPECT_EQ(info->lowestLineOffset(method), firstLineOpcode);
    MethodInfo* none = pool()->methodAt(int32_t(lineless));
    // A method without a line opcode answers 0 for both ends of its range.
    EXPECT_EQ(info->firstLine(none), 0);
    EXPECT_EQ(info->lastLine(none), 0);
}

// function f(n, ...) { line 1; var x = 7; line 2; line 3 }: the watchpoint
// stops on line 2 alone, where the frame shows its receiver, argument and
// locals, the arguments array first and never replaced.
TEST_F(DebuggerScanAndFrameTest, AWatchpointStopsWhereNoStepOrBreakpointDoesAndShowsTheFrame)
{
    CodeBuilder code;
    code.op(OP_debugfile, {abc.string("f.as")}).op(OP_debugline, {1});
    // Register 0 is the receiver, 1 is n and 2 the arguments array that NeedArguments asks for, so
    // x lives in register 3. The frame numbers its locals after the parameters: local 0 is
    // register 2 and local 1 is register 3.
    code.pushbyte(7).op(OP_setlocal, {3});
    code.op(OP_debugline, {2}).op(OP_debugline, {3}).op(OP_returnvoid);
    function("watched", {"int"}, "", code, abcasm::MethodFlag::NeedArguments);
    load();
    FrameInspectingDebugger inspector(core);
    inspector.watchedLine = 2;
    core->setDebugger(&inspector);
    inspector.processAbc(pool());
    call("watched", {intAtom(9)});
    // The inspector lives on this function's stack, so the core must get the fixture's debugger
    // back before the function ends. The recorded values stay readable until then.
    core->setDebugger(&*debugger);
    EXPECT_EQ(inspector.stoppedLines, std::vector<int32_t>{2});
    EXPECT_TRUE(inspector.thisIsObject);
    EXPECT_EQ(inspector.argumentCount, 1);
    EXPECT_EQ(inspector.firstArgument, intAtom(9));
    EXPECT_EQ(inspector.localCount, 2) << "the arguments array and x";
    EXPECT_TRUE(inspector.firstLocalIsObject);
    EXPECT_EQ(inspector.lastLocal, intAtom(7));
    EXPECT_FALSE(inspector.firstLocalReplaced);
    EXPECT_TRUE(inspector.lastLocalReplaced);
    EXPECT_FALSE(inspector.beyondLocalsReplaced);
    EXPECT_FALSE(inspector.beyondArgumentsReplaced);
}

// Levels above 0 trace methods, above 2 lines too; 2 and 4 show arguments.
TEST_F(DebuggerScanAndFrameTest, ConsoleTraceLevelsChooseLinesAndArguments)
{
    CodeBuilder code;
    code.op(OP_debugfile, {abc.string("t.as")}).op(OP_debugline, {6}).op(OP_returnvoid);
    function("traced", {"int"}, "", code);
    load();
    debugger->processAbc(pool());
    const struct {
        int32_t level;
        const char* method;
        bool lines;
    } cases[] = {
        {1, " VERODA: MTHD global/traced ()\n", false},
        {2, " VERODA: MTHD global/traced (5)\n", false},
        {3, " VERODA: MTHD global/traced ()\n", true},
        {4, " VERODA: MTHD global/traced (5)\n", true},
    };
    core->setConsoleStream(CapturingSink::create(gc));
    for (const auto& c : cases) {
        // The sink gathers its text in one shared buffer, so without this a line traced at one
        // level would still be found at the next.
        CapturingSink::captured().clear();
        debugger->setConsoleTraceLevel(c.level);
        call("traced", {intAtom(5)});
        debugger->setConsoleTraceLevel(0);
        const std::string out = CapturingSink::captured();
        EXPECT_NE(out.find(c.method), std::string::npos) << c.level << ": " << out;
        // Comparing the search result with c.lines checks both directions: the line must appear at
        // levels 3 and 4 and be absent at 1 and 2.
        EXPECT_EQ(out.find(" VERODA: LINE    6\t\t t.as\n") != std::string::npos, c.lines) << c.level << ": " << out;
    }
}

} // namespace
} // namespace razuvez
