#include "vm/exec/VmDebugger.h"

#include <csetjmp>
#include <cstring>

#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/InstructionDecoder.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Opcodes.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AbcDebugInfo.h"
#include "vm/exec/DebugFrame.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/platform/VmTime.h"
#include "vm/gc/RCObject.h"

namespace razuvez {

namespace {

constexpr uint32_t kU30Limit = 1u << 30;
// The kind of debug instruction that names a register.
constexpr uint8_t kDebugRegisterName = 1;

bool hasArgumentValues(int32_t level) { return level == 2 || level == 4; }

// Guards the traces against the callback's own calls.
class TraceGuard {
public:
    explicit TraceGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TraceGuard() { m_flag = false; }
    TraceGuard(const TraceGuard&) = delete;
    TraceGuard& operator=(const TraceGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

VmDebugger::VmDebugger(VmCore* core)
    : m_core(core),
      m_startTime(currentTimeMillis()),
      m_records(core->gc(), 0),
      m_recordsRoot(core->gc(), &m_records, sizeof m_records)
{
}

VmDebugger::~VmDebugger() { releaseTraceCallback(); }

int64_t VmDebugger::elapsedMillis() const { return currentTimeMillis() - m_startTime; }

// ---- Hooks --------------------------------------------------------------------------------

void VmDebugger::onMethodEntry(MethodEnv* env, int32_t argc, const Atom* argv)
{
    traceMethod(env, argc, argv);
    MethodInfo* method = env->method();
    if (!method->isNative() || method->isCompiled())
        methodEntered(env);
}

void VmDebugger::onLine(VmCore* core, int32_t line)
{
    CallStackEntry* entry = core->callStackTop();
    if (!entry)
        return;
    const int32_t previous = entry->line();
    entry->setLine(line);
    const bool exited = previous == -1;
    if (line == previous && !exited)
        return;
    if (!exited)
        traceLine(core, entry, line);
    if (shouldStop(entry, line, exited))
        stop();
}

void VmDebugger::onReturnInto(VmCore* core)
{
    CallStackEntry* entry = core->callStackTop();
    if (!entry || entry->line() <= 0)
        return;
    const int32_t line = entry->line();
    entry->setLine(-1);
    onLine(core, line);
}

void VmDebugger::setCurrentFile(VmCore* core, String* name)
{
    CallStackEntry* entry = core->callStackTop();
    if (!entry || !entry->method())
        return;
    entry->setSourceFile(processAbc(entry->method()->pool())->findOrAddSource(name));
}

bool VmDebugger::shouldStop(const CallStackEntry* entry, int32_t line, bool exited)
{
    if (m_step.stepping) {
        if (m_step.startDepth != -1 && entry->depth() < m_step.startDepth)
            return true;
        if (!exited && (m_step.depth == -1 || entry->depth() <= m_step.depth))
            return true;
    }
    if (exited)
        return false;
    return breakpointAt(entry, line) || watchpointHit();
}

bool VmDebugger::breakpointAt(const CallStackEntry* entry, int32_t line) const
{
    MethodInfo* method = entry->method();
    if (!method || !entry->sourceFile() || (method->isNative() && !method->isCompiled()))
        return false;
    AbcDebugInfo* info = debugInfoFor(method->pool());
    DebugSourceFile* file = info ? info->findSource(entry->sourceFile()->name()) : nullptr;
    return file && file->hasBreakpoint(line);
}

// The agent may step again while stopped; the step that led here comes back.
void VmDebugger::stop()
{
    const StepState outer = m_savedStep;
    m_savedStep = m_step;
    m_step = StepState{};
    enterDebugger();
    m_savedStep = outer;
}

// ---- Stepping -------------------------------------------------------------------------------

void VmDebugger::stepInto(VmCore* core)
{
    const CallStackEntry* entry = core->callStackTop();
    m_step = StepState{true, -1, entry ? entry->depth() : 0};
}

void VmDebugger::stepOver(VmCore* core)
{
    const CallStackEntry* entry = core->callStackTop();
    const int32_t depth = entry ? entry->depth() : 0;
    m_step = StepState{true, depth, depth};
}

void VmDebugger::stepOut(VmCore* core)
{
    const CallStackEntry* entry = core->callStackTop();
    const int32_t depth = entry ? entry->depth() : 0;
    m_step = StepState{true, depth - 1, depth};
}

// ---- Frames ---------------------------------------------------------------------------------

int32_t VmDebugger::frameCount(VmCore* core) const
{
    int32_t count = 0;
    for (const CallStackEntry* e = core->callStackTop(); e && count < kMaxFrames; e = e->caller())
        ++count;
    return count;
}

bool VmDebugger::frameAt(VmCore* core, int32_t n, DebugFrame& frame)
{
    if (n < 0 || n >= frameCount(core))
        return false;
    CallStackEntry* entry = core->callStackTop();
    for (int32_t i = 0; i < n; ++i)
        entry = entry->caller();
    frame = DebugFrame(this, entry, n);
    return true;
}

// ---- Traces ---------------------------------------------------------------------------------

void VmDebugger::traceMethod(MethodEnv* env, int32_t argc, const Atom* argv)
{
    const bool toCallback = m_callbackTraceLevel > 0 && m_callbackRoot;
    // Every compiled method entry comes through here: without a listener, building the name
    // would cost an allocation per call for nothing.
    if (m_inTrace || (!toCallback && m_consoleTraceLevel <= 0))
        return;
    TraceGuard guard(m_inTrace);
    VmCore* core = env->core();
    String* name = env->method()->qualifiedName();
    if (toCallback) {
        String* arguments = core->emptyString();
        if (hasArgumentValues(m_callbackTraceLevel)) {
            StringOutputBuffer buffer(core->gc());
            TextWriter writer(&buffer);
            for (int32_t i = 1; i <= argc; ++i)
                (i > 1 ? writer.writeChar(',') : writer).writeValue(argv[i]);
            arguments = core->newStringFromUtf8(buffer.text(), buffer.length());
        }
        callTraceCallback(core, nullptr, 0, name, arguments);
    }
    if (m_consoleTraceLevel <= 0)
        return;
    TextWriter& out = core->console();
    out.writeInt64(elapsedMillis()).writeString(" VERODA: MTHD ");
    if (name)
        out.writeStringOrNull(name);
    else
        out.writeString("<unknown>");
    out.writeString(" (");
    if (hasArgumentValues(m_consoleTraceLevel)) {
        for (int32_t i = 1; i <= argc; ++i) {
            if (i > 1)
                out.writeChar(',');
            out.writeValue(argv[i]);
        }
    }
    out.writeString(")\n");
}

void VmDebugger::traceLine(VmCore* core, const CallStackEntry* entry, int32_t line)
{
    if (m_inTrace)
        return;
    TraceGuard guard(m_inTrace);
    String* file = entry->sourceFile() ? entry->sourceFile()->name() : nullptr;
    if (m_callbackTraceLevel > 2 && m_callbackRoot)
        callTraceCallback(core, file, line, entry->method() ? entry->method()->qualifiedName() : nullptr, nullptr);
    if (m_consoleTraceLevel <= 2)
        return;
    TextWriter& out = core->console();
    out.writeInt64(elapsedMillis()).writeString(" VERODA: LINE ").writeString("   ").writeInt(line);
    if (file)
        out.writeString("\t\t ").writeStringOrNull(file).writeChar('\n');
    else
        out.writeString("\t\t ??? \n");
}

// A counted object that only a root holds would be reaped: the callback is
// counted while it is held.
void VmDebugger::releaseTraceCallback()
{
    if (m_callbackRoot)
        TVgc::RCObject::decrementRef(m_callback);
    m_callbackRoot.reset();
    m_callback = 0;
}

void VmDebugger::setTraceCallback(VmCore* core, Atom function)
{
    releaseTraceCallback();
    m_callback = function;
    if (isObjectAtom(function) && atomObject(function)) {
        m_callbackRoot.emplace(core->gc(), &m_callback, sizeof m_callback);
        TVgc::RCObject::incrementRef(m_callback);
    }
}

void VmDebugger::callTraceCallback(VmCore* core, String* file, int32_t line, String* method, String* arguments)
{
    String* empty = core->emptyString();
    Atom args[5] = {m_callback, (file ? file : empty)->toAtom(), intAtom(line),
                    (method ? method : empty)->toAtom(), (arguments ? arguments : empty)->toAtom()};
    TryFrame frame;
    frame.enter(core);
    frame.setKind(TryFrame::kCatchesAll);
    if (setjmp(frame.jmpbuf()) == 0)
        atomObject(m_callback)->call(4, args);
    else
        frame.resumeInCatch();
    frame.leave();
}

// ---- Debug information ----------------------------------------------------------------------

AbcDebugInfo* VmDebugger::debugInfoFor(const PoolObject* pool) const
{
    const auto index = reinterpret_cast<uintptr_t>(m_poolIndex.get(pool));
    return index ? m_records.get(uint32_t(index - 1)) : nullptr;
}

AbcDebugInfo* VmDebugger::processAbc(PoolObject* pool)
{
    if (AbcDebugInfo* known = debugInfoFor(pool))
        return known;
    AbcDebugInfo* info = AbcDebugInfo::create(m_core->gc(), pool, pool->abcEnd() - pool->abcStart());
    for (int32_t i = 0; i < pool->methodCount(); ++i) {
        MethodInfo* method = pool->methodAt(i);
        if (method && method->hasAbcBody() && !method->isNative() && method->abcBody())
            scanMethod(info, pool, method);
    }
    if (const CompiledAbcRecord* record = pool->record(); record && record->debugTable)
        readDebugTable(info, pool, record);
    m_records.add(info);
    m_poolIndex.put(pool, reinterpret_cast<void*>(uintptr_t(m_records.length())));
    return info;
}

// Compiled code carries its lines in the record's table: each line of a
// method counts as code of the method's file.
void VmDebugger::readDebugTable(AbcDebugInfo* info, PoolObject* pool, const CompiledAbcRecord* record)
{
    const uint32_t count = uint32_t(record->methodCount) < uint32_t(pool->methodCount())
                               ? uint32_t(record->methodCount)
                               : uint32_t(pool->methodCount());
    for (uint32_t i = 0; i < count; ++i) {
        const CompiledDebugEntry& entry = record->debugTable[i];
        MethodInfo* method = pool->methodAt(int32_t(i));
        if (!method)
            continue;
        for (int32_t j = 0; j < entry.localCount && entry.localNames; ++j) {
            if (entry.localNames[j] > 0 && entry.localNames[j] < pool->stringCount())
                info->setRegisterName(method, j, pool->getString(entry.localNames[j]));
        }
        if (entry.fileName <= 0 || entry.fileName >= pool->stringCount())
            continue;
        DebugSourceFile* file = info->findOrAddSource(pool->getString(entry.fileName));
        info->setSourceOf(method, file);
        for (int32_t j = 0; j < entry.lineCount && entry.lines; ++j) {
            file->addLine(method, entry.lines[j]);
            info->updateLineRange(method, entry.lines[j], 0);
        }
    }
}

// The walk stops at the first instruction it cannot read: bad code is the
// verifier's to refuse.
void VmDebugger::scanMethod(AbcDebugInfo* info, PoolObject* pool, MethodInfo* method)
{
    const uint8_t* p = static_cast<const uint8_t*>(method->abcBody());
    for (int i = 0; i < 4; ++i)
        InstructionDecoder::readU32(p);
    const uint32_t length = InstructionDecoder::readU32(p);
    const uint8_t* code = p;
    const uint8_t* end = code + length;
    if (length == 0 || end > pool->abcEnd())
        return;
    DebugSourceFile* file = nullptr;
    while (p < end) {
        const uint8_t opcode = *p;
        if (!opcodeInfo(opcode).isLegal())
            return;
        if (opcode == OP_lookupswitch) {
            if (end - p < 5)
                return;
            const uint8_t* q = p + 4;
            const uint32_t count = InstructionDecoder::readU32(q);
            if (count >= kU30Limit || q > end || uint64_t(end - q) < 3 * (uint64_t(count) + 1))
                return;
            p = q + 3 * (count + 1);
            continue;
        }
        // The decoder trusts its bytes: the last instructions are read from a
        // zero-padded copy, and one that would run past the code ends the walk.
        uint8_t padded[16] = {};
        const size_t left = size_t(end - p);
        const uint8_t* source = p;
        if (left < sizeof padded) {
            std::memcpy(padded, p, left);
            source = padded;
        }
        const int32_t offset = int32_t(p - pool->abcStart());
        const uint8_t* next = source;
        const DecodedInstruction insn = InstructionDecoder::readInstruction(next);
        const size_t used = size_t(next - source);
        if (used > left)
            return;
        p += used;
        if (opcode == OP_debugfile && insn.operand < uint32_t(pool->stringCount())) {
            file = info->findOrAddSource(pool->getString(int32_t(insn.operand)));
        } else if (opcode == OP_debugline && file) {
            file->addLine(method, int32_t(insn.operand));
            info->updateLineRange(method, int32_t(insn.operand), offset);
            if (!info->sourceOf(method))
                info->setSourceOf(method, file);
        } else if (opcode == OP_debug && insn.rawByte == kDebugRegisterName &&
                   insn.operand < uint32_t(pool->stringCount())) {
            info->setRegisterName(method, insn.offset, pool->getString(int32_t(insn.operand)));
        }
    }
}

} // namespace razuvez
