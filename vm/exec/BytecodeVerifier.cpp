#include "vm/exec/BytecodeVerifier.h"

#include <csetjmp>
#include <cstring>

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ExceptionHandlerTable.h"
#include "vm/core/InstructionDecoder.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/Multiname.h"
#include "vm/core/Opcodes.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

constexpr int32_t kErrNotImplemented = 1001;
constexpr int32_t kErrIllegalOpcode = 1011;
constexpr int32_t kErrLastInstructionExceeded = 1012;
constexpr int32_t kErrCannotSetDxns = 1015;
constexpr int32_t kErrScopeStackOverflow = 1017;
constexpr int32_t kErrScopeStackUnderflow = 1018;
constexpr int32_t kErrScopeObjectOutOfBounds = 1019;
constexpr int32_t kErrFallsOffEnd = 1020;
constexpr int32_t kErrInvalidBranchTarget = 1021;
constexpr int32_t kErrStackOverflow = 1023;
constexpr int32_t kErrStackUnderflow = 1024;
constexpr int32_t kErrInvalidRegister = 1025;
constexpr int32_t kErrMethodIndex = 1027;
constexpr int32_t kErrStackUnbalanced = 1030;
constexpr int32_t kErrScopeUnbalanced = 1031;
constexpr int32_t kErrPoolIndex = 1032;
constexpr int32_t kErrIllegalRange = 1054;
constexpr int32_t kErrClassIndex = 1060;
constexpr int32_t kErrDispIdZero = 1072;
constexpr int32_t kErrCorruptAbc = 1107;
constexpr int32_t kErrMissingFlag = 1113;
constexpr int32_t kErrHasnext2Registers = 1124;

constexpr uint32_t kAbcVersion46_15 = 0x002E000F;
constexpr uint32_t kU30Limit = 1u << 30;
constexpr uint64_t kKnownBlock = uint64_t(1) << 63;
constexpr uint8_t kInstructionStart = 1;
constexpr uint8_t kInstructionInterior = 2;

uint64_t encode(int32_t stack, int32_t scope) { return kKnownBlock | uint64_t(uint32_t(scope)) << 32 | uint32_t(stack); }
int32_t stackOf(uint64_t state) { return int32_t(uint32_t(state)); }
int32_t scopeOf(uint64_t state) { return int32_t(uint32_t(state >> 32) & 0x7FFFFFFF); }

// Values an instruction takes from the stack besides its arguments and the
// run-time parts of its name.
int32_t basePops(uint8_t opcode)
{
    switch (opcode) {
    case OP_ifnlt: case OP_ifnle: case OP_ifngt: case OP_ifnge: case OP_ifeq: case OP_ifne: case OP_iflt:
    case OP_ifle: case OP_ifgt: case OP_ifge: case OP_ifstricteq: case OP_ifstrictne: case OP_setsuper:
    case OP_nextname: case OP_hasnext: case OP_nextvalue: case OP_swap: case OP_si8: case OP_si16: case OP_si32:
    case OP_sf32: case OP_sf64: case OP_call: case OP_setproperty: case OP_initproperty: case OP_setslot:
    case OP_astypelate: case OP_add: case OP_subtract: case OP_multiply: case OP_divide: case OP_modulo:
    case OP_lshift: case OP_rshift: case OP_urshift: case OP_bitand: case OP_bitor: case OP_bitxor:
    case OP_equals: case OP_strictequals: case OP_lessthan: case OP_lessequals: case OP_greaterthan:
    case OP_greaterequals: case OP_instanceof: case OP_istypelate: case OP_in: case OP_add_i:
    case OP_subtract_i: case OP_multiply_i:
        return 2;
    case OP_throw: case OP_getsuper: case OP_dxnslate: case OP_iftrue: case OP_iffalse: case OP_lookupswitch:
    case OP_pushwith: case OP_pop: case OP_dup: case OP_pushscope: case OP_li8: case OP_li16: case OP_li32:
    case OP_lf32: case OP_lf64: case OP_construct: case OP_callmethod: case OP_callstatic: case OP_callsuper:
    case OP_callproperty: case OP_returnvalue: case OP_constructsuper: case OP_constructprop:
    case OP_callproplex: case OP_callsupervoid: case OP_callpropvoid: case OP_sxi1: case OP_sxi8: case OP_sxi16:
    case OP_applytype: case OP_newclass: case OP_getdescendants: case OP_setlocal: case OP_getproperty:
    case OP_deleteproperty: case OP_getslot: case OP_setglobalslot: case OP_convert_s: case OP_esc_xelem:
    case OP_esc_xattr: case OP_convert_i: case OP_convert_u: case OP_convert_d: case OP_convert_b:
    case OP_convert_o: case OP_checkfilter: case OP_coerce: case OP_coerce_b: case OP_coerce_a: case OP_coerce_i:
    case OP_coerce_d: case OP_coerce_s: case OP_astype: case OP_coerce_u: case OP_coerce_o: case OP_negate:
    case OP_increment: case OP_decrement: case OP_typeof: case OP_not: case OP_bitnot: case OP_istype:
    case OP_increment_i: case OP_decrement_i: case OP_negate_i: case OP_setlocal0: case OP_setlocal1:
    case OP_setlocal2: case OP_setlocal3:
        return 1;
    default:
        return 0;
    }
}

