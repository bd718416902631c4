/*
 * Runs a method's bytecode one instruction at a time on atoms. interpretMethod lays out locals,
 * scopes, scope types and operand stack in one buffer, copies the arguments in, links the frame
 * into the core and starts a Dispatcher on the resulting Activation. The Dispatcher settles a few
 * opcodes in step and passes the others to family methods, which lean on helpers shared through
 * the frame link. In a method with handlers, a caught exception abandons the Dispatcher, and a new
 * one starts from the registers that enterHandler sets.
 */
#include "vm/exec/Interpreter.h"

#include <atomic>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <cstring>

#include "vm/abc/AbcData.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ExceptionHandlerTable.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/InstructionDecoder.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/Opcodes.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/NativeArgumentBuffer.h"
#include "vm/exec/RuntimeHelpers.h"
#include "vm/exec/ScopeChain.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {

namespace {

// Shares a word with a Traits address, whose lowest bit must therefore be zero. Readers have to
// clear the bit before they use the word as a pointer.
constexpr uintptr_t kWithScopeBit = 1;
constexpr int32_t kErrFilterNotSupported = 1123;
// This is 9007199254740991. Doubles count by ones up to there, so integer steps inside the bound
// give the same result as double arithmetic.
constexpr int64_t kLargestSteppedInteger = (int64_t(1) << 53) - 1;

// Everything an activation shares between its dispatch loop and the catch
// that restarts it. The loop keeps its registers to itself and writes only
// the position of the current instruction here; a handler starts from the
// registers set below.
struct Activation {
    MethodEnv* env;
    VmCore* core;
    Toplevel* toplevel;
    PoolObject* pool;
    MethodInfo* method;
    MethodSignature* signature;
    const uint8_t* codeStart;
    // One past the last code byte; it bounds the instruction listing of the trace.
    const uint8_t* codeEnd;
    // Local 0 is the receiver, followed by the declared parameters, then the rest or arguments
    // array if the method wants one.
    Atom* locals;
    Atom* scopes;
    // One word per scope entry: its Traits, bit 0 for a with scope; what new
    // functions and classes capture.
    uintptr_t* scopeTypes;
    // Address of the first operand. An empty stack has sp one word below it, because push raises
    // sp before it stores.
    Atom* stackBase;
    // Part of the core's chain of frames while the method runs, and the context that the aot
    // helpers receive. It dies with the activation, so the chain's head has to be put back before
    // the method returns.
    AotFrameLink link;

    // From here to globalScope are the starting registers of a Dispatcher. Its constructor copies
    // them, and they do not follow the running loop.
    const uint8_t* pc;
    Atom* sp;
    int32_t scopeDepth;
    // The lowest with scope among the method's own scopes, or null when there is none.
    Atom* withBase;
    Atom globalScope;
    // Byte offset from codeStart. It is kept here rather than in the Dispatcher because the
    // handler search needs it after the Dispatcher is gone, and the debugger is given its address.
    int32_t position;
};

Atom outerGlobal(MethodEnv* env)
{
    // Null stands for a method that captured no scopes; pushScope then makes the first scope
    // pushed the global one.
    ScopeChain* chain = env->scope();
    return chain && chain->size() > 0 ? chain->value(0) : nullObjectAtom;
}

int32_t intOf(VmCore* core, Atom a)
{
    // Integer atoms can be wider than 32 bits, so the cast keeps the low half: 4294967297 gives 1.
    if (isIntAtom(a))
        return int32_t(atomInt(a));
    if (isDoubleAtom(a))
        return VmCore::doubleToInt32Fast(atomDouble(a));
    // The unsigned conversion read as signed has the same 32 bits as a signed conversion, so one
    // core function serves intOf and uintOf.
    return int32_t(core->convertToUint32(a));
}

uint32_t uintOf(VmCore* core, Atom a) { return uint32_t(intOf(core, a)); }

// An index operand of the enumeration and switch instructions.
int32_t indexOf(Atom a)
{
    // Only number atoms carry an index. Other values are not converted and count as 0.
    if (isIntAtom(a))
        return int32_t(atomInt(a));
    return isDoubleAtom(a) ? VmCore::doubleToInt32Fast(atomDouble(a)) : 0;
}

bool isTruthy(Atom a)
{
    if (isBooleanAtom(a))
        return a == trueAtom;
    if (isIntAtom(a))
        return atomInt(a) != 0;
    return VmCore::convertToBoolean(a);
}

// a < b: true, false, or undefined when either side is NaN.
Atom lessThan(VmCore* core, Atom a, Atom b)
{
    if (isIntAtom(a) && isIntAtom(b))
        return booleanAtom(atomInt(a) < atomInt(b));
    if (isDoubleAtom(a) && isDoubleAtom(b)) {
        const double x = atomDouble(a), y = atomDouble(b);
        // Undefined is neither trueAtom nor falseAtom. Callers depend on this to make both a <= b
        // and a > b fail when a side is NaN.
        return std::isnan(x) || std::isnan(y) ? undefinedAtom : booleanAtom(x < y);
    }
    return core->compareLessThan(a, b);
}

bool looselyEqual(VmCore* core, Atom a, Atom b)
{
    if (isIntAtom(a) && isIntAtom(b))
        return a == b;
    // The doubles are compared, not the atoms, so a NaN differs even from itself and -0 equals 0.
    if (isDoubleAtom(a) && isDoubleAtom(b))
        return atomDouble(a) == atomDouble(b);
    return core->equals(a, b) == trueAtom;
}

Atom addValues(VmCore* core, Atom a, Atom b)
{
    // The sum is formed in 64 bits. One that the integer atom range cannot hold becomes a double
    // instead of wrapping around.
    if (isIntAtom(a) && isIntAtom(b)) {
        const int64_t sum = atomInt(a) + atomInt(b);
        return fitsArithmeticIntAtom(sum) ? intAtom(sum) : core->atomFromDouble(double(sum));
    }
    if (isDoubleAtom(a) && isDoubleAtom(b))
        return core->atomFromDouble(atomDouble(a) + atomDouble(b));
    // Mixed integer and double operands end up here too, along with strings and objects.
    return addAtoms(core, a, b);
}

Atom subtractValues(VmCore* core, Atom a, Atom b)
{
    if (isIntAtom(a) && isIntAtom(b)) {
        const int64_t difference = atomInt(a) - atomInt(b);
        return fitsArithmeticIntAtom(difference) ? intAtom(difference) : core->atomFromDouble(double(difference));
    }
    return core->atomFromDouble(core->convertToNumber(a) - core->convertToNumber(b));
}

double numberOf(VmCore* core, Atom a) { return isDoubleAtom(a) ? atomDouble(a) : core->convertToNumber(a); }

// A zero remainder of a negative dividend is -0, as the double operation
// gives it.
Atom moduloValues(VmCore* core, Atom a, Atom b)
{
    // A zero divisor is undefined for the integer operator, so it goes to fmod, which gives NaN.
    // For -7 and 3 the integer remainder -1 is final; for -6 and 3 it is 0 with a negative
    // dividend, so fmod has to produce the -0.
    if (isIntAtom(a) && isIntAtom(b) && atomInt(b) != 0) {
        const int64_t remainder = atomInt(a) % atomInt(b);
        if (remainder != 0 || atomInt(a) >= 0)
            return intAtom(remainder);
    }
    return core->atomFromDouble(std::fmod(numberOf(core, a), numberOf(core, b)));
}

Atom negateValue(VmCore* core, Atom a)
{
    // Zero is kept out because its negation is -0, which only a double can hold. The range check
    // sends a result too large for an integer atom to the double path as well.
    if (isIntAtom(a) && atomInt(a) != 0 && fitsArithmeticIntAtom(-atomInt(a)))
        return intAtom(-atomInt(a));
    return core->atomFromDouble(-numberOf(core, a));
}

Atom stepValue(VmCore* core, Atom a, int32_t delta)
{
    // The comparison is strict, so the stepped result still lies within the bound:
    // 9007199254740990 may step up to 9007199254740991, which itself goes on to the general path.
    if (isIntAtom(a) && (delta > 0 ? atomInt(a) < kLargestSteppedInteger : atomInt(a) > -kLargestSteppedInteger))
        return intAtom(atomInt(a) + delta);
    if (isDoubleAtom(a))
        return core->atomFromDouble(atomDouble(a) + delta);
    return core->offsetNumberAtom(core->numberAtom(a), delta);
}

Atom convertToInt(VmCore* core, Atom a) { return intAtom(intOf(core, a)); }

Atom convertToUint(VmCore* core, Atom a)
{
    // An integer already in the unsigned range is its own result. A negative one has to be
    // converted: -1 becomes 4294967295.
    if (isIntAtom(a) && atomIsUint32(a))
        return a;
    return VmCore::atomFromUint32(core->convertToUint32(a));
}

Atom convertToDouble(VmCore* core, Atom a) { return isDoubleAtom(a) ? a : core->numberAtom(a); }

Atom convertToBool(Atom a) { return isBooleanAtom(a) ? a : booleanAtom(isTruthy(a)); }

Atom coerceToStringValue(VmCore* core, Atom a)
{
    if (isStringAtom(a) || a == nullStringAtom)
        return a;
    // Coercion turns both null and undefined into the null string, while OP_convert_s hands them
    // to convertToString.
    if (isNullOrUndefined(a))
        return nullStringAtom;
    return core->convertToString(a)->toAtom();
}

Atom signExtend(VmCore* core, Atom a, int bits)
{
    // The left shift brings the sign bit of the narrow value to bit 31, and the signed right shift
    // spreads it. With 8 bits the shift is 24: 0xFF becomes 0xFF000000 and then -1.
    const int shift = 32 - bits;
    return intAtom(int32_t(core->convertToUint32(a) << shift) >> shift);
}

// Reading moves pc past the operand, so operands have to be read once each and in the order they
// are encoded.
int32_t readU30(const uint8_t*& pc) { return int32_t(readAbcU32(pc)); }

int32_t readS24(const uint8_t*& pc)
{
    const int32_t offset = InstructionDecoder::readS24(pc);
    // The decoder does not move pc itself, which lets lookupswitch peek into its table with the
    // same function. The three bytes are skipped here.
    pc += 3;
    return offset;
}

// The running loop of one activation, with registers of its own. The step methods answer whether
// the opcode was theirs, and one that declines must not have moved pc or touched the stack,
// because the next family then tries the same instruction.
class Dispatcher {
public:
    explicit Dispatcher(Activation& a)
        : m_a(a), m_core(a.core), m_env(a.env), m_link(&a.link), m_codeStart(a.codeStart), m_locals(a.locals),
          m_pc(a.pc), m_sp(a.sp),
          m_scopeDepth(a.scopeDepth), m_withBase(a.withBase), m_global(a.globalScope)
    {
    }

