/*
 * Runs both passes over a method body. The typecheck pass finds the blocks and settles their entry
 * frames through a worklist ordered by pc; the verify pass then walks the same block table in code
 * order. Both work on one current frame, m_frame, which is filled from a block's frame before a
 * walk and merged into other blocks' frames where paths meet. The signature must be resolved
 * before either pass, because code start, types and frame sizes come from it. The block table and
 * frames live in scratch memory from the first pass until the destructor.
 */
#include "vm/exec/BytecodeVerifier.h"

#include <cstring>
#include <new>

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ExceptionHandlerTable.h"
#include "vm/core/InstructionDecoder.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/Multiname.h"
#include "vm/core/Opcodes.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ScopeCaptureStage.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/exec/TypeFrame.h"
#include "vm/exec/VerifierListener.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

constexpr int32_t kErrNotImplemented = 1001;
constexpr int32_t kErrIllegalOpcode = 1011;
constexpr int32_t kErrLastInstructionExceeded = 1012;
constexpr int32_t kErrFallsOffEnd = 1020;
constexpr int32_t kErrInvalidBranchTarget = 1021;
constexpr int32_t kErrStackUnbalanced = 1030;
constexpr int32_t kErrScopeUnbalanced = 1031;
constexpr int32_t kErrCannotVerifyUnreferenced = 1039;
constexpr int32_t kErrIllegalRange = 1054;
constexpr int32_t kErrCannotReconcile = 1068;
constexpr int32_t kErrUnknownScope = 1101;
constexpr int32_t kErrCorruptAbc = 1107;

// The high half is 46 and the low half 15; exception entries of a pool with this version word
// carry no name index.
constexpr uint32_t kAbcVersion46_15 = 0x002E000F;
constexpr uint32_t kU30Limit = 1u << 30;
// These two are bits in m_byteUse, where 0 means that no walk has reached the byte yet.
constexpr uint8_t kInstructionStart = 1;
constexpr uint8_t kInstructionInterior = 2;

// After these opcodes control does not run on into the next byte. A conditional branch is not
// among them, since it can fall through.
bool endsBlock(uint8_t opcode)
{
    return opcode == OP_throw || opcode == OP_jump || opcode == OP_lookupswitch || opcode == OP_returnvoid ||
           opcode == OP_returnvalue;
}

} // namespace

// m_verbose is computed from m_core, so m_core must stay declared before it in the class.
BytecodeVerifier::BytecodeVerifier(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv, bool failureRerun)
    : m_method(method), m_toplevel(toplevel), m_abcEnv(abcEnv), m_pool(method->pool()), m_core(toplevel->core()),
      m_failureRerun(failureRerun),
      m_verbose(failureRerun || m_core->isVerbose(VmCore::kVerboseVerify, method))
{
    const BuiltinTraits& builtins = m_core->builtinTraits();
    m_types.object = m_core->objectTraits();
    m_types.array = builtins.instanceTraits(BuiltinType::Array);
    m_types.boolean = builtins.instanceTraits(BuiltinType::Boolean);
    m_types.classType = builtins.instanceTraits(BuiltinType::Class);
    m_types.function = builtins.instanceTraits(BuiltinType::Function);
    m_types.intType = builtins.instanceTraits(BuiltinType::Int);
    m_types.ns = builtins.instanceTraits(BuiltinType::Namespace);
    m_types.null = builtins.instanceTraits(BuiltinType::Null);
    m_types.number = builtins.instanceTraits(BuiltinType::Number);
    m_types.string = builtins.instanceTraits(BuiltinType::String);
    m_types.uintType = builtins.instanceTraits(BuiltinType::Uint);
    m_types.voidType = builtins.instanceTraits(BuiltinType::Void);
}

// One pop to the mark taken with the block table also releases the frames, which were pushed after
// it. The flag keeps a verifier that failed before that point from popping a mark it never took.
BytecodeVerifier::~BytecodeVerifier()
{
    if (m_scratchTaken)
        m_core->gc()->stackAllocPop(m_scratch);
}