// Arguments counted by an operand (index of the operand holding the count).
int32_t argumentPops(uint8_t opcode, const uint32_t* operands)
{
    switch (opcode) {
    case OP_call: case OP_construct: case OP_constructsuper: case OP_newarray: case OP_applytype:
        return int32_t(operands[0]);
    case OP_newobject:
        return 2 * int32_t(operands[0]);
    case OP_callmethod: case OP_callstatic: case OP_callsuper: case OP_callproperty: case OP_constructprop:
    case OP_callproplex: case OP_callsupervoid: case OP_callpropvoid:
        return int32_t(operands[1]);
    default:
        return 0;
    }
}

bool hasNameOperand(uint8_t opcode)
{
    switch (opcode) {
    case OP_getsuper: case OP_setsuper: case OP_callsuper: case OP_callproperty: case OP_constructprop:
    case OP_callproplex: case OP_callsupervoid: case OP_callpropvoid: case OP_getdescendants:
    case OP_findpropstrict: case OP_findproperty: case OP_finddef: case OP_getlex: case OP_setproperty:
    case OP_getproperty: case OP_initproperty: case OP_deleteproperty: case OP_coerce: case OP_astype:
    case OP_istype:
        return true;
    default:
        return false;
    }
}

bool usesRegister(uint8_t opcode)
{
    return opcode == OP_getlocal || opcode == OP_setlocal || opcode == OP_kill || opcode == OP_inclocal ||
           opcode == OP_declocal || opcode == OP_inclocal_i || opcode == OP_declocal_i;
}

bool endsBlock(uint8_t opcode)
{
    return opcode == OP_throw || opcode == OP_jump || opcode == OP_lookupswitch || opcode == OP_returnvoid ||
           opcode == OP_returnvalue;
}

} // namespace

BytecodeVerifier::BytecodeVerifier(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv, bool failureRerun)
    : m_method(method), m_toplevel(toplevel), m_abcEnv(abcEnv), m_pool(method->pool()), m_core(toplevel->core()),
      m_failureRerun(failureRerun),
      m_verbose(failureRerun || m_core->isVerbose(VmCore::kVerboseVerify, method))
{
}