    Atom run();

private:
    [[gnu::always_inline]] inline bool step(uint8_t opcode, Atom& result);
    bool dispatchFamily(uint8_t opcode);
    bool stepConstantsAndLocals(uint8_t opcode);
    bool stepArithmetic(uint8_t opcode);
    bool stepConversions(uint8_t opcode);
    bool stepBranches(uint8_t opcode);
    bool stepScopes(uint8_t opcode);
    bool stepProperties(uint8_t opcode);
    bool stepCalls(uint8_t opcode);
    bool stepCreation(uint8_t opcode);
    bool stepEnumeration(uint8_t opcode);
    bool stepDomainMemory(uint8_t opcode);
    Atom returnValue(Atom value);

    void push(Atom value) { *++m_sp = value; }
    Atom pop() { return *m_sp--; }
    Atom& top() { return *m_sp; }
    void jumpBy(int32_t offset, bool backwardsIncludesZero = false);
    void onBackwardBranch();
    void pushScope(Atom value, bool with);
    void popScope();

    const Multiname* multinameAt(int32_t index) { return m_a.pool->precomputedMultiname(index); }
    // Pops the run-time name and namespace of the multiname at index.
    const Multiname* completeName(int32_t index);
    Traits* typeAt(int32_t index) { return m_a.pool->resolveTypeName(index, m_a.toplevel); }
    Atom checkedReceiver(Atom value);
    Atom callOnStack(uint8_t opcode, int32_t nameIndex, int32_t argc);
    Atom findProperty(const Multiname* name, bool strict);
    void getProperty(int32_t nameIndex);
    void setProperty(int32_t nameIndex, bool init);
    void domainMemoryRange(uint32_t address, uint32_t width, uint8_t*& at);

    [[noreturn]] void stopAtUndefinedOpcode(uint8_t opcode);
    void traceState();

