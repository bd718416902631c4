/*
 * Works out what one bytecode instruction does to the abstract frame in m_frame, where values are
 * reduced to a type, a not-null flag and a with flag. applyRule offers the opcode to one family of
 * rules after another; the family that claims it checks depths, indexes and operand types,
 * rewrites the frame and reports the instruction to m_listener. Property and call rules go on to
 * the early-binding helpers, which may report a more specific opcode than the one in the code. A
 * null type stands for a value about which nothing is known. The rules share m_frame, so checks,
 * reports and pops have to keep their order, and they rely on failVerification not returning.
 */
#include "vm/abc/AbcReader.h"
#include "vm/abc/Binding.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ExceptionHandlerTable.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/InstructionDecoder.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/Multiname.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Opcodes.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/BytecodeVerifier.h"
#include "vm/exec/DomainLookup.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/exec/TypeFrame.h"
#include "vm/exec/VerifierListener.h"

namespace razuvez {

namespace {

// Error numbers handed to failVerification, followed by the values that belong to the message.
// Their order matters: kErrIllegalOperandType takes the type found first and the type required
// second, and kErrPoolIndex takes the index and then the count.
constexpr int32_t kErrLastInstructionExceeded = 1012;
constexpr int32_t kErrIllegalOperandType = 1058;
constexpr int32_t kErrCannotSetDxns = 1015;
constexpr int32_t kErrScopeStackOverflow = 1017;
constexpr int32_t kErrScopeStackUnderflow = 1018;
constexpr int32_t kErrScopeObjectOutOfBounds = 1019;
constexpr int32_t kErrStackOverflow = 1023;
constexpr int32_t kErrStackUnderflow = 1024;
constexpr int32_t kErrInvalidRegister = 1025;
constexpr int32_t kErrSlotOutOfRange = 1026;
constexpr int32_t kErrMethodIndex = 1027;
constexpr int32_t kErrPoolIndex = 1032;
constexpr int32_t kErrIllegalSuper = 1035;
constexpr int32_t kErrIllegalEarlyBinding = 1051;
constexpr int32_t kErrClassIndex = 1060;
constexpr int32_t kErrArgumentCount = 1063;
constexpr int32_t kErrDispIdZero = 1072;
constexpr int32_t kErrIllegalMultiname = 1078;
constexpr int32_t kErrCorruptAbc = 1107;
constexpr int32_t kErrUnboundFunction = 1109;
constexpr int32_t kErrMissingFlag = 1113;
constexpr int32_t kErrNoGlobalScope = 1114;
constexpr int32_t kErrHasnext2Registers = 1124;

// Marks the absence of a dispatch id. With its bits all set it is the largest uint32_t, so it
// cannot pass the `dispatchId < methodCount()` test in methodOf either.
constexpr uint32_t kNoMethod = ~uint32_t(0);

// Relies on the load opcodes having consecutive values from OP_li8 to OP_lf64; the test for stores
// in applyMemoryRule makes the same assumption.
bool isLoadOpcode(uint8_t opcode) { return opcode >= OP_li8 && opcode <= OP_lf64; }

// A name whose only run-time part is the name itself: what indexes a vector.
bool isIndexName(const Multiname& name) { return name.isRuntimeName() && !name.isRuntimeNamespace(); }

} // namespace

// Precondition: operands must have at least two readable entries whatever the opcode is, because
// applyCallRule reads operands[1] before it looks at the opcode. nextPc is the base from which
// ordinary branch offsets are counted.
void BytecodeVerifier::applyRule(int32_t pc, uint8_t opcode, const uint32_t* operands, int32_t nextPc)
{
    // The chain stops at the first family that answers true. A family that answers false must have
    // left the frame untouched and reported nothing, or the instruction would take effect twice.
    if (applyStackRule(pc, opcode, operands) || applyBranchRule(pc, opcode, operands, nextPc) ||
        applyScopeRule(pc, opcode, operands) || applyConversionRule(pc, opcode, operands) ||
        applyOperatorRule(pc, opcode) || applyPropertyRule(pc, opcode, operands) ||
        applyCallRule(pc, opcode, operands) || applyCreationRule(pc, opcode, operands) ||
        applyMemoryRule(pc, opcode))
        return;
    // An opcode that no family claims is still reported, without a type and with no change to the
    // frame.
    report(pc, opcode, nullptr);
}

// Rules for constants, locals and plain stack moves. Cases that end in `break` share the report at
// the bottom, which describes the new top of the stack; cases with an operand worth passing on
// report for themselves and return.
bool BytecodeVerifier::applyStackRule(int32_t pc, uint8_t opcode, const uint32_t* operands)
{
    TypeFrame& f = *m_frame;
    switch (opcode) {
    case OP_nop: case OP_bkpt: case OP_bkptline: case OP_timestamp: case OP_label: case OP_debugline:
        report(pc, opcode, nullptr);
        return true;
    case OP_debugfile:
        checkPoolIndex(operands[0], m_pool->stringCount());
        reportWithOperand(pc, opcode, int32_t(operands[0]), nullptr);
        return true;
    case OP_debug:
        // The second operand is taken as a string index when the first one is 1; with other values
        // it is not looked at.
        if (operands[0] == 1)
            checkPoolIndex(operands[1], m_pool->stringCount());
        report(pc, opcode, nullptr);
        return true;
    case OP_kill:
        checkRegister(operands[0]);
        // The register goes back to the untyped state: no known type and possibly null. Later
        // reads of it can assume nothing about its earlier content.
        f.local(int32_t(operands[0])) = FrameValue{nullptr, false, false};
        reportWithOperand(pc, opcode, int32_t(operands[0]), nullptr);
        return true;
    case OP_pushnull:
        // Pushed without the not-null flag, so a later nullCheck on this value is reported to the
        // listener.
        push(m_types.null);
        break;
    case OP_pushundefined:
        push(m_types.voidType);
        break;
    case OP_pushbyte: case OP_pushshort:
        push(m_types.intType, true);
        break;
    case OP_pushtrue: case OP_pushfalse:
        push(m_types.boolean, true);
        break;
    case OP_pushnan:
        push(m_types.number, true);
        break;
    case OP_pushstring:
        checkPoolIndex(operands[0], m_pool->stringCount());
        push(m_types.string, true);
        break;
    case OP_pushint:
        checkPoolIndex(operands[0], m_pool->intCount());
        push(m_types.intType, true);
        break;
    case OP_pushuint:
        checkPoolIndex(operands[0], m_pool->uintCount());
        push(m_types.uintType, true);
        break;
    case OP_pushdouble:
        checkPoolIndex(operands[0], m_pool->doubleCount());
        push(m_types.number, true);
        break;
    case OP_pushnamespace:
        checkPoolIndex(operands[0], m_pool->namespaceCount());
        push(m_types.ns, true);
        break;
    case OP_pop:
        checkStack(1, 0);
        pop();
        break;
    case OP_dup: {
        // One value is taken and two are given back, so the net growth is one: at depth 3 with a
        // maximum of 3 this computes 3 - 1 + 2 = 4 and fails.
        checkStack(1, 2);
        const FrameValue top = f.peek();
        pushValue(top);
        break;
    }
    case OP_swap: {
        checkStack(2, 2);
        // Has to be a copy. peek gives access to the entry itself, and after the next line the old
        // top would be gone.
        const FrameValue a = f.peek(0);
        f.peek(0) = f.peek(1);
        f.peek(1) = a;
        break;
    }
    case OP_getlocal: case OP_getlocal0: case OP_getlocal1: case OP_getlocal2: case OP_getlocal3: {
        // The short forms carry the register in the opcode, so OP_getlocal2 - OP_getlocal0 gives
        // 2. This needs the four short opcodes to be consecutive. The listener is then told
        // OP_getlocal with an explicit index, so it has one form to handle.
        const uint32_t index = opcode == OP_getlocal ? operands[0] : uint32_t(opcode - OP_getlocal0);
        checkRegister(index);
        checkStack(0, 1);
        const FrameValue value = f.local(int32_t(index));
        // Type and not-null knowledge travel with the value, while the with flag is cleared, since
        // it has a meaning for scope entries alone.
        pushValue(FrameValue{value.traits, value.notNull, false});
        reportWithOperand(pc, OP_getlocal, int32_t(index), value.traits);
        return true;
    }
    case OP_setlocal: case OP_setlocal0: case OP_setlocal1: case OP_setlocal2: case OP_setlocal3: {
        const uint32_t index = opcode == OP_setlocal ? operands[0] : uint32_t(opcode - OP_setlocal0);
        checkRegister(index);
        checkStack(1, 0);
        const FrameValue value = pop();
        // The register takes over the type of the stored value instead of keeping a fixed one, so
        // the same register may hold different types at different points of the method.
        f.local(int32_t(index)) = FrameValue{value.traits, value.notNull, false};
        reportWithOperand(pc, OP_setlocal, int32_t(index), value.traits);
        return true;
    }
    case OP_inclocal: case OP_declocal: case OP_inclocal_i: case OP_declocal_i: {
        checkRegister(operands[0]);
        const bool isInt = opcode == OP_inclocal_i || opcode == OP_declocal_i;
        Traits* type = isInt ? m_types.intType : m_types.number;
        // The result is a number whatever the register held before, so its former type is simply
        // replaced and the value is known not to be null.
        f.local(int32_t(operands[0])) = FrameValue{type, true, false};
        reportWithOperand(pc, opcode, int32_t(operands[0]), type);
        return true;
    }
    default:
        return false;
    }
    // Runs after the effect on the stack. A pop that empties the stack has no top to describe,
    // hence the depth test before peek.
    report(pc, opcode, f.stackDepth > 0 ? f.peek().traits : nullptr);
    return true;
}

// Rules for instructions that end or split the flow. Operands are popped before mergeFrameStates
// is called, so a branch target receives the frame as it stands after the instruction has consumed
// its values.
bool BytecodeVerifier::applyBranchRule(int32_t pc, uint8_t opcode, const uint32_t* operands, int32_t nextPc)
{
    TypeFrame& f = *m_frame;
    switch (opcode) {
    case OP_jump:
        // The operand is stored unsigned but is a signed distance from the next instruction: with
        // nextPc 20 and an operand of 0xFFFFFFF6, which is -10, the target is 10.
        reportWithOperand(pc, opcode, nextPc + int32_t(operands[0]), nullptr);
        mergeFrameStates(nextPc + int32_t(operands[0]), false);
        return true;
    case OP_iftrue: case OP_iffalse:
        checkStack(1, 0);
        // The condition is coerced while it is still on the stack, because the listener is given
        // the frame together with the index of the value in it.
        coerceTop(m_types.boolean);
        pop();
        break;
    case OP_ifnlt: case OP_ifnle: case OP_ifngt: case OP_ifnge: case OP_ifeq: case OP_ifne: case OP_iflt:
    case OP_ifle: case OP_ifgt: case OP_ifge: case OP_ifstricteq: case OP_ifstrictne:
        checkStack(2, 0);
        popValues(2);
        break;
    case OP_lookupswitch: {
        checkStack(1, 0);
        // The index must already be an int; it is rejected rather than coerced. The test is
        // skipped while m_types.intType is null.
        if (m_types.intType && f.peek().traits != m_types.intType)
            failVerification(kErrIllegalOperandType, typeName(f.peek().traits), typeName(m_types.intType));
        pop();
        report(pc, opcode, nullptr);
        // Switch targets are counted from the start of the switch instruction itself, not from
        // nextPc as for the other branches.
        mergeFrameStates(pc + int32_t(operands[0]), false);
        // The third operand is not a value but the offset in m_code at which the table of case
        // targets starts.
        const uint8_t* cases = m_code + operands[2];
        // The second operand is the highest case number, so the loop includes it. With operands[1]
        // equal to 2, three signed 24-bit offsets are read, at bytes 0, 3 and 6 of the table.
        for (uint32_t i = 0; i <= operands[1]; ++i)
            mergeFrameStates(pc + InstructionDecoder::readS24(cases + 3 * i), false);
        return true;
    }
    case OP_throw:
        checkStack(1, 0);
        pop();
        report(pc, opcode, nullptr);
        return true;
    case OP_returnvoid:
        report(pc, opcode, nullptr);
        return true;
    case OP_returnvalue:
        checkStack(1, 0);
        // The value takes the declared return type before it leaves the frame, so callers can use
        // returnType() as the type of the call's result.
        coerceTop(m_signature->returnType());
        pop();
        report(pc, opcode, nullptr);
        return true;
    default:
        return false;
    }
    // Shared end of the conditional branches. It merges the state into the taken target; the path
    // that falls through goes on with the current m_frame.
    reportWithOperand(pc, opcode, nextPc + int32_t(operands[0]), nullptr);
    mergeFrameStates(nextPc + int32_t(operands[0]), false);
    return true;
}

// Rules for the scope stack, the default XML namespace and property enumeration. Scope entries of
// this frame are numbered from 0, and the scopes captured from outside lie before them in the full
// chain.
bool BytecodeVerifier::applyScopeRule(int32_t pc, uint8_t opcode, const uint32_t* operands)
{
    TypeFrame& f = *m_frame;
    switch (opcode) {
    case OP_pushscope: case OP_pushwith: {
        checkStack(1, 0);
        // The limit covers the entries pushed by this method; captured outer scopes are not
        // counted against it.
        if (f.scopeDepth >= m_signature->maxScope())
            failVerification(kErrScopeStackOverflow);
        const FrameValue value = pop();
        const ScopeTypes* outer = outerScope();
        // Position in the whole chain, outer scopes first: with 2 outer scopes and 1 local entry
        // the new entry is at position 3.
        const int32_t position = outerCount() + f.scopeDepth;
        // The outer ScopeTypes can hold more entries than its visible ones, since totalCount() is
        // compared separately from visibleCount(). A type recorded at such a position is a promise
        // about what is pushed there, so the pushed type must be the same or a subtype. An untyped
        // value fails, as it proves nothing.
        if (opcode == OP_pushscope && outer && position < outer->totalCount()) {
            Traits* recorded = outer->entryTraits(position);
            if (recorded && (!value.traits || !value.traits->isSubtypeOf(recorded)))
                failVerification(kErrIllegalOperandType, typeName(value.traits), typeName(recorded));
        }
        const bool with = opcode == OP_pushwith;
        // withBase is the lowest with entry of this frame, or -1 when there is none. A nested with
        // must not move it upward, so it is set just once.
        if (with && f.withBase < 0)
            f.withBase = f.scopeDepth;
        // The entry is stored at the old depth and the depth is raised afterwards. The with flag
        // is what later makes staticScopeSearch give up binding names through this entry.
        f.scopeEntry(f.scopeDepth++) = FrameValue{value.traits, true, with};
        report(pc, opcode, value.traits);
        return true;
    }
    case OP_popscope:
        if (f.scopeDepth == 0)
            failVerification(kErrScopeStackUnderflow);
        --f.scopeDepth;
        // The lowest with entry has just been popped if its index is no longer below the depth:
        // with withBase 1 and the depth going from 2 to 1, the mark returns to -1. A value of -1
        // is not touched, as the depth is at least 0 here.
        if (f.withBase >= f.scopeDepth)
            f.withBase = -1;
        report(pc, opcode, nullptr);
        return true;
    case OP_getscopeobject: {
        // Compared as unsigned, so a huge operand fails here instead of turning into a negative
        // index.
        if (operands[0] >= uint32_t(f.scopeDepth))
            failVerification(kErrScopeObjectOutOfBounds, number(operands[0]));
        checkStack(0, 1);
        const FrameValue scope = f.scopeEntry(int32_t(operands[0]));
        push(scope.traits, scope.notNull);
        reportWithOperand(pc, opcode, int32_t(operands[0]), scope.traits);
        return true;
    }
    case OP_getouterscope: {
        if (operands[0] >= uint32_t(outerCount()))
            failVerification(kErrScopeObjectOutOfBounds, number(operands[0]));
        checkStack(0, 1);
        // No null test is needed for outerScope(): an index below outerCount() means the count is
        // at least 1, and outerCount() is 0 when there is no outer scope.
        Traits* type = outerScope()->entryTraits(int32_t(operands[0]));
        push(type, true);
        reportWithOperand(pc, opcode, int32_t(operands[0]), type);
        return true;
    }
    case OP_getglobalscope: {
        Traits* type = globalScopeType(kErrScopeObjectOutOfBounds);
        checkStack(0, 1);
        push(type, true);
        report(pc, opcode, type);
        return true;
    }
    case OP_dxns: case OP_dxnslate:
        // The method must have declared in its flags that it sets the default XML namespace. The
        // form with an operand takes it from the string pool, the late form from the stack.
        if (!(m_method->flags() & MethodInfo::kSetsDxns))
            failVerification(kErrCannotSetDxns, m_method->qualifiedName());
        if (opcode == OP_dxns) {
            checkPoolIndex(operands[0], m_pool->stringCount());
        } else {
            checkStack(1, 0);
            pop();
        }
        report(pc, opcode, nullptr);
        return true;
    case OP_hasnext2: {
        checkRegister(operands[0]);
        checkRegister(operands[1]);
        // The first register becomes untyped below while the second has to remain an int. If both
        // were register 4, the int type just checked would be wiped out by the same instruction.
        if (operands[0] == operands[1])
            failVerification(kErrHasnext2Registers);
        FrameValue& index = f.local(int32_t(operands[1]));
        if (m_types.intType && index.traits != m_types.intType)
            failVerification(kErrIllegalOperandType, typeName(index.traits), typeName(m_types.intType));
        checkStack(0, 1);
        // The instruction may put another object into this register, so nothing known about the
        // old one can be kept.
        f.local(int32_t(operands[0])) = FrameValue{nullptr, false, false};
        push(m_types.boolean, true);
        reportWithOperands(pc, opcode, int32_t(operands[0]), int32_t(operands[1]), m_types.boolean);
        return true;
    }
    case OP_hasnext: case OP_nextname: case OP_nextvalue: {
        checkStack(2, 1);
        // The index lies on top and the object below it. As in hasnext2, the index must be an int
        // already and is not coerced.
        if (m_types.intType && f.peek().traits != m_types.intType)
            failVerification(kErrIllegalOperandType, typeName(f.peek().traits), typeName(m_types.intType));
        popValues(2);
        // hasnext yields the next index, an int, whereas a name or a value fetched from an object
        // can be of an unknown type.
        if (opcode == OP_hasnext)
            push(m_types.intType, true);
        else
            push(nullptr);
        report(pc, opcode, f.peek().traits);
        return true;
    }
    default:
        return false;
    }
}

// Rules that replace the top of the stack by a converted value. Most cases just choose a result
// type and leave the exchange to the end of the method; those that keep the type, or whose result
// may be null, finish on their own.
bool BytecodeVerifier::applyConversionRule(int32_t pc, uint8_t opcode, const uint32_t* operands)
{
    TypeFrame& f = *m_frame;
    Traits* result;
    switch (opcode) {
    case OP_convert_s: case OP_esc_xelem: case OP_esc_xattr: case OP_coerce_s: case OP_typeof:
        result = m_types.string;
        break;
    case OP_convert_i: case OP_coerce_i: case OP_bitnot: case OP_negate_i: case OP_increment_i:
    case OP_decrement_i: case OP_sxi1: case OP_sxi8: case OP_sxi16:
        result = m_types.intType;
        break;
    case OP_convert_u: case OP_coerce_u:
        result = m_types.uintType;
        break;
    case OP_convert_d: case OP_coerce_d: case OP_negate: case OP_increment: case OP_decrement:
        result = m_types.number;
        break;
    case OP_convert_b: case OP_coerce_b: case OP_not:
        result = m_types.boolean;
        break;
    case OP_convert_o: case OP_checkfilter:
        checkStack(1, 1);
        // The value keeps its type; what the instruction adds is the knowledge that it is not
        // null.
        nullCheck(f.stackIndex());
        report(pc, opcode, f.peek().traits);
        return true;
    case OP_coerce_a:
        checkStack(1, 1);
        // Forgetting the type does not forget that the value is not null, so that flag is carried
        // over.
        f.peek() = FrameValue{nullptr, f.peek().notNull, false};
        report(pc, opcode, nullptr);
        return true;
    case OP_coerce_o:
        checkStack(1, 1);
        f.peek() = FrameValue{m_types.object, f.peek().notNull, false};
        report(pc, opcode, m_types.object);
        return true;
    case OP_coerce: {
        checkStack(1, 1);
        // coerceTop is given whatever the name resolves to, and the listener receives both the
        // name index and the resolved type.
        Traits* type = resolveTypeName(operands[0]);
        coerceTop(type);
        reportWithOperand(pc, opcode, int32_t(operands[0]), type);
        return true;
    }
    case OP_astype: case OP_astypelate: {
        Traits* type;
        if (opcode == OP_astype) {
            checkStack(1, 1);
            type = resolveTypeName(operands[0]);
        } else {
            checkStack(2, 1);
            // The class object lies on top of the value. It is popped first, so that from here on
            // both forms find the value to be tested on top.
            type = instanceTypeOf(pop().traits);
        }
        const FrameValue value = f.peek();
        // A value whose known type is already a subtype keeps the narrower type. Otherwise the
        // result may be null, which a type such as int cannot express: an untyped value tested
        // against int therefore becomes Object. An unknown class also gives Object.
        if (value.traits && type && value.traits->isSubtypeOf(type))
            type = value.traits;
        else if (!type || isNeverNull(type) || type == m_types.voidType)
            type = m_types.object;
        // The not-null flag is dropped even if the operand had it, because a failed test yields
        // null.
        f.peek() = FrameValue{type, false, false};
        report(pc, opcode, type);
        return true;
    }
    case OP_istype:
        checkStack(1, 1);
        // Called for its checks on the name; the type is not needed, since the result is a Boolean
        // whatever the name stands for.
        resolveTypeName(operands[0]);
        result = m_types.boolean;
        break;
    default:
        return false;
    }
    // Shared end for conversions whose result cannot be null. The operand is popped without a
    // coerce, because the reported opcode itself carries out the conversion.
    checkStack(1, 1);
    pop();
    push(result, true);
    report(pc, opcode, result);
    return true;
}

// Rules for operators with two operands, the right one on top. Each case picks the result type and
// may coerce operands in place; the end of the method then swaps both for the result.
bool BytecodeVerifier::applyOperatorRule(int32_t pc, uint8_t opcode)
{
    TypeFrame& f = *m_frame;
    Traits* result;
    switch (opcode) {
    case OP_add: {
        checkStack(2, 1);
        const FrameValue& a = f.peek(1);
        const FrameValue& b = f.peek(0);
        // One String operand that is known not to be null is enough to make the addition a
        // concatenation. A String that may be null does not settle it, so a nullable String plus
        // an int is typed Object, while an int plus a uint is typed Number. The types are read
        // here, before popValues drops the operands.
        const bool stringOperand = m_types.string && ((a.traits == m_types.string && a.notNull) ||
                                                      (b.traits == m_types.string && b.notNull));
        if (stringOperand)
            result = m_types.string;
        else if (isNumeric(a.traits) && isNumeric(b.traits))
            result = m_types.number;
        else
            result = m_types.object;
        break;
    }
    case OP_subtract: case OP_multiply: case OP_divide: case OP_modulo:
        checkStack(2, 1);
        // The left operand, one below the top, is coerced before the right one, and both while
        // they are still on the stack, where the listener can find them.
        coerce(f.stackIndex(1), m_types.number);
        coerce(f.stackIndex(0), m_types.number);
        result = m_types.number;
        break;
    case OP_lshift: case OP_rshift: case OP_bitand: case OP_bitor: case OP_bitxor: case OP_add_i:
    case OP_subtract_i: case OP_multiply_i:
        checkStack(2, 1);
        coerce(f.stackIndex(1), m_types.intType);
        coerce(f.stackIndex(0), m_types.intType);
        result = m_types.intType;
        break;
    case OP_urshift:
        checkStack(2, 1);
        // No coercion is reported for the operands here; the result is unsigned, unlike that of
        // the other shifts.
        result = m_types.uintType;
        break;
    case OP_in:
        checkStack(2, 1);
        // The object being searched is the right operand, so it is the top that must not be null.
        nullCheck(f.stackIndex());
        result = m_types.boolean;
        break;
    case OP_equals: case OP_strictequals: case OP_instanceof: case OP_istypelate:
        checkStack(2, 1);
        result = m_types.boolean;
        break;
    case OP_lessthan: case OP_lessequals: case OP_greaterthan: case OP_greaterequals: {
        checkStack(2, 1);
        const bool leftNumeric = isNumeric(f.peek(1).traits);
        const bool rightNumeric = isNumeric(f.peek(0).traits);
        // A comparison with one numeric side is numeric, so the other side becomes a Number: for
        // an int compared with an untyped value, the right one is coerced. With two numeric sides
        // or none, both are left as they are.
        if (leftNumeric && !rightNumeric)
            coerce(f.stackIndex(0), m_types.number);
        else if (rightNumeric && !leftNumeric)
            coerce(f.stackIndex(1), m_types.number);
        result = m_types.boolean;
        break;
    }
    default:
        return false;
    }
    // The operands go first and then the result is pushed, which cannot exceed the maximum since
    // two values made room for one. Results of operators are taken as not null.
    popValues(2);
    push(result, true);
    report(pc, opcode, result);
    return true;
}

// Rules for names, slots and definitions. A name with run-time parts has them on the stack above
// the object, and a value to be stored lies above those parts.
bool BytecodeVerifier::applyPropertyRule(int32_t pc, uint8_t opcode, const uint32_t* operands)
{
    TypeFrame& f = *m_frame;
    switch (opcode) {
    case OP_getproperty: {
        const Multiname& name = multinameAt(operands[0]);
        // The object counts as one value and a run-time name and a run-time namespace as one more
        // each, so a name with both needs three values. getProperty peeks below the index and
        // depends on this check.
        checkStack(1 + (name.isRuntimeName() ? 1 : 0) + (name.isRuntimeNamespace() ? 1 : 0), 1);
        getProperty(pc, operands[0]);
        return true;
    }
    case OP_setproperty: case OP_initproperty:
        setProperty(pc, opcode, operands[0]);
        return true;
    case OP_deleteproperty: case OP_getdescendants: {
        const Multiname& name = multinameAt(operands[0]);
        checkStack(1 + (name.isRuntimeName() ? 1 : 0) + (name.isRuntimeNamespace() ? 1 : 0), 1);
        // The parts must leave the stack first, so that the null check falls on the object.
        popRuntimeParts(name);
        nullCheck(f.stackIndex());
        pop();
        if (opcode == OP_deleteproperty)
            push(m_types.boolean, true);
        else
            push(nullptr);
        // The type reported is that of the result just pushed, Boolean for a deletion and untyped
        // for descendants.
        reportWithOperand(pc, opcode, int32_t(operands[0]), f.peek().traits);
        return true;
    }
    case OP_findpropstrict: case OP_findproperty: {
        const Multiname& name = multinameAt(operands[0]);
        checkStack((name.isRuntimeName() ? 1 : 0) + (name.isRuntimeNamespace() ? 1 : 0), 1);
        staticScopeSearch(pc, opcode, operands[0]);
        return true;
    }
    case OP_getlex: {
        const Multiname& name = multinameAt(operands[0]);
        // The instruction has no operands on the stack, so a name with run-time parts would
        // consume values that are not its own.
        if (name.isRuntime())
            failVerification(kErrIllegalMultiname, m_core->newStringFromUtf8CString("getlex"),
                             m_core->formatMultiname(&name));
        checkStack(0, 1);
        // Acts as a find followed by a get at the same pc: the search pushes the holder of the
        // name and getProperty exchanges it for the value. The one free entry checked above is
        // enough for both.
        staticScopeSearch(pc, opcode, operands[0]);
        getProperty(pc, operands[0]);
        return true;
    }
    case OP_finddef: {
        const Multiname& name = multinameAt(operands[0]);
        // A definition is looked up under one complete name, which excludes run-time parts,
        // attributes, namespace sets and a missing name.
        if (name.isRuntime() || name.isAttribute() || name.hasNamespaceSet() || !name.name())
            failVerification(kErrIllegalMultiname, m_core->newStringFromUtf8CString("finddef"),
                             m_core->formatMultiname(&name));
        checkStack(0, 1);
        Namespace* found = nullptr;
        MethodInfo* script = m_pool->domain()
                                 ? DomainLookup::lookupScriptInDomainsByMultiname(m_pool->domain(), name, found)
                                 : nullptr;
        Traits* type = m_types.object;
        // Object remains the type when no script defines the name or when the lookup finds it
        // ambiguous. A definite script must have traits, for its type is what gets pushed.
        if (script && script != DomainLookup::ambiguousScript()) {
            type = script->declaringTraits();
            if (!type)
                failVerification(kErrCorruptAbc);
        }
        push(type, true);
        reportWithOperand(pc, opcode, int32_t(operands[0]), type);
        return true;
    }
    case OP_getslot: case OP_setslot: {
        // Reading swaps the object for the value; writing consumes the object and the value above
        // it and leaves nothing.
        checkStack(opcode == OP_getslot ? 1 : 2, opcode == OP_getslot ? 1 : 0);
        FrameValue& object = f.peek(opcode == OP_getslot ? 0 : 1);
        // Must come before the bindings are used: it rejects an unknown type, for which the next
        // line would follow a null pointer.
        checkSlot(object.traits, operands[0]);
        // Slot ids in the code start at 1 and the bindings count from 0, so operand 1 is slot 0.
        // checkSlot has excluded 0, so the subtraction cannot wrap.
        Traits* type = object.traits->getBindings()->slotType(operands[0] - 1);
        nullCheck(f.stackIndex(opcode == OP_getslot ? 0 : 1));
        if (opcode == OP_getslot) {
            pop();
            push(type);
        } else {
            // The value on top takes the slot's type before value and object are dropped together.
            coerceTop(type);
            popValues(2);
        }
        reportWithOperand(pc, opcode, int32_t(operands[0]), type);
        return true;
    }
    case OP_getglobalslot: case OP_setglobalslot: {
        Traits* global =
            globalScopeType(opcode == OP_getglobalslot ? kErrScopeObjectOutOfBounds : kErrNoGlobalScope);
        checkSlot(global, operands[0]);
        Traits* type = global->getBindings()->slotType(operands[0] - 1);
        if (opcode == OP_getglobalslot) {
            checkStack(0, 1);
            push(type);
        } else {
            checkStack(1, 0);
            coerceTop(type);
            pop();
        }
        reportWithOperand(pc, opcode, int32_t(operands[0]), type);
        return true;
    }
    case OP_getsuper: case OP_setsuper: {
        const Multiname& name = multinameAt(operands[0]);
        if (name.isAttribute())
            failVerification(kErrIllegalMultiname, m_core->newStringFromUtf8CString(opcodeInfo(opcode).name),
                             m_core->formatMultiname(&name));
        const int32_t parts = (name.isRuntimeName() ? 1 : 0) + (name.isRuntimeNamespace() ? 1 : 0);
        const bool isGet = opcode == OP_getsuper;
        checkStack(parts + (isGet ? 1 : 2), isGet ? 1 : 0);
        // The stored value lies above the run-time parts of the name and has to go before
        // popRuntimeParts can see them. With both parts present setsuper consumes four values:
        // object, namespace, name and value.
        if (!isGet)
            pop();
        popRuntimeParts(name);
        Traits* base = baseOfDeclarer();
        // After the pops above the object is on top. It is treated as an instance of the base
        // class, since the lookup starts there and not at the declaring class.
        coerceTop(base);
        pop();
        if (isGet) {
            // Stays null, meaning untyped, unless the base class has a slot or a getter under this
            // name.
            Traits* type = nullptr;
            const Binding b = bindingOf(base, name);
            if (isSlotBinding(b) || hasGetter(b))
                type = bindingType(base, b);
            push(type);
        }
        reportWithOperand(pc, opcode, int32_t(operands[0]), nullptr);
        return true;
    }
    default:
        return false;
    }
}

// Rules for calls and construction. From the top down the stack holds the arguments, the run-time
// parts of the name and then the receiver, so the receiver is at peek(argc + parts) and the pops
// run in that order.
bool BytecodeVerifier::applyCallRule(int32_t pc, uint8_t opcode, const uint32_t* operands)
{
    TypeFrame& f = *m_frame;
    // The argument count for opcodes whose first operand is a name or method index. Opcodes with
    // the count as their first operand read operands[0] instead and leave this unused.
    const int32_t argc = int32_t(operands[1]);
    switch (opcode) {
    case OP_callproperty: case OP_callproplex: case OP_callpropvoid:
        callProperty(pc, opcode, operands[0], argc);
        return true;
    case OP_call:
        // Two values besides the arguments: the function and the receiver.
        checkStack(int32_t(operands[0]) + 2, 1);
        popValues(int32_t(operands[0]) + 2);
        push(nullptr);
        reportWithOperand(pc, opcode, int32_t(operands[0]), nullptr);
        return true;
    case OP_construct: {
        checkStack(int32_t(operands[0]) + 1, 1);
        // The class lies beneath the arguments, so its type has to be read before they are popped.
        Traits* instance = instanceTypeOf(f.peek(int32_t(operands[0])).traits);
        popValues(int32_t(operands[0]) + 1);
        push(instance, true);
        reportWithOperand(pc, opcode, int32_t(operands[0]), instance);
        return true;
    }
    case OP_callmethod:
        // None of the paths in this case verifies: id 0, a typed receiver and an untyped receiver
        // each end in failVerification. Since that call does not return, control does not run on
        // into the callstatic rule.
        checkStack(argc + 1, 1);
        if (operands[0] == 0)
            failVerification(kErrDispIdZero);
        if (Traits* receiver = f.peek(argc).traits)
            failVerification(kErrIllegalEarlyBinding, typeName(receiver));
        failVerification(kErrCorruptAbc);
    case OP_callstatic: {
        checkStack(argc + 1, 1);
        // Only a method whose environment the block already made can be
        // called directly.
        const int32_t index = int32_t(operands[0]);
        MethodEnv* env = m_abcEnv && index < m_pool->methodCount() ? m_abcEnv->methodEnv(index) : nullptr;
        if (!env)
            failVerification(kErrCorruptAbc);
        MethodInfo* callee = env->method();
        // The flag is required of the callee because the call goes straight to its code; a
        // function without it is refused by name, together with the calling method.
        if (!(callee->flags2() & MethodInfo::kBoundToDeclarer))
            failVerification(kErrUnboundFunction, callee->qualifiedName(), m_method->qualifiedName());
        checkCallArguments(callee, argc);
        nullCheck(f.stackIndex(argc));
        Traits* result = callee->getMethodSignature()->returnType();
        // Reported while receiver and arguments are still in the frame, so the listener can find
        // them; the pops follow.
        m_listener->onMethodCall(f, pc, opcode, callee, index, argc, result);
        popValues(argc + 1);
        push(result);
        return true;
    }
    case OP_callsuper: case OP_callsupervoid: {
        const Multiname& name = multinameAt(operands[0]);
        if (name.isAttribute())
            failVerification(kErrIllegalMultiname, m_core->newStringFromUtf8CString(opcodeInfo(opcode).name),
                             m_core->formatMultiname(&name));
        const int32_t parts = (name.isRuntimeName() ? 1 : 0) + (name.isRuntimeNamespace() ? 1 : 0);
        checkStack(argc + parts + 1, opcode == OP_callsuper ? 1 : 0);
        // Fails if the declaring class has no base, so base is not null in the rest of this case.
        Traits* base = baseOfDeclarer();
        Traits* result = nullptr;
        const Binding b = bindingOf(base, name);
        // Only a method binding gives a known result type. With another kind of binding, or none,
        // the call is accepted and its result is untyped.
        if (isMethodBinding(b)) {
            MethodInfo* callee = methodOf(base, methodIdOf(b));
            if (!callee)
                failVerification(kErrCorruptAbc);
            if (!callee->isResolved())
                callee->resolveSignature(m_toplevel);
            result = callee->getMethodSignature()->returnType();
        }
        // The receiver is coerced last, because it becomes the top of the stack only when
        // arguments and name parts are gone.
        popValues(argc);
        popRuntimeParts(name);
        coerceTop(base);
        pop();
        if (opcode == OP_callsuper)
            push(result);
        reportWithOperands(pc, opcode, int32_t(operands[0]), argc, result);
        return true;
    }
    case OP_constructsuper: {
        const int32_t count = int32_t(operands[0]);
        checkStack(count + 1, 0);
        Traits* base = baseOfDeclarer();
        // A base without an initializer puts no demands on the arguments. With one, a wrong count
        // fails verification and the arguments are coerced to its parameter types.
        if (MethodInfo* init = base->init())
            checkCallArguments(init, count);
        // The receiver is below count arguments, so stackIndex(count) is its place; for two
        // arguments that is two below the top.
        coerce(f.stackIndex(count), base);
        popValues(count + 1);
        reportWithOperand(pc, opcode, count, nullptr);
        return true;
    }
    case OP_constructprop: {
        const Multiname& name = multinameAt(operands[0]);
        if (name.isAttribute())
            failVerification(kErrIllegalMultiname, m_core->newStringFromUtf8CString("constructprop"),
                             m_core->formatMultiname(&name));
        const int32_t parts = (name.isRuntimeName() ? 1 : 0) + (name.isRuntimeNamespace() ? 1 : 0);
        checkStack(argc + parts + 1, 1);
        Traits* objectType = f.peek(argc + parts).traits;
        // A class found as a constant slot of the object gives away the type of the new instance.
        // Other bindings may change or be unknown, and then the result stays untyped.
        const Binding b = bindingOf(objectType, name);
        Traits* instance = nullptr;
        if (bindingKind(b) == BindingKind::ConstSlot)
            instance = instanceTypeOf(bindingType(objectType, b));
        popValues(argc);
        popRuntimeParts(name);
        pop();
        // Marked as not null only if the instance type is known.
        push(instance, instance != nullptr);
        reportWithOperands(pc, opcode, int32_t(operands[0]), argc, instance);
        return true;
    }
    case OP_applytype:
        checkStack(int32_t(operands[0]) + 1, 1);
        popValues(int32_t(operands[0]) + 1);
        push(nullptr, true);
        reportWithOperand(pc, opcode, int32_t(operands[0]), nullptr);
        return true;
    default:
        return false;
    }
}

// Rules for instructions that create functions, classes, scopes and literals. Unlike
// checkPoolIndex, the checks on method, class and handler indexes here accept 0, because those
// tables are used from their first entry on.
bool BytecodeVerifier::applyCreationRule(int32_t pc, uint8_t opcode, const uint32_t* operands)
{
    TypeFrame& f = *m_frame;
    switch (opcode) {
    case OP_newfunction:
        if (operands[0] >= uint32_t(m_pool->methodCount()))
            failVerification(kErrMethodIndex, number(operands[0]), number(m_pool->methodCount()));
        checkStack(0, 1);
        // Reported before the push, so the listener sees the frame without the new function.
        reportWithOperand(pc, opcode, int32_t(operands[0]), m_types.function);
        push(m_types.function, true);
        return true;
    case OP_newclass: {
        if (operands[0] >= uint32_t(m_pool->classCount()))
            failVerification(kErrClassIndex, number(operands[0]), number(m_pool->classCount()));
        checkStack(1, 1);
        Traits* classTraits = m_pool->classAt(int32_t(operands[0]));
        coerceTop(m_types.classType);
        // The base class, coerced to the Class type, is still on top when the listener is called;
        // the new class takes over that same entry afterwards.
        reportWithOperand(pc, opcode, int32_t(operands[0]), classTraits);
        f.peek() = FrameValue{classTraits, true, false};
        return true;
    }
    case OP_newactivation: {
        if (!(m_method->flags() & MethodInfo::kNeedActivation))
            failVerification(kErrMissingFlag);
        checkStack(0, 1);
        // The signatures are resolved before the type enters the frame, since later rules read
        // slot types from it. A null result is tolerated and pushes an untyped value that is not
        // null.
        Traits* activation = m_method->activationTraits();
        if (activation)
            activation->resolveTraitsSignatures(m_toplevel);
        report(pc, opcode, activation);
        push(activation, true);
        return true;
    }
    case OP_newcatch: {
        // The operand selects an entry of the method's exception table, so a method without a
        // table cannot use this instruction at all.
        if (!m_handlers || operands[0] >= uint32_t(m_handlers->count()))
            failVerification(kErrMissingFlag);
        checkStack(0, 1);
        Traits* scope = m_handlers->at(int32_t(operands[0])).scopeTraits;
        push(scope, true);
        reportWithOperand(pc, opcode, int32_t(operands[0]), scope);
        return true;
    }
    case OP_newobject: {
        const int32_t count = int32_t(operands[0]);
        checkStack(2 * count, 1);
        for (int32_t i = 0; i < count; ++i) {
            // Names and values alternate with the value on top: for two pairs the names are at
            // peek 1 and 3 and the values at 0 and 2. Names have to be Strings already, values may
            // have whatever type they have.
            const FrameValue& key = f.peek(2 * i + 1);
            if (m_types.string && key.traits != m_types.string)
                failVerification(kErrIllegalOperandType, typeName(key.traits), typeName(m_types.string));
        }
        popValues(2 * count);
        push(m_types.object, true);
        reportWithOperand(pc, opcode, count, m_types.object);
        return true;
    }
    case OP_newarray:
        checkStack(int32_t(operands[0]), 1);
        popValues(int32_t(operands[0]));
        push(m_types.array, true);
        reportWithOperand(pc, opcode, int32_t(operands[0]), m_types.array);
        return true;
    default:
        return false;
    }
}

// Rules for loads from and stores to raw memory. The opcode alone tells the types: OP_lf32,
// OP_lf64, OP_sf32 and OP_sf64 handle a Number, the remaining ones an int.
bool BytecodeVerifier::applyMemoryRule(int32_t pc, uint8_t opcode)
{
    TypeFrame& f = *m_frame;
    if (isLoadOpcode(opcode)) {
        checkStack(1, 1);
        // The address takes the int type before it is replaced by the loaded value.
        coerceTop(m_types.intType);
        pop();
        const bool isFloat = opcode == OP_lf32 || opcode == OP_lf64;
        push(isFloat ? m_types.number : m_types.intType, true);
        // A load is one byte long, so the next byte is the next opcode. A load directly followed
        // by the matching sign extension is reported as one sign-extending load. The frame is the
        // same in both cases, an int on top. At the end of the code 0 is used, so nothing is read
        // past it.
        const uint8_t next = pc + 1 < m_codeLength ? m_code[pc + 1] : 0;
        if (opcode == OP_li8 && next == OP_sxi8)
            report(pc, OP_lix8, m_types.intType);
        else if (opcode == OP_li16 && next == OP_sxi16)
            report(pc, OP_lix16, m_types.intType);
        else
            report(pc, opcode, f.peek().traits);
        return true;
    }
    if (opcode >= OP_si8 && opcode <= OP_sf64) {
        checkStack(2, 0);
        const bool isFloat = opcode == OP_sf32 || opcode == OP_sf64;
        // The address is on top and the value to store beneath it, so the value is handled first,
        // as the lower operand is in the arithmetic rules.
        coerce(f.stackIndex(1), isFloat ? m_types.number : m_types.intType);
        coerce(f.stackIndex(0), m_types.intType);
        popValues(2);
        report(pc, opcode, nullptr);
        return true;
    }
    return false;
}

// ---- Early binding ------------------------------------------------------------------

void BytecodeVerifier::callProperty(int32_t pc, uint8_t opcode, uint32_t nameIndex, int32_t argc)
{
    // Tries to turn a call by name into something more direct, in this order: a typed twin of the
    // method, the method itself, or a class called as a conversion. What fails is reported with
    // its name. The helpers coerce arguments and report the call but leave the stack depth alone;
    // the pops and the push of the result happen here once for all outcomes.
    TypeFrame& f = *m_frame;
    const Multiname& name = multinameAt(nameIndex);
    if (name.isAttribute())
        failVerification(kErrIllegalMultiname, m_core->newStringFromUtf8CString(opcodeInfo(opcode).name),
                         m_core->formatMultiname(&name));
    const int32_t parts = (name.isRuntimeName() ? 1 : 0) + (name.isRuntimeNamespace() ? 1 : 0);
    checkStack(argc + parts + 1, opcode == OP_callpropvoid ? 0 : 1);
    // Read before the arguments are popped, since the receiver lies below them and below the parts
    // of the name.
    Traits* objectType = f.peek(argc + parts).traits;
    // A name with run-time parts is not known yet, so it cannot be bound. A method binding implies
    // a receiver type that is not null, because bindingOf answers kBindingNone for a null type.
    const Binding b = parts == 0 ? bindingOf(objectType, name) : kBindingNone;
    Traits* result = nullptr;
    bool bound = false;
    // The twin takes precedence over the ordinary method. Its arguments have been matched already
    // when an id comes back.
    const uint32_t fastId = parts == 0 ? underscoredMethod(objectType, name, argc) : kNoMethod;
    if (fastId != kNoMethod) {
        bound = bindCallToMethod(pc, opcode, objectType, fastId, argc);
        if (bound)
            result = methodOf(objectType, fastId)->getMethodSignature()->returnType();
    } else if (isMethodBinding(b)) {
        bound = bindCallToMethod(pc, opcode, objectType, methodIdOf(b), argc);
        if (bound)
            result = methodOf(objectType, methodIdOf(b))->getMethodSignature()->returnType();
    } else if (bindingKind(b) == BindingKind::ConstSlot && argc == 1) {
        // A constant slot may hold a class, and a class called with a single argument is a
        // conversion. After success the argument's entry carries the result type, which is why it
        // is read from the top of the stack before the pops.
        bound = bindCallToClass(pc, opcode, objectType, slotIndexOf(b), argc);
        if (bound)
            result = f.peek().traits;
    }
    if (!bound)
        reportWithOperands(pc, opcode, int32_t(nameIndex), argc, nullptr);
    const bool resultNotNull = bound && argc == 1 && isNeverNull(result);
    // Common to bound and unbound calls: arguments, name parts and receiver leave, and a result is
    // pushed unless the opcode discards it.
    popValues(argc);
    popRuntimeParts(name);
    pop();
    if (opcode != OP_callpropvoid)
        push(result, resultNotNull);
}

// Only a resolved type has its methods in its bindings.
MethodInfo* BytecodeVerifier::methodOf(Traits* type, uint32_t dispatchId)
{
    if (!type->isResolved())
        return nullptr;
    const TraitsBindings* bindings = type->getBindings();
    // An id outside the table gives null, so callers test the pointer instead of the range.
    return dispatchId < bindings->methodCount() ? bindings->method(dispatchId) : nullptr;
}

// Binds a call to a method of a known type. A false answer comes before any coercion or report, so
// the caller can still treat the call as unbound without undoing anything.
bool BytecodeVerifier::bindCallToMethod(int32_t pc, uint8_t opcode, Traits* type, uint32_t dispatchId, int32_t argc)
{
    MethodInfo* callee = methodOf(type, dispatchId);
    if (!callee)
        return false;
    if (!callee->isResolved())
        callee->resolveSignature(m_toplevel);
    const MethodSignature* s = callee->getMethodSignature();
    const bool takesExtra = callee->flags() & (MethodInfo::kNeedRest | MethodInfo::kNeedArguments | MethodInfo::kIgnoreRest);
    // An argument count that does not fit is no verification error here, in contrast to
    // checkCallArguments. Methods flagged as taking extra arguments have no upper limit.
    if (argc < s->requiredParamCount() || (argc > s->paramCount() && !takesExtra))
        return false;
    TypeFrame& f = *m_frame;
    // Parameters are numbered from 1 and the last argument is on top: with three arguments,
    // parameter 1 is two below the top and parameter 3 is the top. Arguments past the declared
    // parameters keep their types.
    for (int32_t i = 1; i <= argc && i <= s->paramCount(); ++i)
        coerce(f.stackIndex(argc - i), s->paramType(i));
    nullCheck(f.stackIndex(argc));
    // The listener gets the dispatch id in place of the name, and an opcode that tells calls
    // through an interface from calls on a class.
    m_listener->onMethodCall(f, pc, type->isInterface() ? OP_callinterface : OP_callmethod, callee,
                             int32_t(dispatchId), argc, s->returnType());
    // The call was reported as one that yields a value, so callpropvoid needs a further pop for
    // the listener. The frame itself gets no such value, as callProperty does not push one.
    if (opcode == OP_callpropvoid)
        report(pc, OP_pop, nullptr);
    return true;
}

// Math and String keep typed twins of some methods under the name with a
// "_" before it: a Math twin serves numeric arguments of its exact count, a
// String twin arguments of its declared types.
uint32_t BytecodeVerifier::underscoredMethod(Traits* type, const Multiname& name, int32_t argc)
{
    // For Math the receiver is the class object, so its class traits are compared; for String the
    // receiver is an instance.
    const bool isMath = type && type == m_core->builtinTraits().classTraits(BuiltinTraits::ClassType::Math);
    const bool isString = type && type == m_types.string;
    if ((!isMath && !isString) || !name.name())
        return kNoMethod;
    // A call of `max` is looked up as `_max`. The name is interned before it is used as a key in
    // the bindings.
    String* underscored = m_core->internStringObject(m_core->concatStrings(m_core->internCString("_"), name.name()));
    Namespace* found = nullptr;
    TraitsBindings* bindings = type->getBindings();
    const Binding b = bindings->names().getName(underscored, found);
    MethodInfo* twin = isMethodBinding(b) ? methodOf(type, methodIdOf(b)) : nullptr;
    if (!twin)
        return kNoMethod;
    if (!twin->isResolved())
        twin->resolveSignature(m_toplevel);
    const MethodSignature* s = twin->getMethodSignature();
    TypeFrame& f = *m_frame;
    if (isMath) {
        // Optional parameters are not filled in for a Math twin: one that declares two parameters
        // is passed over for a call with one or three arguments.
        if (argc != s->paramCount())
            return kNoMethod;
        for (int32_t i = 1; i <= argc; ++i) {
            if (!isNumeric(f.peek(argc - i).traits))
                return kNoMethod;
        }
        return methodIdOf(b);
    }
    if (argc < s->requiredParamCount() || argc > s->paramCount())
        return kNoMethod;
    for (int32_t i = 1; i <= argc; ++i) {
        // Requires the identical type, not a subtype, so an untyped argument is enough to send the
        // call to the ordinary method.
        if (f.peek(argc - i).traits != s->paramType(i))
            return kNoMethod;
    }
    return methodIdOf(b);
}

// A call of a builtin class is its conversion; a call of another class
// coerces to its instances' type.
bool BytecodeVerifier::bindCallToClass(int32_t pc, uint8_t opcode, Traits* type, uint32_t slot, int32_t argc)
{
    // The slot's type counts as a class when it has instance traits. Otherwise the answer is
    // false, with nothing changed, and the call stays unbound.
    Traits* classType = type->getBindings()->slotType(slot);
    if (!classType || !classType->instanceTraits() || argc != 1)
        return false;
    const BuiltinTraits& builtins = m_core->builtinTraits();
    struct Conversion {
        BuiltinTraits::ClassType classType;
        uint8_t opcode;
        Traits* result;
    };
    const Conversion conversions[] = {
        {BuiltinTraits::ClassType::Int, OP_convert_i, m_types.intType},
        {BuiltinTraits::ClassType::Uint, OP_convert_u, m_types.uintType},
        {BuiltinTraits::ClassType::Number, OP_convert_d, m_types.number},
        {BuiltinTraits::ClassType::Boolean, OP_convert_b, m_types.boolean},
        {BuiltinTraits::ClassType::String, OP_convert_s, m_types.string},
    };
    TypeFrame& f = *m_frame;
    for (const Conversion& c : conversions) {
        // The conversion is reported while the frame still shows the argument's old type, and the
        // entry is rewritten afterwards.
        if (builtins.classTraits(c.classType) == classType) {
            report(pc, c.opcode, c.result);
            f.peek() = FrameValue{c.result, true, false};
            if (opcode == OP_callpropvoid)
                report(pc, OP_pop, nullptr);
            return true;
        }
    }
    Traits* instance = classType->instanceTraits();
    // The target is passed as the type; the operand is a plain 0 because there is no name index
    // for it. Unlike the conversions above, a coercion lets null through, so the argument's own
    // not-null flag is kept.
    reportWithOperand(pc, OP_coerce, 0, instance);
    f.peek() = FrameValue{instance, f.peek().notNull, false};
    if (opcode == OP_callpropvoid)
        report(pc, OP_pop, nullptr);
    return true;
}

// Replaces an object, and the run-time parts above it, by the value of a property. It serves both
// getproperty and getlex, and callers must have checked the stack for the object and its name
// parts.
void BytecodeVerifier::getProperty(int32_t pc, uint32_t nameIndex)
{
    TypeFrame& f = *m_frame;
    const Multiname& name = multinameAt(nameIndex);
    Traits* element = nullptr;
    // Has to be asked while the index is still on top and the object below it. The order of the
    // conditions matters: without a run-time name there need not be a second value to peek at.
    const bool indexed = isIndexName(name) && indexedElementType(f.peek(0), f.peek(1), element);
    popRuntimeParts(name);
    nullCheck(f.stackIndex());
    FrameValue object = f.peek();
    // Taken after the parts are popped, when the object is the top. A vector access has a run-time
    // name, so it goes without a binding and depends on the element type found above.
    const Binding b = name.isRuntime() ? kBindingNone : bindingOf(object.traits, name);
    Traits* type = nullptr;
    if (indexed) {
        type = element;
        reportWithOperand(pc, OP_getproperty, int32_t(nameIndex), type);
    } else if (isSlotBinding(b)) {
        type = bindingType(object.traits, b);
        // The operand is turned back into the form the bytecode uses, starting at 1, so slot 0 is
        // reported as 1, the same as for an explicit getslot.
        reportWithOperand(pc, OP_getslot, int32_t(slotIndexOf(b)) + 1, type);
    } else if (hasGetter(b)) {
        type = bindingType(object.traits, b);
        reportWithOperand(pc, OP_getproperty, int32_t(nameIndex), type);
    } else {
        reportWithOperand(pc, OP_getproperty, int32_t(nameIndex), nullptr);
    }
    pop();
    push(type);
}

// Stores the top of the stack into a property. The object is below the value and the run-time
// parts, which puts it at peek(parts + 1).
void BytecodeVerifier::setProperty(int32_t pc, uint8_t opcode, uint32_t nameIndex)
{
    TypeFrame& f = *m_frame;
    const Multiname& name = multinameAt(nameIndex);
    const int32_t parts = (name.isRuntimeName() ? 1 : 0) + (name.isRuntimeNamespace() ? 1 : 0);
    checkStack(parts + 2, 0);
    // The object is checked in place, under the value and the name, so that neither has to be
    // moved.
    nullCheck(f.stackIndex(parts + 1));
    Traits* objectType = f.peek(parts + 1).traits;
    const Binding b = parts == 0 ? bindingOf(objectType, name) : kBindingNone;
    // A variable slot can be written directly. A constant one can be only through initproperty
    // inside the initializer of the object's own type; otherwise the store is reported by name,
    // without a slot.
    const bool writable = bindingKind(b) == BindingKind::VarSlot ||
                          (bindingKind(b) == BindingKind::ConstSlot && opcode == OP_initproperty &&
                           m_method->isInitializerOf(objectType));
    Traits* element = nullptr;
    if (writable) {
        Traits* type = bindingType(objectType, b);
        coerceTop(type);
        reportWithOperand(pc, OP_setslot, int32_t(slotIndexOf(b)) + 1, type);
    } else if (isIndexName(name) && indexedElementType(f.peek(1), f.peek(2), element) && isNumeric(element)) {
        // Only the numeric vectors store their elements unboxed.
        coerceTop(element);
        reportWithOperand(pc, opcode, int32_t(nameIndex), element);
    } else {
        reportWithOperand(pc, opcode, int32_t(nameIndex), nullptr);
    }
    // Value, name parts, object: the reverse of the order in which they were pushed.
    pop();
    popRuntimeParts(name);
    pop();
}

// An element of a vector read or written through a numeric index has the
// vector's element type: the numeric vectors always, object vectors only in
// code of a block of the later version, whose element reads are typed.
// Answers false when the access is not such an indexed one.
bool BytecodeVerifier::indexedElementType(const FrameValue& index, const FrameValue& object, Traits*& element)
{
    // Gives up when the index is not an int, uint or Number, or when the object's type is unknown.
    // On a false answer element keeps the caller's value.
    if (!isNumeric(index.traits) || !object.traits)
        return false;
    const BuiltinTraits& builtins = m_core->builtinTraits();
    // A true answer with a null element is valid: it describes a vector of untyped elements.
    // Callers therefore have to look at the returned flag and not at element. A typed object
    // vector is recognised by its type parameter together with its base, the general object
    // vector.
    Traits* vector = object.traits;
    if (vector == builtins.instanceTraits(BuiltinType::VectorInt))
        element = m_types.intType;
    else if (vector == builtins.instanceTraits(BuiltinType::VectorUint))
        element = m_types.uintType;
    else if (vector == builtins.instanceTraits(BuiltinType::VectorDouble))
        element = m_types.number;
    else if (m_pool->versionWord() != AbcReader::kVersion47_12)
        return false;
    else if (vector == builtins.instanceTraits(BuiltinType::VectorObject))
        element = nullptr;
    else if (vector->typeParameter() && vector->base() == builtins.instanceTraits(BuiltinType::VectorObject))
        element = vector->typeParameter();
    else
        return false;
    return true;
}

// The scope entry that binds a plain name, searched at verification time;
// what cannot be bound is looked up by name at run time.
Traits* BytecodeVerifier::staticScopeSearch(int32_t pc, uint8_t opcode, uint32_t nameIndex)
{
    // Searches from the innermost scope outward and pushes the object found. The order is local
    // entries, outer scopes, then scripts of the domain. Each success reports how to reach the
    // object directly, at the pc of the instruction being verified.
    TypeFrame& f = *m_frame;
    const Multiname& name = multinameAt(nameIndex);
    const bool searchable = !name.isRuntime() && !name.isAttribute();
    const ScopeTypes* outer = outerScope();
    const int32_t outers = outerCount();
    // Once set, the remaining steps are skipped: what an inner with scope or a run-time name
    // refers to is known at run time alone, so a match further out could be the wrong one.
    bool dynamic = !searchable;
    // Without outer scopes entry 0 is the global object and is left to the domain lookup below.
    // With scopeDepth 3 the loop then visits 2 and 1; with outer scopes it goes down to 0.
    for (int32_t i = f.scopeDepth - 1; !dynamic && i >= (outers == 0 ? 1 : 0); --i) {
        const FrameValue scope = f.scopeEntry(i);
        if (scope.isWith) {
            dynamic = true;
        } else if (bindingOf(scope.traits, name) != kBindingNone) {
            reportWithOperand(pc, OP_getscopeobject, i, scope.traits);
            push(scope.traits, true);
            return scope.traits;
        }
    }
    // Entry 0 of the outer scopes is the global object, so this loop ends at 1. outer is not null
    // inside it, since outers would otherwise be 0.
    for (int32_t i = outers - 1; !dynamic && i >= 1; --i) {
        if (outer->isWithScope(i)) {
            dynamic = true;
        } else if (bindingOf(outer->entryTraits(i), name) != kBindingNone) {
            Traits* type = outer->entryTraits(i);
            reportWithOperand(pc, OP_getouterscope, i, type);
            push(type, true);
            return type;
        }
    }
    if (!dynamic && m_pool->domain()) {
        Namespace* found = nullptr;
        MethodInfo* script = DomainLookup::lookupScriptInDomainsByMultiname(m_pool->domain(), name, found);
        // The outermost entry of the whole chain, found in the outer scopes if there are some and
        // in this frame if not. It is null when neither has an entry.
        Traits* global = outers > 0 ? outer->entryTraits(0) : (f.scopeDepth > 0 ? f.scopeEntry(0).traits : nullptr);
        if (script && script != DomainLookup::ambiguousScript() && script->declaringTraits()) {
            Traits* type = script->declaringTraits();
            // If the defining script is the one whose global object is already in the chain, that
            // entry can be fetched directly; a definition of another script has to go through
            // finddef.
            if (type == global) {
                if (outers == 0)
                    report(pc, OP_getglobalscope, type);
                else
                    reportWithOperand(pc, OP_getouterscope, 0, type);
            } else {
                reportWithOperand(pc, OP_finddef, int32_t(nameIndex), type);
            }
            push(type, true);
            return type;
        }
    }
    // When nothing inside could hold the name, the search at run time can start at the global
    // object, and the shorter form is reported. After a with scope or a run-time name the original
    // opcode stays, so that the whole chain is searched.
    const uint8_t globalForm = opcode == OP_findproperty ? uint8_t(OP_findpropglobal) : uint8_t(OP_findpropglobalstrict);
    reportWithOperand(pc, dynamic ? opcode : globalForm, int32_t(nameIndex), m_types.object);
    popRuntimeParts(name);
    push(m_types.object, true);
    return m_types.object;
}

// ---- Frame operations -----------------------------------------------------------------

void BytecodeVerifier::checkStack(int32_t pops, int32_t pushes)
{
    // Checks an instruction as a whole before the frame is changed, so a failure is found with the
    // frame as it was. Rules also depend on it before they peek.
    if (pops > m_frame->stackDepth)
        failVerification(kErrStackUnderflow);
    // Computed in 64 bits so that large counts from the code cannot overflow. At depth 4, taking 2
    // and giving 1 leaves 3, which must not exceed the method's maximum.
    if (int64_t(m_frame->stackDepth) - pops + pushes > m_signature->maxStack())
        failVerification(kErrStackOverflow);
}

// Callers need not pass the flag for numbers and Booleans; their types alone make the value not
// null.
void BytecodeVerifier::push(Traits* type, bool notNull) { pushValue(FrameValue{type, notNull || isNeverNull(type), false}); }

void BytecodeVerifier::pushValue(const FrameValue& value)
{
    if (m_frame->stackDepth >= m_signature->maxStack())
        failVerification(kErrStackOverflow);
    m_frame->stackEntry(m_frame->stackDepth++) = value;
}

FrameValue BytecodeVerifier::pop()
{
    if (m_frame->stackDepth == 0)
        failVerification(kErrStackUnderflow);
    return m_frame->stackEntry(--m_frame->stackDepth);
}

// Drops the values by lowering the depth, without looking at their types.
void BytecodeVerifier::popValues(int32_t count)
{
    if (count > m_frame->stackDepth)
        failVerification(kErrStackUnderflow);
    m_frame->stackDepth -= count;
}

// The name is popped first, then the namespace.
void BytecodeVerifier::popRuntimeParts(const Multiname& name)
{
    if (name.isRuntimeName()) {
        const FrameValue value = pop();
        // A String is demanded when the name is a qualified one. Other run-time names may be
        // indexes, as in an access to a vector, and are accepted with their type unchecked.
        if (name.isQualified() && m_types.string && value.traits != m_types.string)
            failVerification(kErrIllegalOperandType, typeName(value.traits), typeName(m_types.string));
    }
    if (name.isRuntimeNamespace()) {
        const FrameValue value = pop();
        if (m_types.ns && value.traits != m_types.ns)
            failVerification(kErrIllegalOperandType, typeName(value.traits), typeName(m_types.ns));
    }
}

// Makes sure a value is not null, reporting a check just once: the flag set at the end stays with
// the entry, so a second use of the same value needs no further check.
void BytecodeVerifier::nullCheck(int32_t valueIndex)
{
    FrameValue& value = m_frame->value(valueIndex);
    if (value.notNull)
        return;
    m_listener->onNullCheck(*m_frame, valueIndex);
    value.notNull = true;
}

// Records that a value now has the target type. Nothing is rejected here; the listener learns of
// the conversion, and a null target makes the value untyped.
void BytecodeVerifier::coerce(int32_t valueIndex, Traits* target)
{
    FrameValue& value = m_frame->value(valueIndex);
    // Called before the entry changes, so the listener can still read the source type from the
    // frame.
    m_listener->onCoerce(*m_frame, valueIndex, target);
    value.traits = target;
    // A value known not to be null stays so after the coercion, and a target such as int makes it
    // so in its own right.
    value.notNull = value.notNull || isNeverNull(target);
    value.isWith = false;
}

void BytecodeVerifier::coerceTop(Traits* target) { coerce(m_frame->stackIndex(), target); }

// The three report methods pass the frame in its current state. Whether a rule calls them before
// or after its pops and pushes therefore decides what the listener sees, and moving such a call
// changes its input.
void BytecodeVerifier::report(int32_t pc, uint8_t opcode, Traits* type)
{
    m_listener->onInstruction(*m_frame, pc, opcode, type);
}

void BytecodeVerifier::reportWithOperand(int32_t pc, uint8_t opcode, int32_t operand, Traits* type)
{
    m_listener->onInstructionWithOperand(*m_frame, pc, opcode, operand, type);
}

void BytecodeVerifier::reportWithOperands(int32_t pc, uint8_t opcode, int32_t first, int32_t second, Traits* type)
{
    m_listener->onInstructionWithOperands(*m_frame, pc, opcode, first, second, type);
}

// ---- Look-ups -------------------------------------------------------------------------

const Multiname& BytecodeVerifier::multinameAt(uint32_t index)
{
    // Index 0 is refused along with those past the end, so the reference returned belongs to a
    // real entry.
    checkPoolIndex(index, m_pool->multinameCount());
    return *m_pool->precomputedMultiname(int32_t(index));
}

// Vector.<T> names resolve to the instantiation, made here when no code has
// made it yet.
Traits* BytecodeVerifier::resolveTypeName(uint32_t index)
{
    // Called for the index check alone; the name it returns is not used.
    multinameAt(index);
    return m_pool->resolveTypeName(int32_t(index), m_toplevel);
}

uintptr_t BytecodeVerifier::bindingOf(Traits* type, const Multiname& name)
{
    // An unknown type, null and void have no properties to look up. The guard lets callers pass
    // the type of a frame entry as it is.
    if (!type || type == m_types.null || type == m_types.voidType)
        return kBindingNone;
    return m_toplevel->getBinding(type, name);
}

// The type of a property: that of the slot, or the return type of the getter. Null means untyped
// and covers bindings that are neither. type must not be null, which holds when the binding came
// from bindingOf and is not kBindingNone.
Traits* BytecodeVerifier::bindingType(Traits* type, uintptr_t binding)
{
    TraitsBindings* bindings = type->getBindings();
    if (isSlotBinding(binding))
        return bindings->slotType(slotIndexOf(binding));
    if (hasGetter(binding)) {
        MethodInfo* getter = methodOf(type, getterIdOf(binding));
        if (!getter)
            return nullptr;
        // The return type is part of the signature, which has to be resolved before it can be
        // read.
        if (!getter->isResolved())
            getter->resolveSignature(m_toplevel);
        return getter->getMethodSignature()->returnType();
    }
    return nullptr;
}

// The strict counterpart of the test in bindCallToMethod, for calls whose target is fixed by the
// instruction: a wrong argument count fails verification.
void BytecodeVerifier::checkCallArguments(MethodInfo* callee, int32_t argc)
{
    if (!callee->isResolved())
        callee->resolveSignature(m_toplevel);
    const MethodSignature* s = callee->getMethodSignature();
    const bool takesExtra = callee->flags() & (MethodInfo::kNeedRest | MethodInfo::kNeedArguments | MethodInfo::kIgnoreRest);
    if (argc < s->requiredParamCount() || (argc > s->paramCount() && !takesExtra))
        failVerification(kErrArgumentCount, callee->qualifiedName(), number(s->requiredParamCount()), number(argc));
    // The first parameter belongs to the deepest argument, hence argc - i: with two arguments,
    // parameter 1 is at depth 1 and parameter 2 on top.
    for (int32_t i = 1; i <= argc && i <= s->paramCount(); ++i)
        coerce(m_frame->stackIndex(argc - i), s->paramType(i));
}

// Guards direct slot access. After it returns, type is not null and slotId - 1 is a valid index
// into the slots.
void BytecodeVerifier::checkSlot(Traits* type, uint32_t slotId)
{
    // Slot numbers are accepted for types of the pool being verified; a type of another pool has
    // to be reached by name.
    if (!type || type->pool() != m_pool || type == m_types.null || type == m_types.voidType)
        failVerification(kErrIllegalEarlyBinding, typeName(type));
    const uint32_t count = type->getBindings()->slotCount();
    // Ids run from 1 to the count inclusive: a type with 3 slots accepts 1, 2 and 3.
    if (slotId == 0 || slotId > count)
        failVerification(kErrSlotOutOfRange, number(slotId), number(count), typeName(type));
}

// A scope recorded for the method itself goes before the one of its declaring type. The result is
// null if neither exists.
const ScopeTypes* BytecodeVerifier::outerScope() const
{
    if (ScopeTypes* scope = m_method->declaringScope())
        return scope;
    Traits* declarer = m_method->declaringTraits();
    return declarer ? declarer->declaringScope() : nullptr;
}

// Counts the visible outer scopes, which may be fewer than the recorded entries that pushscope
// compares against.
int32_t BytecodeVerifier::outerCount() const
{
    const ScopeTypes* outer = outerScope();
    return outer ? outer->visibleCount() : 0;
}

// The global object is the outermost entry of the chain: the first outer scope or, without one,
// the first entry pushed by this method. The result may be null if that entry is untyped.
Traits* BytecodeVerifier::globalScopeType(int32_t failId)
{
    if (outerCount() > 0)
        return outerScope()->entryTraits(0);
    if (m_frame->scopeDepth == 0) {
        // The two errors take different values: kErrNoGlobalScope none, the other the index that
        // was out of range, here 0.
        if (failId == kErrNoGlobalScope)
            failVerification(failId);
        failVerification(failId, number(0));
    }
    return m_frame->scopeEntry(0).traits;
}

// Does not return null, so callers use the result without a test. A method without a declaring
// type is refused in the same way as one whose type has no base.
Traits* BytecodeVerifier::baseOfDeclarer()
{
    Traits* declarer = m_method->declaringTraits();
    Traits* base = declarer ? declarer->base() : nullptr;
    if (!base)
        failVerification(kErrIllegalSuper, m_method->qualifiedName());
    return base;
}

// Identifies the types whose values cannot be null. push and coerce use it to set the flag, and
// the rules for `as` use it to avoid a type that could not hold a null result. An unknown type
// answers false.
bool BytecodeVerifier::isNeverNull(const Traits* type) const
{
    return type && (type == m_types.boolean || type == m_types.intType || type == m_types.number ||
                    type == m_types.uintType);
}

// The types of isNeverNull without Boolean. An unknown type is not numeric, so it blocks the
// vector and Math shortcuts.
bool BytecodeVerifier::isNumeric(const Traits* type) const
{
    return type && (type == m_types.intType || type == m_types.number || type == m_types.uintType);
}

// The instances' type of a class type, with Object standing for the types
// whose values are never null and for void.
Traits* BytecodeVerifier::instanceTypeOf(Traits* classType)
{
    // Null stands for a class that is unknown or has no instance type; callers then treat the
    // result as untyped or choose a type themselves.
    Traits* instance = classType ? classType->instanceTraits() : nullptr;
    if (instance && (isNeverNull(instance) || instance == m_types.voidType))
        return m_types.object;
    return instance;
}

// Register 0 is valid. The comparison is unsigned, so the later casts of the index to int32_t
// yield a value inside the range.
void BytecodeVerifier::checkRegister(uint32_t index)
{
    if (index >= uint32_t(m_signature->localCount()))
        failVerification(kErrInvalidRegister, number(index));
}

// Entry 0 of a pool cannot be named by an instruction, although it is part of the count: a count
// of 5 allows 1 to 4, and a count of 1 allows nothing.
void BytecodeVerifier::checkPoolIndex(uint32_t index, int32_t count)
{
    if (index == 0 || index >= uint32_t(count))
        failVerification(kErrPoolIndex, number(index), number(count));
}

// Reads one variable-length operand, seven bits per byte with the lowest first, and leaves p
// behind it. The bytes 0x96 0x01 give 0x16 + (1 << 7) = 22 + 128 = 150.
uint32_t BytecodeVerifier::readOperand(const uint8_t*& p)
{
    uint32_t value = 0;
    // Shifts of 0, 7, 14, 21 and 28 allow five bytes at most. The loop ends after the fifth even
    // if its high bit is set, and of that byte just the low four bits fit into the result.
    for (int shift = 0; shift < 35; shift += 7) {
        // Tested before each byte, so an operand cut off by the end of the code is an error and
        // not a read beyond it.
        if (p >= m_codeEnd)
            failVerification(kErrLastInstructionExceeded);
        const uint8_t byte = *p++;
        value |= uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return value;
}

} // namespace razuvez