void BytecodeVerifier::verifyMethodBody(VerifierListener* listener)
{
    PseudoFrame verifyFrame(m_core, "[verify]");
    if (!m_method->abcBody())
        failVerification(kErrNotImplemented, m_method->qualifiedName());
    if (!m_method->declaringTraits())
        failVerification(kErrCannotVerifyUnreferenced);
    if (!m_method->isResolved())
        m_method->resolveSignature(m_toplevel);
    // Both passes read this signature, so it is fetched only once the method is resolved.
    m_signature = m_method->getMethodSignature();
    m_pool->initPrecomputedMultinames();
    typecheckPass();
    verifyPass(listener);
    // Set last: a refusal in either pass leaves through failVerification and the flag stays unset.
    m_method->setFlags(MethodInfo::kVerified);
}

void BytecodeVerifier::typecheckPass()
{
    // Types can still widen in this pass, so its events go to a stage that ignores them and the
    // caller's listener hears nothing yet.
    NullListenerStage ignoring;
    m_listener = &ignoring;
    m_secondPass = false;
    if (m_verbose)
        m_core->console().writeString("\ntypecheck ").writeStringOrNull(m_method->qualifiedName()).writeChar('\n');
    readBodyHeader();
    checkBodyLimits();
    readExceptionTable();
    // One allocation holds n frame pointers followed by n use bytes: 100 code bytes with 8-byte
    // pointers take 800 + 100. An empty body still gets one entry, so m_blocks[0] can be read.
    const size_t n = size_t(m_codeLength > 0 ? m_codeLength : 1);
    void* memory = m_core->gc()->stackAllocPush(n * sizeof(TypeFrame*) + n, m_scratch);
    m_scratchTaken = true;
    std::memset(memory, 0, n * sizeof(TypeFrame*) + n);
    m_blocks = static_cast<TypeFrame**>(memory);
    m_byteUse = static_cast<uint8_t*>(memory) + n * sizeof(TypeFrame*);
    // Allocated once and reused by addExceptionEdges for each edge, as scratch frames are not
    // freed one by one.
    m_saved = newFrame();
    buildEntryFrame();
    if (m_verbose) {
        printScopeTypes("outer-scope", outerScope());
        printFrame("entry", *m_frame);
    }
    m_listener->onPrologue(*m_frame, m_code, this);
    // An empty body goes to verifyBlock, which refuses it for falling off the end. A leading label
    // can be the target of a backward branch, so offset 0 gets a block frame of its own and goes
    // through the worklist; other code is walked straight from the entry frame.
    if (m_codeLength <= 0)
        verifyBlock(0);
    else if (m_code[0] == OP_label)
        mergeFrameStates(0, false);
    else
        verifyBlock(0);
    while (m_worklist) {
        TypeFrame* block = m_worklist;
        m_worklist = block->next;
        block->next = nullptr;
        // Cleared before the walk, so that a loop branching back to this same block can queue it
        // again.
        block->waiting = false;
        // The walk changes m_frame, so it works on a copy and the block keeps its merged entry
        // state.
        m_frame->copyFrom(*block);
        if (m_verbose)
            m_core->console().writeString("B").writeInt(block->pc).writeChar('\n');
        m_listener->onBlockStart(*m_frame);
        verifyBlock(block->pc);
    }
    m_listener->onEpilogue(*m_frame);
    // The stage is a local of this method, so the pointer must not outlive it.
    m_listener = nullptr;
}