void BytecodeVerifier::verifyMethodBody()
{
    if (!m_method->abcBody())
        fail(kErrNotImplemented, m_method->qualifiedName());
    if (!m_method->isResolved())
        m_method->resolveSignature(m_toplevel);
    m_signature = m_method->getMethodSignature();
    m_pool->initPrecomputedMultinames();
    if (m_verbose)
        m_core->console().writeString("\nverify ").writeStringOrNull(m_method->qualifiedName()).writeChar('\n');
    readBodyHeader();
    checkBodyLimits();
    if (m_codeLength <= 0)
        fail(kErrFallsOffEnd);
    readExceptionTable();

    TVgc::GC* gc = m_core->gc();
    const size_t n = size_t(m_codeLength);
    TVgc::ScratchMark mark;
    auto* memory = static_cast<uint8_t*>(gc->stackAllocPush(n * 8 + (n + 1) * 4 + n, mark));
    std::memset(memory, 0, n * 8 + (n + 1) * 4 + n);
    m_blockState = reinterpret_cast<uint64_t*>(memory);
    m_worklist = reinterpret_cast<int32_t*>(memory + n * 8);
    m_byteUse = memory + n * 8 + (n + 1) * 4;

    mergeInto(0, Depths{0, 0});
    while (m_worklistSize > 0) {
        const int32_t pc = m_worklist[--m_worklistSize];
        walkFrom(pc, Depths{stackOf(m_blockState[pc]), scopeOf(m_blockState[pc])});
    }
    gc->stackAllocPop(mark);
    m_method->setFlags(MethodInfo::kVerified);
}

void BytecodeVerifier::readBodyHeader()
{
    const uint8_t* p = static_cast<const uint8_t*>(m_method->abcBody());
    for (int i = 0; i < 4; ++i)
        InstructionDecoder::readU32(p);
    m_codeLength = int32_t(InstructionDecoder::readU32(p));
    m_code = m_signature->codeStart();
    m_codeEnd = m_code + (m_codeLength > 0 ? m_codeLength : 0);
}

void BytecodeVerifier::checkBodyLimits()
{
    const MethodSignature* s = m_signature;
    if (uint32_t(s->maxStack()) >= kU30Limit || uint32_t(s->localCount()) >= kU30Limit ||
        uint32_t(s->maxScope()) >= kU30Limit || uint32_t(s->frameSize()) >= (1u << 27) ||
        s->paramCount() >= s->localCount())
        fail(kErrCorruptAbc);
}

// The catch types and the catch scopes' Traits are made once and kept with
// the method, whose interpreted runs pick handlers from them.
void BytecodeVerifier::readExceptionTable()
{
    if (m_method->exceptionTable()) {
        m_handlers = static_cast<ExceptionHandlerTable*>(m_method->exceptionTable());
        return;
    }
    const uint8_t* p = m_codeEnd;
    const int32_t count = int32_t(InstructionDecoder::readU32(p));
    if (count < 0)
        fail(kErrIllegalRange);
    if (count == 0)
        return;
    ExceptionHandlerTable* table = ExceptionHandlerTable::create(m_core->gc(), count);
    for (int32_t i = 0; i < count; ++i) {
        ExceptionHandler& h = table->at(i);
        h.from = int32_t(InstructionDecoder::readU32(p));
        h.to = int32_t(InstructionDecoder::readU32(p));
        h.target = int32_t(InstructionDecoder::readU32(p));
        const uint8_t* typePosition = p;
        const int32_t typeIndex = int32_t(InstructionDecoder::readU32(p));
        const int32_t nameIndex = m_pool->versionWord() == kAbcVersion46_15 ? 0 : int32_t(InstructionDecoder::readU32(p));
        if (h.from < 0 || h.from > h.to || h.to > h.target || h.target >= m_codeLength)
            fail(kErrIllegalRange);
        Traits* type = typeIndex ? m_pool->resolveTypeName(typeIndex, m_toplevel) : nullptr;
        Traits* scope = m_core->objectTraits();
        if (nameIndex) {
            if (nameIndex >= m_pool->multinameCount())
                fail(kErrCorruptAbc);
            Multiname name;
            m_pool->parseMultiname(nameIndex, name);
            if (name.isRuntime() || name.isAttribute() || !name.name() || name.hasNamespaceSet() ||
                !name.namespaceAt(0))
                fail(kErrCorruptAbc);
            scope = Traits::newCatchTraits(m_toplevel, m_pool, typePosition, name.namespaceAt(0), name.name());
        }
        table->setTypes(i, type, scope);
    }
    m_method->setExceptionTable(table);
    m_handlers = table;
}

