/*
 * Checks the two sources of register names: debug instructions in bytecode and the debug table of
 * a compiled-code record. The first test stops at a breakpoint and lets a debugger subclass read
 * the names through the live frame. The second runs no code and asks the debug information
 * directly. Both write "-" for a register without a name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptBlockFixture.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/exec/AbcDebugInfo.h"
#include "vm/exec/DebugFrame.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {
namespace {

// Notes the names of the innermost frame's first registers at each stop.
class RegisterNamingDebugger : public VmDebugger {
public:
    explicit RegisterNamingDebugger(VmCore* core) : VmDebugger(core), m_core(core) {}

    bool filterException(ExceptionRecord*, bool) override { return false; }
    void enterDebugger() override
    {
        DebugFrame frame;
        if (!frameAt(m_core, 0, frame))
            return;
        // Names are appended at every stop, so the comparison with exactly four entries also
        // proves that the breakpoint was hit once.
        for (int32_t reg = 0; reg < 4; ++reg) {
            String* name = frame.registerName(reg);
            names.push_back(name ? StringUtf8View(name).c_str() : "-");
        }
    }

    std::vector<std::string> names;

private:
    VmCore* m_core;
};

class DebugRegisterNamesTest : public ScriptBlockFixture {
protected:
    // Valid only after load(), which provides the script.
    PoolObject* pool() { return blockHeld.script->method()->pool(); }

    std::string registerName(uint32_t methodIndex, int32_t reg)
    {
        String* name = core->debugger()->debugInfoFor(pool())->registerName(pool()->methodAt(int32_t(methodIndex)), reg);
        return name ? StringUtf8View(name).c_str() : "-";
    }
};

// Debug instructions of kind 1 name registers; other kinds name nothing.
TEST_F(DebugRegisterNamesTest, DebugInstructionsNameTheRegistersAFrameShows)
{
    CodeBuilder code;
    code.op(OP_debugfile, {abc.string("r.as")});
    code.debug(1, abc.string("count"), 1, 0).debug(1, abc.string("total"), 2, 0);
    code.debug(2, abc.string("other"), 3, 0);
    // Gives register 3 a value, so that its missing name is due to the kind of the debug
    // instruction and not to an unused register.
    code.pushbyte(0).op(OP_setlocal, {3});
    code.op(OP_debugline, {5}).op(OP_returnvoid);
    function("named", {"int"}, "", code);
    load();
    RegisterNamingDebugger namer(core);
    core->setDebugger(&namer);
    // The block was loaded before this debugger was installed, so it has to process the pool
    // itself before a source can be looked up.
    namer.processAbc(pool());
    ASSERT_TRUE(namer.debugInfoFor(pool())->findSource(core->internCString("r.as"))->setBreakpoint(5));
    call("named", {intAtom(4)});
    // The fixture's debugger goes back in before namer, a local, is destroyed.
    core->setDebugger(&*debugger);
    const std::vector<std::string> expected = {"-", "count", "total", "-"};
    EXPECT_EQ(namer.names, expected);
}

Atom debugRegisterNamesCompiled(Atom, MethodEnv*) { return undefinedAtom; }

// A compiled-code record's debug table names registers by its local-name
// indices; 0 leaves a register unnamed, and a method without a file still
// gets its names.
TEST_F(DebugRegisterNamesTest, ACompiledRecordsLocalNamesNameItsRegisters)
{
    const uint32_t index = compiledFunction("compiled", {}, "", &debugRegisterNamesCompiled);
    const int32_t localNames[] = {0, int32_t(abc.string("first")), 0, int32_t(abc.string("third"))};
    // Indexed by method index, so 64 entries must be enough to include the compiled method's; the
    // others stay zeroed and name nothing.
    std::vector<CompiledDebugEntry> table(64, CompiledDebugEntry{});
    table[index].localCount = 4;
    table[index].localNames = localNames;
    // Has to be in place before load() so that the block is loaded with its debug table.
    record.debugTable = table.data();
    load();
    RegisterNamingDebugger namer(core);
    namer.processAbc(pool());
    // The record belongs to the fixture and outlives the local table, so the pointer is taken
    // back. The look-ups below must work without it.
    record.debugTable = nullptr;
    // Register 4 is one past the four local names and must answer as unnamed, without reading
    // beyond the array.
    const std::vector<std::string> names = {registerName(index, 0), registerName(index, 1), registerName(index, 2),
                                            registerName(index, 3), registerName(index, 4)};
    const std::vector<std::string> expected = {"-", "first", "-", "third", "-"};
    EXPECT_EQ(names, expected);
}

} // namespace
} // namespace razuvez