void BytecodeVerifier::verifyPass(VerifierListener* listener)
{
    ScopeCaptureStage capture(listener, m_method, m_toplevel, this);
    m_listener = &capture;
    m_secondPass = true;
    if (m_verbose)
        m_core->console().writeString("\nverify ").writeStringOrNull(m_method->qualifiedName()).writeChar('\n');
    readBodyHeader();
    checkBodyLimits();
    // The first pass left m_frame in the state of its last walk, so the entry state is built
    // afresh.
    buildEntryFrame();
    m_listener->onPrologue(*m_frame, m_code, this);
    int32_t verifiedEnd = 0;
    // No frame at 0 means the method has no leading label; its opening block is walked from the
    // entry frame instead.
    if (!m_blocks[0]) {
        verifyBlock(0);
        verifiedEnd = m_frame->pc;
    }
    for (int32_t pc = 0; pc < m_codeLength; ++pc) {
        TypeFrame* block = m_blocks[pc];
        if (!block)
            continue;
        // verifiedEnd is the pc after the last instruction walked. If a walk ended at 12, a block
        // starting at 10 would overlap code already reported, so it is refused.
        if (pc < verifiedEnd)
            failVerification(kErrInvalidBranchTarget);
        m_frame->copyFrom(*block);
        m_listener->onBlockStart(*m_frame);
        verifyBlock(pc);
        verifiedEnd = m_frame->pc;
    }
    m_frame->pc = m_codeLength;
    m_listener->onEpilogue(*m_frame);
    m_listener = nullptr;
}

void BytecodeVerifier::readBodyHeader()
{
    const uint8_t* p = static_cast<const uint8_t*>(m_method->abcBody());
    // Four values stand before the code length and are only stepped over; they must be read
    // because their encoded size varies.
    for (int i = 0; i < 4; ++i)
        InstructionDecoder::readU32(p);
    m_codeLength = int32_t(InstructionDecoder::readU32(p));
    m_code = m_signature->codeStart();
    // A length that is negative after the cast counts as empty, so m_codeEnd does not land before
    // m_code.
    m_codeEnd = m_code + (m_codeLength > 0 ? m_codeLength : 0);
}

void BytecodeVerifier::checkBodyLimits()
{
    const MethodSignature* s = m_signature;
    // The unsigned casts let one comparison refuse negative values too: -1 becomes 4294967295.
    // This runs before any frame is allocated, since newFrame computes its byte size from
    // frameSize.
    if (uint32_t(s->maxStack()) >= kU30Limit || uint32_t(s->localCount()) >= kU30Limit ||
        uint32_t(s->maxScope()) >= kU30Limit || uint32_t(s->frameSize()) >= (1u << 27))
        failVerification(kErrCorruptAbc);
}

// The catch types and the catch scopes' Traits are made once and kept with
// the method, whose interpreted runs pick handlers from them.
void BytecodeVerifier::readExceptionTable()
{
    // A table stored by an earlier verification of this method is used again, without parsing or
    // resolving its types a second time.
    if (m_method->exceptionTable()) {
        m_handlers = static_cast<ExceptionHandlerTable*>(m_method->exceptionTable());
    } else {
        // The exception table follows directly after the code bytes.
        const uint8_t* p = m_codeEnd;
        const int32_t count = int32_t(InstructionDecoder::readU32(p));
        if (count < 0)
            failVerification(kErrIllegalRange);
        // m_handlers stays null, which makes verifyBlock skip exception edges altogether.
        if (count == 0)
            return;
        ExceptionHandlerTable* table = ExceptionHandlerTable::create(m_core->gc(), count);
        for (int32_t i = 0; i < count; ++i) {
            ExceptionHandler& h = table->at(i);
            h.from = int32_t(InstructionDecoder::readU32(p));
            h.to = int32_t(InstructionDecoder::readU32(p));
            h.target = int32_t(InstructionDecoder::readU32(p));
            // Remembered before the read moves p on, because newCatchTraits takes the position of
            // the type index in the body.
            const uint8_t* typePosition = p;
            const int32_t typeIndex = int32_t(InstructionDecoder::readU32(p));
            const int32_t nameIndex =
                m_pool->versionWord() == kAbcVersion46_15 ? 0 : int32_t(InstructionDecoder::readU32(p));
            // Demands from <= to <= target < code length, so a handler starts at or after the end
            // of its range. From 4 to 10 with target 10 passes; target 8 is refused.
            if (h.from < 0 || h.from > h.to || h.to > h.target || h.target >= m_codeLength)
                failVerification(kErrIllegalRange);
            // Type index 0 leaves the type null, which stands for the any type in these frames.
            Traits* type = typeIndex ? m_pool->resolveTypeName(typeIndex, m_toplevel) : nullptr;
            Traits* scope = m_core->objectTraits();
            if (nameIndex) {
                if (nameIndex >= m_pool->multinameCount())
                    failVerification(kErrCorruptAbc);
                Multiname name;
                m_pool->parseMultiname(nameIndex, name);
                // The catch variable needs a name known in full here: one namespace and a name,
                // with no runtime part, attribute or namespace set.
                if (name.isRuntime() || name.isAttribute() || !name.name() || name.hasNamespaceSet() ||
                    !name.namespaceAt(0))
                    failVerification(kErrCorruptAbc);
                scope = Traits::newCatchTraits(m_toplevel, m_pool, typePosition, name.namespaceAt(0), name.name());
            }
            table->setTypes(i, type, scope);
            if (m_verbose)
                m_core->console()
                    .writeString("exception[").writeInt(i).writeString("] from=").writeInt(h.from)
                    .writeString(" to=").writeInt(h.to).writeString(" target=").writeInt(h.target)
                    .writeString(" type=").writeStringOrNull(typeName(type)).writeString(" name=")
                    .writeString(nameIndex ? "" : "(none)").writeChar('\n');
        }
        // Stored once every entry has passed, so a refused table is not left on the method.
        m_method->setExceptionTable(table);
        m_handlers = table;
    }
    // The span covers all handlers: 4 to 10 and 20 to 30 give 4 to 30. verifyBlock uses it as a
    // quick first test, and addExceptionEdges then checks each exact range.
    m_tryFrom = m_handlers->at(0).from;
    m_tryTo = m_handlers->at(0).to;
    for (int32_t i = 1; i < m_handlers->count(); ++i) {
        m_tryFrom = m_handlers->at(i).from < m_tryFrom ? m_handlers->at(i).from : m_tryFrom;
        m_tryTo = m_handlers->at(i).to > m_tryTo ? m_handlers->at(i).to : m_tryTo;
    }
}