void BytecodeVerifier::walkFrom(int32_t pc, Depths depths)
{
    bool first = true;
    while (pc >= 0) {
        if (pc >= m_codeLength)
            fail(kErrFallsOffEnd);
        if (!first && (m_blockState[pc] & kKnownBlock)) {
            mergeInto(pc, depths);
            return;
        }
        first = false;
        addExceptionEdges(pc);
        pc = verifyInstruction(pc, depths);
    }
}

void BytecodeVerifier::addExceptionEdges(int32_t pc)
{
    if (!m_handlers)
        return;
    if (!opcodeInfo(m_code[pc]).canThrow && !(m_blockState[pc] & kKnownBlock))
        return;
    for (int32_t i = 0; i < m_handlers->count(); ++i) {
        if (m_handlers->at(i).covers(pc))
            mergeInto(m_handlers->at(i).target, Depths{1, 0});
    }
}

int32_t BytecodeVerifier::verifyInstruction(int32_t pc, Depths& depths)
{
    const uint8_t opcode = m_code[pc];
    const OpcodeInfo& info = opcodeInfo(opcode);
    if (!info.isLegal())
        fail(kErrIllegalOpcode, m_method->qualifiedName(), number(opcode), number(pc));
    const uint8_t* p = m_code + pc + 1;
    uint32_t operands[4] = {};
    if (isBranchOpcode(opcode) || opcode == OP_lookupswitch) {
        if (m_codeEnd - p < 3)
            fail(kErrLastInstructionExceeded);
        operands[0] = uint32_t(InstructionDecoder::readS24(p));
        p += 3;
        if (opcode == OP_lookupswitch)
            operands[1] = readOperand(p);
    } else if (opcode == OP_pushbyte) {
        if (p >= m_codeEnd)
            fail(kErrLastInstructionExceeded);
        operands[0] = *p++;
    } else if (opcode == OP_debug) {
        if (m_codeEnd - p < 1)
            fail(kErrLastInstructionExceeded);
        operands[0] = *p++;
        operands[1] = readOperand(p);
        if (p >= m_codeEnd)
            fail(kErrLastInstructionExceeded);
        operands[2] = *p++;
        operands[3] = readOperand(p);
    } else {
        for (int i = 0; i < info.operandCount; ++i) {
            operands[i] = readOperand(p);
            if (operands[i] >= kU30Limit && opcode != OP_pushshort)
                fail(kErrCorruptAbc);
        }
    }
    if (opcode == OP_lookupswitch && uint64_t(m_codeEnd - p) < 3 * (uint64_t(operands[1]) + 1))
        fail(kErrLastInstructionExceeded);
    const int32_t end = int32_t(p - m_code) + (opcode == OP_lookupswitch ? 3 * int32_t(operands[1] + 1) : 0);
    markInstruction(pc, end - pc);
    if (m_verbose)
        traceInstruction(pc, depths);
    checkOperands(opcode, operands, depths);
    applyStackEffect(opcode, operands, depths);

    if (isBranchOpcode(opcode) || opcode == OP_jump)
        mergeInto(int32_t(p - m_code) + int32_t(operands[0]), depths);
    if (opcode == OP_lookupswitch) {
        mergeInto(pc + int32_t(operands[0]), depths);
        for (uint32_t i = 0; i <= operands[1]; ++i)
            mergeInto(pc + InstructionDecoder::readS24(p + 3 * i), depths);
    }
    return endsBlock(opcode) ? -1 : end;
}