    Activation& m_a;
    VmCore* const m_core;
    MethodEnv* const m_env;
    AotFrameLink* const m_link;
    const uint8_t* const m_codeStart;
    Atom* const m_locals;
    const uint8_t* m_pc;
    Atom* m_sp;
    int32_t m_scopeDepth;
    Atom* m_withBase;
    Atom m_global;
    // The name that completeName puts together. The next run-time name overwrites it, so a pointer
    // to it is good for the current instruction only.
    Multiname m_scratch;
};

Atom Dispatcher::run()
{
    Atom result = undefinedAtom;
    const bool trace = m_core->isVerbose(VmCore::kVerboseInterp, m_a.method);
    for (;;) {
        // Stored before the instruction does anything, since whatever it calls may throw and the
        // handler search goes by this offset.
        m_a.position = int32_t(m_pc - m_codeStart);
        if (trace)
            traceState();
        const uint8_t opcode = *m_pc++;
        if (!step(opcode, result))
            return result;
    }
}

// Returns false only for the two return opcodes, which set result. The integer shortcuts below
// break out with pc and stack unchanged when an operand is not an integer, so that the family
// method can run the whole instruction again from its operands.
bool Dispatcher::step(uint8_t opcode, Atom& result)
{
    switch (opcode) {
    case OP_returnvoid:
        result = returnValue(undefinedAtom);
        return false;
    case OP_returnvalue:
        result = returnValue(pop());
        return false;
    case OP_throw:
        aotThrow(m_link, pop());
    case OP_bkpt:
    case OP_nop:
    case OP_label:
    case OP_timestamp:
    case OP_coerce_a:
        return true;
    // The operands are a byte, a number, a byte and a number. None is used, but pc has to pass
    // them to reach the next instruction.
    case OP_debug:
        m_pc += 1;
        readU30(m_pc);
        m_pc += 1;
        readU30(m_pc);
        return true;
    // The line number is read with or without a debugger, because reading it is what moves pc on.
    case OP_debugline: {
        const int32_t line = readU30(m_pc);
        if (VmDebugger* debugger = m_a.core->debugger())
            debugger->onLine(m_a.core, line);
        return true;
    }
    case OP_debugfile: {
        const int32_t index = readU30(m_pc);
        if (VmDebugger* debugger = m_a.core->debugger())
            debugger->setCurrentFile(m_a.core, m_a.pool->getString(index));
        return true;
    }
    case OP_bkptline:
        readU30(m_pc);
        return true;
    // The register number lies in the opcode, as the four opcodes follow each other: OP_getlocal2
    // - OP_getlocal0 is 2.
    case OP_getlocal0:
    case OP_getlocal1:
    case OP_getlocal2:
    case OP_getlocal3:
        push(m_locals[opcode - OP_getlocal0]);
        return true;
    case OP_setlocal0:
    case OP_setlocal1:
    case OP_setlocal2:
    case OP_setlocal3:
        m_locals[opcode - OP_setlocal0] = pop();
        return true;
    case OP_jump:
        jumpBy(readS24(m_pc));
        return true;
    case OP_add_i:
        // The addition is unsigned because signed overflow is undefined in C++, while the
        // instruction wraps: 2147483647 plus 1 gives -2147483648.
        if (isIntAtom(m_sp[0]) && isIntAtom(m_sp[-1])) {
            m_sp[-1] = intAtom(int32_t(uint32_t(atomInt(m_sp[-1])) + uint32_t(atomInt(m_sp[0]))));
            --m_sp;
            return true;
        }
        break;
    case OP_inclocal_i: {
        // The operand is read through a copy of pc. When the local holds no integer, m_pc still
        // points at the operand and stepArithmetic can read it again.
        const uint8_t* operand = m_pc;
        Atom& local = m_locals[readU30(operand)];
        if (isIntAtom(local)) {
            local = intAtom(int32_t(uint32_t(atomInt(local)) + 1));
            m_pc = operand;
            return true;
        }
        break;
    }
    // The two opcodes differ only when a comparison meets NaN, where OP_iflt stays and OP_ifnge
    // jumps. Integers never get there, so one test serves both.
    case OP_iflt:
    case OP_ifnge:
        if (isIntAtom(m_sp[0]) && isIntAtom(m_sp[-1])) {
            const bool less = atomInt(m_sp[-1]) < atomInt(m_sp[0]);
            m_sp -= 2;
            const int32_t offset = readS24(m_pc);
            if (less)
                jumpBy(offset);
            return true;
        }
        break;
    default:
        break;
    }
    return dispatchFamily(opcode);
}

// Each family answers whether the opcode is one of its own; the first
// answer is remembered, so later runs of an opcode go to its family at once.
bool Dispatcher::dispatchFamily(uint8_t opcode)
{
    using Family = bool (Dispatcher::*)(uint8_t);
    static constexpr Family kFamilies[] = {
        &Dispatcher::stepConstantsAndLocals, &Dispatcher::stepArithmetic, &Dispatcher::stepConversions,
        &Dispatcher::stepBranches, &Dispatcher::stepScopes, &Dispatcher::stepProperties, &Dispatcher::stepCalls,
        &Dispatcher::stepCreation, &Dispatcher::stepEnumeration, &Dispatcher::stepDomainMemory,
    };
    // Zero means that the family is not known yet, so family numbers are stored plus one. The
    // table is shared by all threads; relaxed order is enough, as each byte stands alone and every
    // writer stores the same value for an opcode.
    static std::atomic<uint8_t> s_familyOf[256];
    const uint8_t known = s_familyOf[opcode].load(std::memory_order_relaxed);
    if (known)
        return (this->*kFamilies[known - 1])(opcode);
    for (size_t i = 0; i < std::size(kFamilies); ++i) {
        if ((this->*kFamilies[i])(opcode)) {
            // Recorded only after the instruction has finished. If it throws the first time, the
            // byte stays zero and the search is simply repeated.
            s_familyOf[opcode].store(uint8_t(i + 1), std::memory_order_relaxed);
            return true;
        }
    }
    stopAtUndefinedOpcode(opcode);
}

bool Dispatcher::stepConstantsAndLocals(uint8_t opcode)
{
    PoolObject* pool = m_a.pool;
    switch (opcode) {
    case OP_pushnull:
        push(nullObjectAtom);
        return true;
    case OP_pushundefined:
        push(undefinedAtom);
        return true;
    case OP_pushtrue:
        push(trueAtom);
        return true;
    case OP_pushfalse:
        push(falseAtom);
        return true;
    case OP_pushnan:
        push(m_core->nanAtom());
        return true;
    // The byte is signed, so 0xFF pushes -1.
    case OP_pushbyte:
        push(intAtom(int8_t(*m_pc++)));
        return true;
    // The operand is encoded as a variable-length number, but only its low 16 bits count, taken as
    // signed: 65535 pushes -1.
    case OP_pushshort:
        push(intAtom(int16_t(readU30(m_pc))));
        return true;
    case OP_pushint:
        push(intAtom(pool->intAt(readU30(m_pc))));
        return true;
    // Going through atomFromUint32 keeps large values positive; a cast to a signed integer would
    // turn 4294967295 into -1.
    case OP_pushuint:
        push(VmCore::atomFromUint32(pool->uintAt(readU30(m_pc))));
        return true;
    case OP_pushdouble:
        push(pool->doubleAtomAt(readU30(m_pc)));
        return true;
    case OP_pushstring:
        push(pool->getString(readU30(m_pc))->toAtom());
        return true;
    case OP_pushnamespace:
        push(atomFromPointer(pool->namespaceAt(readU30(m_pc)), kNamespaceType));
        return true;
    case OP_pop:
        --m_sp;
        return true;
    case OP_dup:
        push(top());
        return true;
    case OP_swap:
        std::swap(m_sp[0], m_sp[-1]);
        return true;
    case OP_getlocal:
        push(m_locals[readU30(m_pc)]);
        return true;
    case OP_setlocal:
        m_locals[readU30(m_pc)] = pop();
        return true;
    case OP_kill:
        m_locals[readU30(m_pc)] = undefinedAtom;
        return true;
    default:
        return false;
    }
}

bool Dispatcher::stepArithmetic(uint8_t opcode)
{
    VmCore* core = m_core;
    switch (opcode) {
    // The right operand is on top. Once it is popped, the left one is the top and is overwritten
    // by the result; the other binary operators below follow the same pattern.
    case OP_add: {
        const Atom b = pop();
        top() = addValues(core, top(), b);
        return true;
    }
    case OP_subtract: {
        const Atom b = pop();
        top() = subtractValues(core, top(), b);
        return true;
    }
    case OP_multiply: {
        const Atom b = pop();
        top() = core->atomFromDouble(numberOf(core, top()) * numberOf(core, b));
        return true;
    }
    case OP_divide: {
        const Atom b = pop();
        top() = core->atomFromDouble(numberOf(core, top()) / numberOf(core, b));
        return true;
    }
    case OP_modulo: {
        const Atom b = pop();
        top() = moduloValues(core, top(), b);
        return true;
    }
    case OP_negate:
        top() = negateValue(core, top());
        return true;
    case OP_increment:
    case OP_decrement:
        top() = stepValue(core, top(), opcode == OP_increment ? 1 : -1);
        return true;
    case OP_inclocal:
    case OP_declocal: {
        Atom& local = m_locals[readU30(m_pc)];
        local = stepValue(core, local, opcode == OP_inclocal ? 1 : -1);
        return true;
    }
    // Adding ~0u modulo 2^32 subtracts one: 5 becomes 4, and -2147483648 wraps to 2147483647.
    case OP_increment_i:
    case OP_decrement_i:
        top() = intAtom(int32_t(uint32_t(intOf(core, top())) + (opcode == OP_increment_i ? 1u : ~0u)));
        return true;
    // OP_inclocal_i comes here only when step found something other than an integer in the local,
    // so the value needs the conversion by intOf.
    case OP_inclocal_i:
    case OP_declocal_i: {
        Atom& local = m_locals[readU30(m_pc)];
        local = intAtom(int32_t(uint32_t(intOf(core, local)) + (opcode == OP_inclocal_i ? 1u : ~0u)));
        return true;
    }
    // Negating as unsigned also covers -2147483648, which has no positive counterpart in 32 bits
    // and stays as it is.
    case OP_negate_i:
        top() = intAtom(int32_t(0u - uint32_t(intOf(core, top()))));
        return true;
    case OP_add_i:
    case OP_subtract_i:
    case OP_multiply_i: {
        // Unsigned arithmetic keeps the low 32 bits, which are the same for signed operands: 65536
        // times 65536 gives 0.
        const uint32_t b = uintOf(core, pop());
        const uint32_t a = uintOf(core, top());
        const uint32_t r = opcode == OP_add_i ? a + b : opcode == OP_subtract_i ? a - b : a * b;
        top() = intAtom(int32_t(r));
        return true;
    }
    case OP_bitnot:
        top() = intAtom(~intOf(core, top()));
        return true;
    case OP_bitand:
    case OP_bitor:
    case OP_bitxor: {
        const int32_t b = intOf(core, pop());
        const int32_t a = intOf(core, top());
        top() = intAtom(opcode == OP_bitand ? (a & b) : opcode == OP_bitor ? (a | b) : (a ^ b));
        return true;
    }
    case OP_lshift:
    case OP_rshift:
    case OP_urshift: {
        // Only the low five bits of the count matter, so shifting by 33 shifts by 1. The mask also
        // keeps the C++ shift below the width of its operand, where it is defined.
        const uint32_t count = uintOf(core, pop()) & 31;
        const uint32_t a = uintOf(core, top());
        // The right shifts differ in the type they work on. For -1 by 0, the signed one gives -1
        // and the unsigned one 4294967295, which needs atomFromUint32 to stay positive.
        if (opcode == OP_lshift)
            top() = intAtom(int32_t(a << count));
        else if (opcode == OP_rshift)
            top() = intAtom(int32_t(a) >> count);
        else
            top() = VmCore::atomFromUint32(a >> count);
        return true;
    }
    default:
        return false;
    }
}

bool Dispatcher::stepConversions(uint8_t opcode)
{
    VmCore* core = m_core;
    Toplevel* toplevel = m_a.toplevel;
    switch (opcode) {
    case OP_convert_i:
    case OP_coerce_i:
        top() = convertToInt(core, top());
        return true;
    case OP_convert_u:
    case OP_coerce_u:
        top() = convertToUint(core, top());
        return true;
    case OP_convert_d:
    case OP_coerce_d:
        top() = convertToDouble(core, top());
        return true;
    case OP_convert_b:
    case OP_coerce_b:
        top() = convertToBool(top());
        return true;
    case OP_convert_s:
        top() = core->convertToString(top())->toAtom();
        return true;
    case OP_coerce_s:
        top() = coerceToStringValue(core, top());
        return true;
    // This is a check only: null and undefined throw, and any other value stays on the stack
    // unchanged.
    case OP_convert_o:
        if (isNullOrUndefined(top()))
            m_env->throwNullOrUndefined(top());
        return true;
    // Undefined alone is replaced; no other value is looked at or converted.
    case OP_coerce_o:
        if (top() == undefinedAtom)
            top() = nullObjectAtom;
        return true;
    case OP_coerce:
        top() = coerceToType(toplevel, top(), typeAt(readU30(m_pc)));
        return true;
    // A value of another type becomes null instead of being converted, as OP_coerce would do.
    case OP_astype: {
        Traits* type = typeAt(readU30(m_pc));
        if (!core->atomIsOfType(top(), type))
            top() = nullObjectAtom;
        return true;
    }
    case OP_istype:
        top() = booleanAtom(core->atomIsOfType(top(), typeAt(readU30(m_pc))));
        return true;
    case OP_astypelate: {
        const Atom type = pop();
        top() = aotAsTypeLate(m_link, top(), type);
        return true;
    }
    case OP_istypelate: {
        const Atom type = pop();
        top() = booleanAtom(aotIsTypeLate(m_link, top(), type) != 0);
        return true;
    }
    case OP_sxi1:
    case OP_sxi8:
    case OP_sxi16:
        top() = signExtend(core, top(), opcode == OP_sxi1 ? 1 : opcode == OP_sxi8 ? 8 : 16);
        return true;
    case OP_typeof:
        top() = core->typeOf(top())->toAtom();
        return true;
    case OP_not:
        top() = booleanAtom(!isTruthy(top()));
        return true;
    case OP_esc_xelem:
        top() = core->toXMLString(top())->toAtom();
        return true;
    case OP_esc_xattr:
        top() = core->escapeAttributeValue(top())->toAtom();
        return true;
    // Only XML and XMLList values can be filtered. One that passes stays on the stack for the
    // instructions that follow.
    case OP_checkfilter:
        if (!VmCore::atomToXML(top()) && !VmCore::atomToXMLList(top()))
            toplevel->throwTypeErrorArgs(kErrFilterNotSupported, toplevel->traitsOfAtom(top())->name(), nullptr);
        return true;
    case OP_equals: {
        const Atom b = pop();
        top() = booleanAtom(looselyEqual(core, top(), b));
        return true;
    }
    case OP_strictequals: {
        const Atom b = pop();
        top() = core->strictEquals(top(), b);
        return true;
    }
    // a > b is asked as b < a. Only trueAtom counts, so the undefined answer for NaN gives false.
    case OP_lessthan:
    case OP_greaterthan: {
        const Atom b = pop();
        const Atom less = opcode == OP_lessthan ? lessThan(core, top(), b) : lessThan(core, b, top());
        top() = booleanAtom(less == trueAtom);
        return true;
    }
    // a <= b holds when b < a is definitely false: 3 <= 3 is true because 3 < 3 is false. Testing
    // for anything but true would also accept the undefined answer and make a comparison with NaN
    // true.
    case OP_lessequals:
    case OP_greaterequals: {
        const Atom b = pop();
        const Atom reversed = opcode == OP_lessequals ? lessThan(core, b, top()) : lessThan(core, top(), b);
        top() = booleanAtom(reversed == falseAtom);
        return true;
    }
    case OP_instanceof: {
        const Atom type = pop();
        top() = toplevel->instanceOf(top(), type);
        return true;
    }
    // The object lies on top and the name below it, the reverse of the order in a property access.
    case OP_in: {
        const Atom object = pop();
        top() = booleanAtom(toplevel->hasProperty(top(), object));
        return true;
    }
    default:
        return false;
    }
}

bool Dispatcher::stepBranches(uint8_t opcode)
{
    VmCore* core = m_core;
    if (opcode == OP_lookupswitch) {
        // The offsets of a switch count from its opcode byte, not from the end of its operands as
        // in the other branches. run has already moved past that byte, hence the minus one.
        const uint8_t* base = m_pc - 1;
        const int32_t defaultOffset = readS24(m_pc);
        const uint32_t caseCount = uint32_t(readU30(m_pc));
        // The table has caseCount + 1 entries, so an index equal to caseCount still reads from it:
        // with caseCount 2 the indexes 0, 1 and 2 read at bytes 0, 3 and 6. Taken as unsigned, a
        // negative index is larger than any count and falls to the default.
        const uint32_t index = uint32_t(indexOf(pop()));
        const int32_t offset = index <= caseCount ? InstructionDecoder::readS24(m_pc + 3 * index) : defaultOffset;
        m_pc = base;
        // Offset zero leads back to the switch itself and so counts as a backward jump. In the
        // other branches zero just means the next instruction.
        jumpBy(offset, true);
        return true;
    }
    if (opcode == OP_jump) {
        jumpBy(readS24(m_pc));
        return true;
    }
    if (opcode == OP_iftrue || opcode == OP_iffalse) {
        const int32_t offset = readS24(m_pc);
        if (isTruthy(pop()) == (opcode == OP_iftrue))
            jumpBy(offset);
        return true;
    }
    // The opcode is tested before the offset is read, so an instruction of a later family is
    // declined with pc untouched. Every opcode that passes compares two values.
    if (!isBranchOpcode(opcode))
        return false;
    const int32_t offset = readS24(m_pc);
    const Atom b = pop();
    const Atom a = pop();
    bool taken = false;
    // With NaN, lessThan is neither true nor false. The plain forms test for one exact answer and
    // do not jump then, while the negated forms test for its absence and do: OP_iflt and OP_ifge
    // both fall through, OP_ifnlt and OP_ifnge both jump. Replacing a negated form by its opposite
    // comparison would lose this.
    switch (opcode) {
    case OP_iflt:
        taken = lessThan(core, a, b) == trueAtom;
        break;
    case OP_ifnlt:
        taken = lessThan(core, a, b) != trueAtom;
        break;
    case OP_ifgt:
        taken = lessThan(core, b, a) == trueAtom;
        break;
    case OP_ifngt:
        taken = lessThan(core, b, a) != trueAtom;
        break;
    case OP_ifle:
        taken = lessThan(core, b, a) == falseAtom;
        break;
    case OP_ifnle:
        taken = lessThan(core, b, a) != falseAtom;
        break;
    case OP_ifge:
        taken = lessThan(core, a, b) == falseAtom;
        break;
    case OP_ifnge:
        taken = lessThan(core, a, b) != falseAtom;
        break;
    case OP_ifeq:
        taken = looselyEqual(core, a, b);
        break;
    case OP_ifne:
        taken = !looselyEqual(core, a, b);
        break;
    case OP_ifstricteq:
        taken = core->strictEquals(a, b) == trueAtom;
        break;
    // What is left is the negated strict comparison.
    default:
        taken = core->strictEquals(a, b) != trueAtom;
        break;
    }
    if (taken)
        jumpBy(offset);
    return true;
}

void Dispatcher::jumpBy(int32_t offset, bool backwardsIncludesZero)
{
    // The offset counts from the end of the operands, so callers must have read them all first. A
    // loop cannot go round without a backward jump, so checking for interrupts on those is enough
    // to reach each loop.
    m_pc += offset;
    if (offset < 0 || (backwardsIncludesZero && offset == 0))
        onBackwardBranch();
}

// Where looping code meets script timeouts and worker termination.
void Dispatcher::onBackwardBranch()
{
    // The position moves to the target before the interrupt is handled. An exception raised there
    // is then matched against the handlers around the target rather than those around the jump.
    m_a.position = int32_t(m_pc - m_codeStart);
    // Methods flagged kBuiltinPool are not interrupted at their loops.
    if (m_core->interruptPending() && !(m_a.method->flags() & MethodInfo::kBuiltinPool))
        m_core->handleInterrupt(m_a.toplevel, true);
}

bool Dispatcher::stepScopes(uint8_t opcode)
{
    switch (opcode) {
    case OP_pushscope:
    case OP_pushwith: {
        const Atom value = pop();
        // Checked before pushScope, so a refused value leaves the scope stack as it was.
        if (isNullOrUndefined(value))
            m_env->throwNullOrUndefined(value);
        pushScope(value, opcode == OP_pushwith);
        return true;
    }
    case OP_popscope:
        popScope();
        return true;
    // The index counts from the bottom of this method's own scopes, while OP_getouterscope indexes
    // the captured chain.
    case OP_getscopeobject:
        push(m_a.scopes[readU30(m_pc)]);
        return true;
    case OP_getouterscope:
        push(m_env->scope()->value(readU30(m_pc)));
        return true;
    case OP_getglobalscope:
        push(m_global);
        return true;
    case OP_dxns:
        m_link->setDefaultXmlNamespace(
            m_core->newNamespace(m_a.pool->getString(readU30(m_pc)), Namespace::kPublic, m_core->currentApiVersion()));
        return true;
    case OP_dxnslate:
        m_link->setDefaultXmlNamespace(
            m_core->newNamespace(m_core->internAtom(pop()), Namespace::kPublic, m_core->currentApiVersion()));
        return true;
    default:
        return false;
    }
}

void Dispatcher::pushScope(Atom value, bool with)
{
    Atom* slot = &m_a.scopes[m_scopeDepth];
    *slot = value;
    // Primitive scopes are recorded as any, as compiled code records them.
    uintptr_t type = isObjectAtom(value) ? reinterpret_cast<uintptr_t>(atomObject(value)->traits()) : 0;
    // Only the lowest with scope is remembered, so a nested one does not move m_withBase.
    if (with) {
        type |= kWithScopeBit;
        if (!m_withBase)
            m_withBase = slot;
    }
    // Types and values share their indexes. Both arrays go to a new function or class together, so
    // they must be written in step.
    m_a.scopeTypes[m_scopeDepth] = type;
    // The depth is raised whatever the rest of the condition says. The first scope becomes the
    // global only when the captured scopes supplied none.
    if (m_scopeDepth++ == 0 && isNullOrUndefined(m_global))
        m_global = value;
}

void Dispatcher::popScope()
{
    Atom* slot = &m_a.scopes[--m_scopeDepth];
    *slot = nullObjectAtom;
    // When the lowest with scope is popped there is none left; popping a scope above it changes
    // nothing.
    if (m_withBase && m_withBase >= slot)
        m_withBase = nullptr;
    // Without captured scopes the global was this method's first scope, which has just gone.
    // Clearing it lets the next first push set it again.
    if (m_scopeDepth == 0 && m_env->scope()->size() == 0)
        m_global = nullObjectAtom;
}

// A name without run-time parts comes straight from the pool and pops nothing. Otherwise the stack
// holds the name value on top and the namespace below it, and the parts that the multiname asks
// for are popped in that order.
const Multiname* Dispatcher::completeName(int32_t index)
{
    const Multiname* name = multinameAt(index);
    if (!name->isRuntime())
        return name;
    // The parts are filled into a copy because the pool's multiname serves every later run of the
    // instruction.
    m_scratch = *name;
    if (name->isRuntimeName()) {
        const Atom nameAtom = pop();
        const bool qualified = QNameObject::fromAtom(nameAtom) != nullptr;
        aotMakeRuntimeMultiname(m_core, name, nameAtom, &m_scratch);
        // A QName value brings its own namespace. One on the stack is then ignored, but it still
        // has to come off to keep the stack in balance.
        if (qualified) {
            if (name->isRuntimeNamespace())
                --m_sp;
            return &m_scratch;
        }
    }
    if (name->isRuntimeNamespace()) {
        m_scratch.setNamespace(m_env->internRuntimeNamespace(pop()));
        // With both flags cleared, the result reads as an ordinary name in one namespace.
        m_scratch.setFlags(m_scratch.flags() & ~(Multiname::kRuntimeNamespace | Multiname::kNamespaceSet));
    }
    return &m_scratch;
}

Atom Dispatcher::checkedReceiver(Atom value)
{
    if (isNullOrUndefined(value))
        m_env->throwNullOrUndefined(value);
    return value;
}

Atom Dispatcher::findProperty(const Multiname* name, bool strict)
{
    return m_env->findProperty(m_env->scope(), m_a.scopes, m_scopeDepth, name, strict, m_withBase);
}

bool Dispatcher::stepProperties(uint8_t opcode)
{
    switch (opcode) {
    case OP_getproperty:
        getProperty(readU30(m_pc));
        return true;
    case OP_setproperty:
        setProperty(readU30(m_pc), false);
        return true;
    case OP_initproperty:
        setProperty(readU30(m_pc), true);
        return true;
    case OP_deleteproperty: {
        const int32_t index = readU30(m_pc);
        // The check needs the name value itself, which is still on top here and is gone once
        // completeName has popped it.
        if (multinameAt(index)->isRuntimeName())
            aotCheckDeletable(m_link, top());
        const Multiname* name = completeName(index);
        top() = m_env->deleteProperty(top(), name);
        return true;
    }
    case OP_getdescendants: {
        const Multiname* name = completeName(readU30(m_pc));
        top() = aotGetDescendants(m_link, name, top());
        return true;
    }
    case OP_getsuper: {
        const Multiname* name = completeName(readU30(m_pc));
        top() = m_env->getSuper(checkedReceiver(top()), name);
        return true;
    }
    case OP_setsuper: {
        // From the top down lie the value, the run-time parts of the name and the receiver, and
        // they have to be popped in this order.
        const Atom value = pop();
        const Multiname* name = completeName(readU30(m_pc));
        m_env->setSuper(checkedReceiver(pop()), name, value);
        return true;
    }
    case OP_findpropstrict:
    case OP_findproperty: {
        const Multiname* name = completeName(readU30(m_pc));
        push(findProperty(name, opcode == OP_findpropstrict));
        return true;
    }
    case OP_finddef:
        push(m_env->findDefinition(multinameAt(readU30(m_pc))));
        return true;
    // This joins a strict find and a read. The name is used as the pool has it, so nothing is
    // popped.
    case OP_getlex: {
        const Multiname* name = multinameAt(readU30(m_pc));
        push(aotGetProperty(m_link, name, findProperty(name, true)));
        return true;
    }
    // Slot numbers in the bytecode start at 1 and those of readSlot at 0, so operand 1 reads slot
    // 0.
    case OP_getslot:
        top() = atomObject(checkedReceiver(top()))->readSlot(uint32_t(readU30(m_pc) - 1));
        return true;
    case OP_setslot: {
        const Atom value = pop();
        atomObject(checkedReceiver(pop()))->writeSlot(uint32_t(readU30(m_pc) - 1), value);
        return true;
    }
    case OP_getglobalslot:
        push(atomObject(m_global)->readSlot(uint32_t(readU30(m_pc) - 1)));
        return true;
    case OP_setglobalslot:
        atomObject(m_global)->writeSlot(uint32_t(readU30(m_pc) - 1), pop());
        return true;
    default:
        return false;
    }
}

// A run-time name alone, an index on an object, reads by index; an object
// name on a dictionary reads by the key (in the helper).
void Dispatcher::getProperty(int32_t nameIndex)
{
    const Multiname* name = multinameAt(nameIndex);
    if (name->isRuntimeName() && !name->isRuntimeNamespace()) {
        const Atom nameAtom = pop();
        // A negative integer fails atomIsUint32 and goes to the helper like any other name, as
        // does an index on a primitive value.
        if (isIntAtom(nameAtom) && atomIsUint32(nameAtom) && isObjectAtom(top()))
            top() = m_env->getIndexUint(top(), uint32_t(atomInt(nameAtom)));
        else
            top() = aotGetPropertyRuntimeName(m_link, name, nameAtom, top());
        return;
    }
    name = completeName(nameIndex);
    top() = aotGetProperty(m_link, name, top());
}

void Dispatcher::setProperty(int32_t nameIndex, bool init)
{
    const Atom value = pop();
    const Multiname* name = multinameAt(nameIndex);
    if (name->isRuntimeName() && !name->isRuntimeNamespace()) {
        const Atom nameAtom = pop();
        const Atom object = pop();
        // An initialization skips the index shortcut and goes to its own helper, even when the
        // name is a usable index.
        if (!init && isIntAtom(nameAtom) && atomIsUint32(nameAtom) && isObjectAtom(object))
            m_env->setIndexUint(object, uint32_t(atomInt(nameAtom)), value);
        else if (init)
            aotInitPropertyRuntimeName(m_link, name, nameAtom, object, value);
        else
            aotSetPropertyRuntimeName(m_link, name, nameAtom, object, value);
        return;
    }
    name = completeName(nameIndex);
    const Atom object = pop();
    if (init)
        aotInitProperty(m_link, name, object, value);
    else
        aotSetProperty(m_link, name, object, value);
}

bool Dispatcher::stepCalls(uint8_t opcode)
{
    switch (opcode) {
    case OP_callproperty:
    case OP_callproplex:
    case OP_callpropvoid:
    case OP_callsuper:
    case OP_callsupervoid:
    case OP_constructprop: {
        // The name index is read in a statement of its own. C++ does not fix the order in which
        // arguments are evaluated, and the two operands must be read in their encoded order.
        const int32_t nameIndex = readU30(m_pc);
        const Atom result = callOnStack(opcode, nameIndex, readU30(m_pc));
        // callOnStack has already removed the receiver and everything above it, so the result
        // lands in the receiver's place. The void forms leave nothing.
        if (opcode != OP_callpropvoid && opcode != OP_callsupervoid)
            push(result);
        return true;
    }
    // The stack holds the function, the receiver and the arguments. With argc 2, args points two
    // words below the top at the receiver, and args[-1] is the function. aotCall counts the
    // receiver, hence argc + 1, and the result replaces the function.
    case OP_call: {
        const int32_t argc = readU30(m_pc);
        Atom* args = m_sp - argc;
        const Atom result = aotCall(m_link, args[-1], argc + 1, args);
        m_sp = args - 1;
        top() = result;
        return true;
    }
    // There is no separate receiver here: args[0] is the value to construct, and the result takes
    // its place.
    case OP_construct: {
        const int32_t argc = readU30(m_pc);
        Atom* args = m_sp - argc;
        const Atom result = aotConstruct(m_link, args[0], argc + 1, args);
        m_sp = args;
        top() = result;
        return true;
    }
    // Method numbers start at 1 in the bytecode. The invoker takes the count without the receiver,
    // unlike the aot call helpers, though args points at the receiver in both cases.
    case OP_callmethod: {
        const int32_t index = readU30(m_pc);
        const int32_t argc = readU30(m_pc);
        Atom* args = m_sp - argc;
        MethodEnv* callee = aotLookupVTableMethod(m_link, uint32_t(index - 1), args[0]);
        const Atom result = callee->method()->invoker()(callee, argc, args);
        m_sp = args;
        top() = result;
        return true;
    }
    case OP_callstatic: {
        // The verifier let the instruction through only once the block had
        // made the callee's environment.
        MethodEnv* callee = m_env->abcEnv()->methodEnv(readU30(m_pc));
        const int32_t argc = readU30(m_pc);
        Atom* args = m_sp - argc;
        // Called for the check alone; the receiver stays in args[0].
        checkedReceiver(args[0]);
        const Atom result = callee->method()->invoker()(callee, argc, args);
        m_sp = args;
        top() = result;
        return true;
    }
    case OP_constructsuper: {
        const int32_t argc = readU30(m_pc);
        Atom* args = m_sp - argc;
        checkedReceiver(args[0]);
        // The base is taken from the class of the running method, not from the receiver's class.
        // For an instance of a subclass the latter could lead back to this same constructor.
        MethodEnv* init = m_env->dispatchTable()->base()->initEnv();
        init->method()->invoker()(init, argc, args);
        // Drops the receiver along with the arguments and pushes nothing, as the instruction has
        // no result.
        m_sp = args - 1;
        return true;
    }
    case OP_applytype: {
        const int32_t argc = readU30(m_pc);
        Atom* args = m_sp - argc;
        const Atom result = aotApplyType(m_link, argc + 1, args);
        m_sp = args;
        top() = result;
        return true;
    }
    default:
        return false;
    }
}

// The arguments lie above the run-time parts of the name, which lie above
// the receiver: the parts are taken out and the arguments moved down next
// to the receiver. Leaves the stack below the receiver.
Atom Dispatcher::callOnStack(uint8_t opcode, int32_t nameIndex, int32_t argc)
{
    Atom* argsTop = m_sp;
    // Lowering sp uncovers the run-time parts for completeName. Take a receiver, a run-time name
    // and two arguments in words 0 to 3: sp goes from 3 to 1, completeName pops it to 0, and the
    // arguments move from words 2 and 3 to words 1 and 2.
    m_sp -= argc;
    Atom* firstArg = m_sp + 1;
    const Multiname* name = completeName(nameIndex);
    Atom* args = m_sp;
    // Without run-time parts the arguments already follow the receiver. Otherwise source and
    // target can overlap, which memmove allows and memcpy does not.
    if (args + 1 != firstArg)
        std::memmove(args + 1, firstArg, sizeof(Atom) * size_t(argsTop - firstArg + 1));
    // The receiver and arguments now lie above sp, but they stay intact during the call, as
    // nothing is pushed on this stack until the result is known.
    m_sp = args - 1;
    switch (opcode) {
    case OP_callproplex:
        return aotCallPropLex(m_link, name, argc + 1, args);
    case OP_callsuper:
    case OP_callsupervoid:
        checkedReceiver(args[0]);
        return aotCallSuper(m_link, name, argc + 1, args);
    // constructByBinding gets the count without the receiver, while the other helpers here include
    // it.
    case OP_constructprop:
        checkedReceiver(args[0]);
        return constructByBinding(m_a.toplevel, name, argc, args, m_a.toplevel->toDispatchTable(args[0]));
    default:
        return aotCallProperty(m_link, name, argc + 1, args);
    }
}

bool Dispatcher::stepCreation(uint8_t opcode)
{
    switch (opcode) {
    // The stack holds count pairs, two words each, so 3 properties take six words. They are
    // dropped only after newObject has read them.
    case OP_newobject: {
        const int32_t count = readU30(m_pc);
        const Atom object = m_env->newObject(m_sp, count)->toAtom();
        m_sp -= 2 * count;
        push(object);
        return true;
    }
    // The elements lie in order with the last on top: for count 3 the first is at m_sp - 2.
    case OP_newarray: {
        const int32_t count = readU30(m_pc);
        const Atom array = aotNewArray(m_link, count, m_sp - count + 1)->toAtom();
        m_sp -= count;
        push(array);
        return true;
    }
    case OP_newactivation:
        push(m_env->newActivation()->toAtom());
        return true;
    // The function captures the scopes in force at this moment, as values, types and their number.
    case OP_newfunction: {
        const int32_t index = readU30(m_pc);
        push(aotNewFunction(m_env, index, m_a.scopeTypes, nullptr, m_scopeDepth, m_a.scopes));
        return true;
    }
    // The base class is on top and is replaced by the new class. A base that is no object, such as
    // null, is passed on as a null pointer.
    case OP_newclass: {
        const int32_t index = readU30(m_pc);
        const Atom base = top();
        VmObject* baseClass = isObjectAtom(base) ? atomObject(base) : nullptr;
        top() = aotNewClass(m_env, index, m_a.scopeTypes, baseClass, nullptr, m_scopeDepth, m_a.scopes);
        return true;
    }
    // The operand picks an entry of the method's exception table, which holds the Traits for the
    // scope of the caught variable.
    case OP_newcatch: {
        auto* table = static_cast<ExceptionHandlerTable*>(m_a.method->exceptionTable());
        push(m_env->newCatchScope(table->at(readU30(m_pc)).scopeTraits)->toAtom());
        return true;
    }
    default:
        return false;
    }
}

bool Dispatcher::stepEnumeration(uint8_t opcode)
{
    switch (opcode) {
    case OP_hasnext: {
        const int32_t index = indexOf(pop());
        top() = intAtom(m_env->hasNext(top(), index));
        return true;
    }
    case OP_nextname:
    case OP_nextvalue: {
        const int32_t index = indexOf(pop());
        top() = opcode == OP_nextname ? m_env->nextName(top(), index) : m_env->nextValue(top(), index);
        return true;
    }
    case OP_hasnext2: {
        // Both operands name locals, first the object and then the index.
        Atom& object = m_locals[readU30(m_pc)];
        Atom& indexRegister = m_locals[readU30(m_pc)];
        // The search works on copies and both registers are written afterwards, so they keep their
        // old values if it throws.
        Atom value = object;
        int32_t index = indexOf(indexRegister);
        const bool more = m_env->nextForInIndex(value, index);
        object = value;
        indexRegister = intAtom(index);
        push(booleanAtom(more));
        return true;
    }
    default:
        return false;
    }
}

void Dispatcher::domainMemoryRange(uint32_t address, uint32_t width, uint8_t*& at)
{
    DomainEnv* domain = m_env->abcEnv()->domainEnv();
    const uint32_t size = domain->memorySize();
    // Testing the size first keeps size - width from wrapping below zero, and this form avoids
    // address + width, which could overflow. With size 1024 and width 4, address 1020 is the last
    // one accepted.
    if (size < width || address > size - width)
        throwRangeInvalid(m_env);
    at = domain->memoryBase() + address;
}

bool Dispatcher::stepDomainMemory(uint8_t opcode)
{
    uint8_t* at = nullptr;
    switch (opcode) {
    case OP_li8:
    case OP_li16:
    case OP_li32:
    case OP_lf32:
    case OP_lf64: {
        // Indexed by the distance from OP_li8, so the entries must follow the order of the
        // opcodes: OP_lf64 is four further on and takes 8 bytes.
        static constexpr uint32_t kWidths[] = {1, 2, 4, 4, 8};
        domainMemoryRange(m_core->convertToUint32(top()), kWidths[opcode - OP_li8], at);
        if (opcode == OP_li8)
            top() = intAtom(domainMemoryLoad8(at));
        else if (opcode == OP_li16)
            top() = intAtom(domainMemoryLoad16(at));
        else if (opcode == OP_li32)
            top() = intAtom(domainMemoryLoad32(at));
        else
            top() = m_core->atomFromDouble(opcode == OP_lf32 ? domainMemoryLoadFloat(at) : domainMemoryLoadDouble(at));
        return true;
    }
    case OP_si8:
    case OP_si16:
    case OP_si32:
    case OP_sf32:
    case OP_sf64: {
        static constexpr uint32_t kWidths[] = {1, 2, 4, 4, 8};
        // The address lies on top and the value to store below it.
        const Atom address = pop();
        const Atom value = pop();
        domainMemoryRange(m_core->convertToUint32(address), kWidths[opcode - OP_si8], at);
        if (opcode == OP_si8)
            domainMemoryStore8(at, m_core->convertToUint32(value));
        else if (opcode == OP_si16)
            domainMemoryStore16(at, m_core->convertToUint32(value));
        else if (opcode == OP_si32)
            domainMemoryStore32(at, m_core->convertToUint32(value));
        else if (opcode == OP_sf32)
            domainMemoryStoreFloat(at, m_core->convertToNumber(value));
        else
            domainMemoryStoreDouble(at, m_core->convertToNumber(value));
        return true;
    }
    default:
        return false;
    }
}

Atom Dispatcher::returnValue(Atom value)
{
    // A null return type puts no limit on the result. A value that already has the type is
    // returned as it is, without going through the coercion.
    Traits* type = m_a.signature->returnType();
    if (type && !m_core->atomIsOfType(value, type))
        value = coerceToType(m_a.toplevel, value, type);
    if (m_core->isVerbose(VmCore::kVerboseInterp, m_a.method))
        m_core->console().writeString("exit ").writeStringOrNull(m_a.method->qualifiedName()).writeChar('\n');
    return value;
}

// The frame before each instruction, then the instruction as listed.
void Dispatcher::traceState()
{
    constexpr int32_t kShownStack = 21;
    TextWriter& out = m_core->console();
    // One line shows the locals in square brackets, the scopes in braces and the operand stack in
    // parentheses.
    out.writeString("                          [");
    for (int32_t i = 0; i < m_a.signature->localCount(); ++i)
        (i ? out.writeChar(' ') : out).writeValue(m_locals[i]);
    out.writeString("] {");
    for (int32_t i = 0; i < m_scopeDepth; ++i)
        (i ? out.writeChar(' ') : out).writeValue(m_a.scopes[i]);
    out.writeString("} (");
    // sp points at the top value itself, hence the plus one; an empty stack gives 0.
    const int32_t depth = int32_t(m_sp - m_a.stackBase + 1);
    // Only the top 21 values are shown. At depth 25 the output starts with "...4: " and goes on
    // with values 4 to 24.
    const int32_t first = depth > kShownStack ? depth - kShownStack : 0;
    if (first > 0)
        out.writeString("...").writeInt(first).writeString(": ");
    for (int32_t i = first; i < depth; ++i)
        (i > first ? out.writeChar(' ') : out).writeValue(m_a.stackBase[i]);
    out.writeString(")\n  ").writeInt(m_a.position).writeChar(':');
    // The trace runs before run reads the opcode, so m_pc still points at the start of the
    // instruction.
    InstructionDecoder::formatOpcode(out, m_pc, m_a.codeEnd, *m_pc, m_a.position, m_a.pool);
    out.writeChar('\n');
}

// Only bytecode that escaped verification gets here: there is no action to
// take, so the process stops with the method and the offset named.
void Dispatcher::stopAtUndefinedOpcode(uint8_t opcode)
{
    m_core->console()
        .writeString("Interpreter stopped in ")
        .writeStringOrNull(m_a.method->qualifiedName())
        .writeChar('\n');
    std::fprintf(stderr, "Interpreter reached opcode %s without an action at offset %d\n", opcodeInfo(opcode).name,
                 int(m_a.position));
    std::abort();
}

// Prepares the registers for a restart at the handler. Scopes and operands start afresh, as the
// handler's code builds them up again, while the locals keep the values they had at the throw.
void enterHandler(Activation& a, ExceptionRecord* record, const ExceptionHandler* handler)
{
    a.pc = a.codeStart + handler->target;
    // All scope slots are cleared, because the depth at the throw was known only to the Dispatcher
    // that is gone.
    for (int32_t i = 0; i < a.signature->maxScope(); ++i)
        a.scopes[i] = nullObjectAtom;
    a.scopeDepth = 0;
    a.withBase = nullptr;
    // The old global may have been one of the scopes just dropped, so it goes back to what the
    // captured chain offers.
    a.globalScope = outerGlobal(a.env);
    // The exception's value is the one operand that a handler finds on its stack.
    a.sp = a.stackBase;
    *a.sp = record->value();
}

Atom dispatch(Activation& a)
{
    // The Dispatcher lives in this call, so its registers vanish when a throw jumps to the setjmp
    // in dispatchProtected. Whatever a restart needs has to be in the Activation.
    Dispatcher dispatcher(a);
    return dispatcher.run();
}

// A body with handlers runs inside a try frame; a caught exception restarts
// the loop at the handler, anything else goes on outwards.
[[gnu::noinline]] Atom dispatchProtected(Activation& a)
{
    TryFrame frame;
    for (;;) {
        // The frame is entered again on each pass, so an exception thrown inside a handler can be
        // caught by another handler of the same method.
        frame.enter(a.core);
        // The call has to stay in this function: the saved context is good only while the function
        // that called _setjmp is still running.
        if (_setjmp(frame.jmpbuf()) == 0) {
            const Atom result = dispatch(a);
            frame.leave();
            return result;
        }
        ExceptionRecord* record = a.core->currentException();
        frame.resumeInCatch();
        // When no handler covers a.position, the search throws onwards instead of returning, so
        // enterHandler runs only with a handler found.
        enterHandler(a, record, a.core->findExceptionHandlerOrRethrow(a.method, a.position, record));
    }
}

uint32_t codeLengthOf(MethodInfo* method)
{
    const uint8_t* p = static_cast<const uint8_t*>(method->abcBody());
    // Four variable-length numbers come before the code length in a method body; reading them is
    // the way to step over them.
    for (int i = 0; i < 4; ++i)
        InstructionDecoder::readU32(p);
    return InstructionDecoder::readU32(p);
}

void copyArguments(Activation& a, int32_t argc, Atom* argv)
{
    MethodSignature* signature = a.signature;
    const int32_t paramCount = signature->paramCount();
    // argc leaves out the receiver, so argv holds argc + 1 atoms and the loop below runs up to and
    // including passed. Arguments beyond the declared parameters get no local of their own.
    const int32_t passed = argc < paramCount ? argc : paramCount;
    for (int32_t i = 0; i <= passed; ++i)
        a.locals[i] = argv[i];
    // With 3 parameters of which 2 are optional, this is 1. If one argument was passed, parameter
    // 2 takes default 0 and parameter 3 takes default 1. A missing parameter that has no default
    // becomes undefined.
    const int32_t firstOptional = paramCount - signature->optionalCount();
    for (int32_t p = passed + 1; p <= paramCount; ++p)
        a.locals[p] = p > firstOptional ? signature->optionalDefault(p - firstOptional - 1) : undefinedAtom;
    for (int32_t i = paramCount + 1; i < signature->localCount(); ++i)
        a.locals[i] = undefinedAtom;
    // The array goes into the first local after the parameters, replacing the undefined that the
    // loop above put there, so this step has to come last. It is made from argv, which still has
    // the surplus arguments.
    const uint32_t flags = a.method->flags();
    if (flags & MethodInfo::kNeedRest)
        a.locals[paramCount + 1] = a.env->createRest(argv, argc)->toAtom();
    else if (flags & MethodInfo::kNeedArguments)
        a.locals[paramCount + 1] = a.env->createArguments(argv, argc)->toAtom();
}

} // namespace