void BytecodeVerifier::buildEntryFrame()
{
    const MethodSignature* s = m_signature;
    // Register 0 holds the receiver and parameters start at 1, so two parameters need at least
    // three registers.
    if (s->paramCount() >= s->localCount())
        failVerification(kErrCorruptAbc);
    Traits* declarer = m_method->declaringTraits();
    // A missing outer scope is accepted only for the initializer of the declaring type.
    if (!m_method->isInitializerOf(declarer) && !outerScope())
        failVerification(kErrUnknownScope, m_method->qualifiedName());
    // newFrame gives zeroed values, so registers not set below start as any and possibly null.
    m_frame = newFrame();
    m_frame->pc = 0;
    m_frame->local(0) = FrameValue{s->paramType(0), true, false};
    for (int32_t i = 1; i <= s->paramCount(); ++i)
        m_frame->local(i) = FrameValue{s->paramType(i), isNeverNull(s->paramType(i)), false};
    if (m_method->flags() & (MethodInfo::kNeedArguments | MethodInfo::kNeedRest))
        m_frame->local(s->paramCount() + 1) = FrameValue{m_types.array, true, false};
}

void BytecodeVerifier::verifyBlock(int32_t pc)
{
    // The frame copied from the block carries its backward-branch byte; the
    // block keeps its own, so that only a changed frame walks it again.
    const bool backwardTarget = m_frame->backwardTarget;
    m_frame->backwardTarget = false;
    bool first = true;
    while (pc >= 0) {
        if (pc >= m_codeLength)
            failVerification(kErrFallsOffEnd);
        m_frame->pc = pc;
        m_listener->onInstructionStart(*m_frame, pc);
        // The first instruction is exempt, or a block would merge into itself at its own label and
        // never advance. In the verify pass the merge does nothing, and the pass's own loop takes
        // up the next block.
        if (!first && (m_code[pc] == OP_label || m_blocks[pc])) {
            mergeFrameStates(pc, false);
            return;
        }
        // Edges are added before the instruction's rule runs, so the handler sees the registers as
        // they were when it began.
        if (m_handlers && pc >= m_tryFrom && pc < m_tryTo)
            addExceptionEdges(pc, first && backwardTarget);
        first = false;
        pc = verifyInstruction(pc);
    }
}