void BytecodeVerifier::checkOperands(uint8_t opcode, const uint32_t* operands, Depths& depths)
{
    const uint32_t flags = m_method->flags();
    if (usesRegister(opcode))
        checkRegister(operands[0]);
    if (hasNameOperand(opcode))
        checkPoolIndex(operands[0], m_pool->multinameCount());
    switch (opcode) {
    case OP_getlocal0: case OP_getlocal1: case OP_getlocal2: case OP_getlocal3:
        checkRegister(uint32_t(opcode - OP_getlocal0));
        break;
    case OP_setlocal0: case OP_setlocal1: case OP_setlocal2: case OP_setlocal3:
        checkRegister(uint32_t(opcode - OP_setlocal0));
        break;
    case OP_hasnext2:
        checkRegister(operands[0]);
        checkRegister(operands[1]);
        if (operands[0] == operands[1])
            fail(kErrHasnext2Registers);
        break;
    case OP_pushstring: case OP_debugfile:
        checkPoolIndex(operands[0], m_pool->stringCount());
        break;
    case OP_debug:
        if (operands[0] == 1)
            checkPoolIndex(operands[1], m_pool->stringCount());
        break;
    case OP_pushint:
        checkPoolIndex(operands[0], m_pool->intCount());
        break;
    case OP_pushuint:
        checkPoolIndex(operands[0], m_pool->uintCount());
        break;
    case OP_pushdouble:
        checkPoolIndex(operands[0], m_pool->doubleCount());
        break;
    case OP_pushnamespace:
        checkPoolIndex(operands[0], m_pool->namespaceCount());
        break;
    case OP_dxns:
        checkPoolIndex(operands[0], m_pool->stringCount());
        [[fallthrough]];
    case OP_dxnslate:
        if (!(flags & MethodInfo::kSetsDxns))
            fail(kErrCannotSetDxns, m_method->qualifiedName());
        break;
    case OP_pushscope: case OP_pushwith:
        if (depths.scope >= m_signature->maxScope())
            fail(kErrScopeStackOverflow);
        ++depths.scope;
        break;
    case OP_popscope:
        if (depths.scope == 0)
            fail(kErrScopeStackUnderflow);
        --depths.scope;
        break;
    case OP_getscopeobject:
        if (operands[0] >= uint32_t(depths.scope))
            fail(kErrScopeObjectOutOfBounds, number(operands[0]));
        break;
    case OP_getouterscope: {
        const ScopeTypes* outer = m_method->declaringScope();
        if (!outer || operands[0] >= uint32_t(outer->visibleCount()))
            fail(kErrScopeObjectOutOfBounds, number(operands[0]));
        break;
    }
    case OP_getglobalscope: case OP_getglobalslot: case OP_setglobalslot: {
        const ScopeTypes* outer = m_method->declaringScope();
        if ((!outer || outer->visibleCount() == 0) && depths.scope == 0)
            fail(kErrScopeObjectOutOfBounds, number(0));
        break;
    }
    case OP_newfunction:
        if (operands[0] >= uint32_t(m_pool->methodCount()))
            fail(kErrMethodIndex, number(operands[0]), number(m_pool->methodCount()));
        break;
    case OP_newclass:
        if (operands[0] >= uint32_t(m_pool->classCount()))
            fail(kErrClassIndex, number(operands[0]), number(m_pool->classCount()));
        break;
    case OP_newactivation:
        if (!(flags & MethodInfo::kNeedActivation))
            fail(kErrMissingFlag);
        break;
    case OP_newcatch:
        if (!m_handlers || operands[0] >= uint32_t(m_handlers->count()))
            fail(kErrMissingFlag);
        break;
    case OP_callmethod:
        fail(operands[0] == 0 ? kErrDispIdZero : kErrCorruptAbc);
    case OP_callstatic:
        // The block's environment keeps no method environments by id.
        fail(kErrCorruptAbc);
    default:
        break;
    }
}

void BytecodeVerifier::applyStackEffect(uint8_t opcode, const uint32_t* operands, Depths& depths)
{
    const int32_t base = basePops(opcode);
    const int64_t pops = int64_t(base) + argumentPops(opcode, operands) +
                         (hasNameOperand(opcode) ? runtimeNameParts(operands[0]) : 0);
    if (pops > depths.stack)
        fail(kErrStackUnderflow);
    const int32_t pushes = base + opcodeInfo(opcode).stackEffect;
    depths.stack = int32_t(depths.stack - pops + pushes);
    if (depths.stack > m_signature->maxStack())
        fail(kErrStackOverflow);
}