Atom Interpreter::interpretMethod(MethodEnv* env, int32_t argc, Atom* argv)
{
    VmCore* core = env->core();
    MethodInfo* method = env->method();
    if (core->isVerbose(VmCore::kVerboseInterp, method))
        core->console().writeString("interp ").writeStringOrNull(method->qualifiedName()).writeChar('\n');
    Toplevel* toplevel = env->toplevel();
    core->checkStack(toplevel);
    // The frame is sized from the signature, so it has to be resolved before it is fetched.
    if (!method->isResolved())
        method->resolveSignature(toplevel);
    MethodSignature* signature = method->getMethodSignature();
    const int32_t maxScope = signature->maxScope();
    // The scope types take maxScope words on top of the signature's frame size. With 4 locals and
    // maxScope 2, the scopes start at word 4, their types at word 6 and the operand stack at word
    // 8.
    NativeArgumentBuffer frame(core->gc(), uint64_t(signature->frameSize()) + uint64_t(maxScope));

    Activation a{};
    a.env = env;
    a.core = core;
    a.toplevel = toplevel;
    a.pool = method->pool();
    a.method = method;
    a.signature = signature;
    a.codeStart = signature->codeStart();
    a.codeEnd = a.codeStart + codeLengthOf(method);
    a.locals = reinterpret_cast<Atom*>(frame.slots());
    a.scopes = a.locals + signature->localCount();
    a.scopeTypes = reinterpret_cast<uintptr_t*>(a.scopes + maxScope);
    a.stackBase = reinterpret_cast<Atom*>(a.scopeTypes + maxScope);
    a.pc = a.codeStart;
    a.sp = a.stackBase - 1;
    a.globalScope = outerGlobal(env);
    for (int32_t i = 0; i < maxScope; ++i) {
        a.scopes[i] = nullObjectAtom;
        a.scopeTypes[i] = 0;
    }
    copyArguments(a, argc, argv);

    a.link.envOrContext = AotFrameLink::envWord(env);
    // The link remembers the previous head of the chain, which is restored when the method
    // returns.
    a.link.previous = core->frameLinkHead();
    core->setFrameLinkHead(&a.link);
    CallStackEntry entry;
    if (core->debugger()) {
        // The debugger gets the addresses of the locals and of the position, so it sees them
        // change while the loop runs.
        env->debugEnter(&entry, a.locals, nullptr, &a.position);
        env->onEntry(argc, argv);
    }
    // Only a method with an exception table needs the try frame and the restart loop.
    const Atom result = method->exceptionTable() ? dispatchProtected(a) : dispatch(a);
    // The entry is asked rather than the core, so the exit matches the enter even if a debugger
    // came or went in between.
    if (entry.isActive())
        env->debugExit(&entry);
    core->setFrameLinkHead(a.link.previous);
    return result;
}

} // namespace razuvez