void BytecodeVerifier::addExceptionEdges(int32_t pc, bool backwardTarget)
{
    const OpcodeInfo& info = opcodeInfo(m_code[pc]);
    // An instruction that cannot throw adds no edge, unless it opens a block reached by a backward
    // branch.
    if (!(info.isLegal() && info.canThrow) && !backwardTarget)
        return;
    for (int32_t i = 0; i < m_handlers->count(); ++i) {
        const ExceptionHandler& h = m_handlers->at(i);
        if (pc < h.from || pc >= h.to)
            continue;
        m_handlersReached = true;
        // mergeFrameStates reads its source state from m_frame, so the frame is reshaped in place
        // and restored afterwards. The handler starts with the current registers, no scopes and
        // the caught value as its sole operand.
        m_saved->copyFrom(*m_frame);
        m_frame->scopeDepth = 0;
        m_frame->withBase = -1;
        m_frame->stackDepth = 1;
        m_frame->stackEntry(0) = FrameValue{h.type, isNeverNull(h.type), false};
        mergeFrameStates(h.target, true);
        m_frame->copyFrom(*m_saved);
    }
}

int32_t BytecodeVerifier::verifyInstruction(int32_t pc)
{
    const uint8_t opcode = m_code[pc];
    if (!opcodeInfo(opcode).isLegal())
        failVerification(kErrIllegalOpcode, m_method->qualifiedName(), number(opcode), number(pc));
    uint32_t operands[4] = {};
    const int32_t end = decodeOperands(pc, opcode, operands);
    // Marked before the rule is applied, so that a branch into this instruction's own operand
    // bytes is already refused.
    markInstruction(pc, end - pc);
    if (m_verbose)
        traceInstruction(pc);
    applyRule(pc, opcode, operands, end);
    m_listener->onInstructionVerified(*m_frame, pc, opcode);
    // Moved on only now, because a merge during the rule takes m_frame->pc as the branch's source
    // and compares it with the target.
    m_frame->pc = end;
    return endsBlock(opcode) ? -1 : end;
}

// Answers the pc after the instruction (after a lookupswitch's case table).
int32_t BytecodeVerifier::decodeOperands(int32_t pc, uint8_t opcode, uint32_t* operands)
{
    const uint8_t* p = m_code + pc + 1;
    if (isBranchOpcode(opcode) || opcode == OP_lookupswitch) {
        if (m_codeEnd - p < 3)
            failVerification(kErrLastInstructionExceeded);
        operands[0] = uint32_t(InstructionDecoder::readS24(p));
        p += 3;
        if (opcode == OP_lookupswitch) {
            operands[1] = readOperand(p);
            // Operand 1 is the last case index, and the default offset was read before it: a value
            // of 2 means 3 entries, or 9 bytes. The 64-bit product keeps a huge count from
            // wrapping past the check.
            if (uint64_t(m_codeEnd - p) < 3 * (uint64_t(operands[1]) + 1))
                failVerification(kErrLastInstructionExceeded);
            // Passes on where the case table starts, as an offset from the code start.
            operands[2] = uint32_t(p - m_code);
            return int32_t(p - m_code) + 3 * int32_t(operands[1] + 1);
        }
    } else if (opcode == OP_pushbyte) {
        if (p >= m_codeEnd)
            failVerification(kErrLastInstructionExceeded);
        operands[0] = *p++;
    } else if (opcode == OP_debug) {
        if (p >= m_codeEnd)
            failVerification(kErrLastInstructionExceeded);
        operands[0] = *p++;
        operands[1] = readOperand(p);
        if (p >= m_codeEnd)
            failVerification(kErrLastInstructionExceeded);
        operands[2] = *p++;
        operands[3] = readOperand(p);
    } else {
        for (int i = 0; i < opcodeInfo(opcode).operandCount; ++i) {
            operands[i] = readOperand(p);
            // pushshort is exempt, so that a negative value written with its high sign bits set
            // gets through.
            if (operands[i] >= kU30Limit && opcode != OP_pushshort)
                failVerification(kErrCorruptAbc);
        }
    }
    return int32_t(p - m_code);
}

