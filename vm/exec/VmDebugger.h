#pragma once

// The VM half of the script debugger. The player's debugger agent derives
// from it and supplies the actions: stopping and talking to the remote
// debugger, deciding about exceptions, watchpoints. This half keeps each
// block's debug information, is told of every method entry and new source
// line, steps and stops at breakpoints, shows call-stack frames, and writes
// the " VERODA: MTHD " and " VERODA: LINE " traces.

#include <cstdint>
#include <optional>

#include "vm/core/Atom.h"
#include "vm/gc/GCList.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/PointerTable.h"

namespace razuvez {

class AbcDebugInfo;
class CallStackEntry;
struct CompiledAbcRecord;
class DebugFrame;
class ExceptionRecord;
class MethodEnv;
class MethodInfo;
class PoolObject;
class String;
class VmCore;

class VmDebugger {
public:
    // Frames beyond this many are not counted.
    static constexpr int32_t kMaxFrames = 500;

    // The debugger keeps collector memory of the core's: it goes before
    // the core does.
    explicit VmDebugger(VmCore* core);
    virtual ~VmDebugger();
    VmDebugger(const VmDebugger&) = delete;
    VmDebugger& operator=(const VmDebugger&) = delete;

    // Asked while an exception is raised, before the jump to its catch.
    // willBeCaught: the core's answer from the open try frames. True keeps
    // the record marked as seen, so a rethrow is not reported again.
    virtual bool filterException(ExceptionRecord* record, bool willBeCaught) = 0;
    // Execution stops here until the agent returns.
    virtual void enterDebugger() {}
    // Told of each entry into a method with code of its own.
    virtual void methodEntered(MethodEnv*) {}
    // Asked at a new line where no step or breakpoint stops.
    virtual bool watchpointHit() { return false; }
    // After each block is parsed; gathers its debug information.
    virtual void onPoolParsed(PoolObject* pool) { processAbc(pool); }

    VmCore* core() const { return m_core; }

    // ---- Hooks of the VM ------------------------------------------------------
    // argv: the receiver, then the arguments.
    void onMethodEntry(MethodEnv* env, int32_t argc, const Atom* argv);
    void onLine(VmCore* core, int32_t line);
    // Control came back into the innermost frame, which had a line.
    void onReturnInto(VmCore* core);
    void setCurrentFile(VmCore* core, String* name);
    // Gathers the block's source files and lines from its debug opcodes and
    // its compiled-code record's debug table, once per pool; answers the
    // pool's record.
    AbcDebugInfo* processAbc(PoolObject* pool);

    // ---- Debug records --------------------------------------------------------
    // One per pool seen, in the order they were made. They live as long as
    // the debugger, and each keeps its pool.
    int32_t debugRecordCount() const { return int32_t(m_records.length()); }
    AbcDebugInfo* debugRecordAt(int32_t index) const { return m_records.get(uint32_t(index)); }
    // Null until processAbc has seen the pool.
    AbcDebugInfo* debugInfoFor(const PoolObject* pool) const;

    // ---- The agent's commands -------------------------------------------------
    void stepInto(VmCore* core);
    void stepOver(VmCore* core);
    void stepOut(VmCore* core);
    void restoreStepState() { m_step = m_savedStep; }
    int32_t frameCount(VmCore* core) const;
    // False when n is negative or beyond the chain.
    bool frameAt(VmCore* core, int32_t n, DebugFrame& frame);

    // 0 off; above 0 methods; above 2 lines too; 2 and 4 with argument values.
    void setConsoleTraceLevel(int32_t level) { m_consoleTraceLevel = level; }
    void setCallbackTraceLevel(int32_t level) { m_callbackTraceLevel = level; }
    int32_t consoleTraceLevel() const { return m_consoleTraceLevel; }
    int32_t callbackTraceLevel() const { return m_callbackTraceLevel; }
    // A script function called with (file, line, method name, arguments);
    // what it raises is dropped.
    void setTraceCallback(VmCore* core, Atom function);
    // Null when none is set.
    VmObject* traceCallback() const { return m_callbackRoot ? atomObject(m_callback) : nullptr; }

private:
    static constexpr uint32_t kPoolIndexCapacity = 16;

    struct StepState {
        bool stepping = false;
        int32_t depth = -1;
        int32_t startDepth = -1;
    };

    void releaseTraceCallback();
    void traceMethod(MethodEnv* env, int32_t argc, const Atom* argv);
    void traceLine(VmCore* core, const CallStackEntry* entry, int32_t line);
    void callTraceCallback(VmCore* core, String* file, int32_t line, String* method, String* arguments);
    bool shouldStop(const CallStackEntry* entry, int32_t line, bool exited);
    bool breakpointAt(const CallStackEntry* entry, int32_t line) const;
    void stop();
    void scanMethod(AbcDebugInfo* info, PoolObject* pool, MethodInfo* method);
    void readDebugTable(AbcDebugInfo* info, PoolObject* pool, const CompiledAbcRecord* record);
    int64_t elapsedMillis() const;

    VmCore* const m_core;
    int32_t m_consoleTraceLevel = 0;
    int32_t m_callbackTraceLevel = 0;
    bool m_inTrace = false;
    int64_t m_startTime;
    StepState m_step;
    StepState m_savedStep;
    // The callback in rooted memory, made when one is set.
    Atom m_callback = 0;
    std::optional<TVgc::GCRoot> m_callbackRoot;
    TVgc::GCList<AbcDebugInfo> m_records;
    TVgc::GCRoot m_recordsRoot;
    // Pool to its record's index in m_records, plus one.
    TVgc::PointerTable m_poolIndex{kPoolIndexCapacity};
};

} // namespace razuvez