int32_t BytecodeVerifier::runtimeNameParts(uint32_t multinameIndex)
{
    const Multiname* name = m_pool->precomputedMultiname(int32_t(multinameIndex));
    return (name->isRuntimeName() ? 1 : 0) + (name->isRuntimeNamespace() ? 1 : 0);
}

void BytecodeVerifier::mergeInto(int32_t target, Depths depths)
{
    if (target < 0 || target >= m_codeLength || (m_byteUse[target] & kInstructionInterior))
        fail(kErrInvalidBranchTarget);
    const uint64_t state = m_blockState[target];
    if (!(state & kKnownBlock)) {
        m_blockState[target] = encode(depths.stack, depths.scope);
        m_worklist[m_worklistSize++] = target;
        return;
    }
    if (stackOf(state) != depths.stack)
        fail(kErrStackUnbalanced, number(stackOf(state)), number(depths.stack));
    if (scopeOf(state) != depths.scope)
        fail(kErrScopeUnbalanced, number(scopeOf(state)), number(depths.scope));
}

// A byte is an instruction's first or lies inside one, never both: a branch
// into an instruction's operands is refused.
void BytecodeVerifier::markInstruction(int32_t pc, int32_t length)
{
    if (m_byteUse[pc] & kInstructionInterior)
        fail(kErrInvalidBranchTarget);
    m_byteUse[pc] |= kInstructionStart;
    for (int32_t i = pc + 1; i < pc + length; ++i) {
        if (m_byteUse[i] & kInstructionStart || m_blockState[i] & kKnownBlock)
            fail(kErrInvalidBranchTarget);
        m_byteUse[i] |= kInstructionInterior;
    }
}

uint32_t BytecodeVerifier::readOperand(const uint8_t*& p)
{
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (p >= m_codeEnd)
            fail(kErrLastInstructionExceeded);
        const uint8_t byte = *p++;
        value |= uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return value;
}

void BytecodeVerifier::checkRegister(uint32_t index)
{
    if (index >= uint32_t(m_signature->localCount()))
        fail(kErrInvalidRegister, number(index));
}

void BytecodeVerifier::checkPoolIndex(uint32_t index, int32_t count)
{
    if (index == 0 || index >= uint32_t(count))
        fail(kErrPoolIndex, number(index), number(count));
}

void BytecodeVerifier::traceInstruction(int32_t pc, const Depths& depths)
{
    TextWriter& out = m_core->console();
    out.writeString("  ").writeInt(pc).writeChar(':');
    InstructionDecoder::formatOpcode(out, m_code + pc, m_codeEnd, m_code[pc], pc, m_pool);
    out.writeString("  (stack ").writeInt(depths.stack).writeString(", scope ").writeInt(depths.scope).writeString(")\n");
}

// The failing method's whole trace reaches the console before its error.
void BytecodeVerifier::rerunVerbosely()
{
    TryFrame frame;
    frame.enter(m_core);
    if (setjmp(frame.jmpbuf()) == 0) {
        BytecodeVerifier verbose(m_method, m_toplevel, m_abcEnv, true);
        verbose.verifyMethodBody();
    } else {
        frame.resumeInCatch();
    }
    frame.leave();
}

void BytecodeVerifier::fail(int32_t id) { fail(id, nullptr); }

void BytecodeVerifier::fail(int32_t id, String* first, String* second, String* third)
{
    if (m_failureRerun)
        m_toplevel->throwVerifyErrorArgs(id, first, second, third);
    if (!m_verbose)
        rerunVerbosely();
    m_core->console()
        .writeString("VerifyError: ")
        .writeStringOrNull(m_core->formatErrorMessage(id, first, second, third))
        .writeChar('\n');
    m_toplevel->throwVerifyErrorArgs(id, first, second, third);
}

String* BytecodeVerifier::number(int64_t value) { return m_core->doubleToString(double(value)); }

} // namespace razuvez