// Only the typecheck pass merges; the verify pass walks the blocks it found.
void BytecodeVerifier::mergeFrameStates(int32_t target, bool exceptionEdge)
{
    if (m_secondPass)
        return;
    const int32_t source = m_frame->pc;
    // This catches a branch into an instruction already walked; markInstruction catches the case
    // where the branch came first.
    if (target < 0 || target >= m_codeLength || (m_byteUse[target] & kInstructionInterior))
        failVerification(kErrInvalidBranchTarget);
    // A branch to its own pc counts as backward; an exception edge does not, wherever it leads.
    const bool backward = !exceptionEdge && target <= source;
    TypeFrame* block = m_blocks[target];
    // A backward branch may land only on a label or on a block already known.
    if (backward && !block && m_code[target] != OP_label)
        failVerification(kErrInvalidBranchTarget);
    bool changed;
    if (block) {
        changed = mergeInto(block);
    } else {
        block = newFrame();
        block->pc = target;
        block->copyFrom(*m_frame);
        // The copied state can carry the flags of the block being walked, so both are reset before
        // this edge sets its own.
        block->backwardTarget = false;
        block->exceptionTarget = false;
        m_blocks[target] = block;
        changed = true;
        if (m_verbose)
            m_core->console().writeString("MERGE FIRST B").writeInt(target).writeChar('\n');
        requeueEnclosingBlock(target);
    }
    // A new flag counts as a change even with equal types, because verifyBlock adds exception
    // edges by it.
    if (backward && !block->backwardTarget) {
        block->backwardTarget = true;
        changed = true;
    }
    if (exceptionEdge && !block->exceptionTarget) {
        block->exceptionTarget = true;
        changed = true;
    }
    // A block already in the list needs no second entry: its frame was updated in place and will
    // be read when its turn comes.
    if (changed && !block->waiting)
        enqueue(block);
}

bool BytecodeVerifier::mergeInto(TypeFrame* block)
{
    TypeFrame& current = *m_frame;
    // Depths must agree on every path: a target recorded with 2 operands refuses an arrival with
    // 1.
    if (current.stackDepth != block->stackDepth)
        failVerification(kErrStackUnbalanced, number(block->stackDepth), number(current.stackDepth));
    if (current.scopeDepth != block->scopeDepth)
        failVerification(kErrScopeUnbalanced, number(block->scopeDepth), number(current.scopeDepth));
    if (m_verbose) {
        m_core->console().writeString("------------------------------------\n");
        printFrame("MERGE CURRENT", current);
        printFrame("MERGE TARGET", *block);
    }
    bool changed = false;
    auto mergeValue = [&](int32_t index) {
        const FrameValue& from = current.value(index);
        FrameValue& to = block->value(index);
        if (from.isWith != to.isWith)
            failVerification(kErrCannotReconcile, typeName(from.traits), typeName(to.traits));
        Traits* type = findCommonBase(from.traits, to.traits);
        // Non-null survives only if both paths prove it, so it can go from true to false here but
        // not back. A non-null value meeting a possibly null one of the same type keeps the type,
        // loses the mark and reports a change.
        const bool notNull = from.notNull && to.notNull;
        if (type != to.traits || notNull != to.notNull) {
            to.traits = type;
            to.notNull = notNull;
            changed = true;
        }
    };
    for (int32_t i = 0; i < m_signature->localCount(); ++i)
        mergeValue(i);
    // Only live scope entries and operands are merged; slots above the current depth hold nothing
    // a path may read.
    for (int32_t i = 0; i < current.scopeDepth; ++i)
        mergeValue(current.scopeBase() + i);
    for (int32_t i = 0; i < current.stackDepth; ++i)
        mergeValue(current.stackBase() + i);
    if (m_verbose) {
        printFrame("AFTER MERGE", *block);
        m_core->console().writeString("------------------------------------\n");
    }
    return changed;
}

// A new block inside a block walked already splits it: that block is walked
// again, so that it ends where the new one begins.
void BytecodeVerifier::requeueEnclosingBlock(int32_t target)
{
    const int32_t source = m_frame->pc;
    // Looks back for the nearest block between source and target. With source 10, target 40 and a
    // block at 25, block 25 is queued again and now stops at 40. For a backward target the loop
    // does not run.
    for (int32_t pc = target - 1; pc > source; --pc) {
        TypeFrame* block = m_blocks[pc];
        if (!block)
            continue;
        if (!block->waiting) {
            if (m_verbose)
                m_core->console().writeString("RE-QUEUE B").writeInt(pc).writeChar('\n');
            enqueue(block);
        }
        return;
    }
}

void BytecodeVerifier::enqueue(TypeFrame* block)
{
    block->waiting = true;
    // Inserts by pc through a pointer to the link, so the head needs no special case: 12 goes
    // between 5 and 20. The lowest pc is thus walked first.
    TypeFrame** link = &m_worklist;
    while (*link && (*link)->pc < block->pc)
        link = &(*link)->next;
    block->next = *link;
    *link = block;
}

// A byte is an instruction's first or lies inside one, never both: a branch
// into an instruction's operands is refused.
void BytecodeVerifier::markInstruction(int32_t pc, int32_t length)
{
    if (m_byteUse[pc] & kInstructionInterior)
        failVerification(kErrInvalidBranchTarget);
    // Bits are added rather than tested for being unset, since a block walked again marks the same
    // bytes again.
    m_byteUse[pc] |= kInstructionStart;
    for (int32_t i = pc + 1; i < pc + length; ++i) {
        // A known block inside the operands means that some earlier edge led there, so it is
        // refused just like an overlapping instruction.
        if ((m_byteUse[i] & kInstructionStart) || m_blocks[i])
            failVerification(kErrInvalidBranchTarget);
        m_byteUse[i] |= kInstructionInterior;
    }
}

TypeFrame* BytecodeVerifier::newFrame()
{
    const int32_t size = m_signature->frameSize();
    const size_t bytes = sizeof(TypeFrame) + sizeof(FrameValue) * size_t(size);
    // This mark is dropped on purpose: the destructor pops to the older mark and takes the frames
    // along.
    TVgc::ScratchMark unused;
    void* memory = m_core->gc()->stackAllocPush(bytes, unused);
    std::memset(memory, 0, bytes);
    // The values lie directly behind the TypeFrame in the same allocation.
    auto* values = reinterpret_cast<FrameValue*>(static_cast<char*>(memory) + sizeof(TypeFrame));
    // Registers come first, then scopes, then operands: with 3 registers and 2 scope entries,
    // scopes start at 3 and operands at 5.
    return new (memory) TypeFrame(size > 0 ? values : nullptr, m_method, size, m_signature->localCount(),
                                  m_signature->localCount() + m_signature->maxScope());
}

bool BytecodeVerifier::isBlockStart(int32_t pc) const
{
    // Answers false before the typecheck pass has made the table, and for a pc outside the code.
    return pc >= 0 && pc < m_codeLength && m_blocks && m_blocks[pc] != nullptr;
}

// The same type gives itself, any with anything any; the null type joins a
// reference type as that type; otherwise the nearest class of both chains.
Traits* BytecodeVerifier::findCommonBase(Traits* a, Traits* b)
{
    if (a == b)
        return a;
    if (!a || !b)
        return nullptr;
    // Object and void are left out, so null meeting either of them goes on to the search of the
    // base chains.
    auto holdsNull = [this](Traits* t) {
        return !isNeverNull(t) && t != m_types.object && t != m_types.voidType;
    };
    if (a == m_types.null && holdsNull(b))
        return b;
    if (b == m_types.null && holdsNull(a))
        return a;
    // Walks up from a and tries all of b's chain at each step, so the first match is the closest
    // to a. Two classes that share only a parent give that parent; unrelated chains give any.
    for (Traits* x = a; x; x = x->base()) {
        for (Traits* y = b; y; y = y->base()) {
            if (x == y)
                return x;
        }
    }
    return nullptr;
}

} // namespace razuvez
