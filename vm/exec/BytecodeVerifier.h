#pragma once

// Proves a method body type-safe before its first run, by abstract
// interpretation: block by block, with a frame of static types for every
// register, scope entry and operand. Branches and exception edges merge
// frames into the frames of their targets; a block whose entry frame changes
// is walked again until nothing changes (the typecheck pass). A second pass
// walks every block once with its final frame and reports each instruction,
// in the form its types allow, to the caller's listener chain behind the
// scope-capturing stage. What it refuses is raised as a VerifyError with the
// id and arguments of the refusal.
//
// With the verifier's verbose flag, or when a quiet verification fails (the
// method is then verified again verbosely before the error is raised), each
// instruction is listed with the frame before it.

#include <cstdint>

#include "vm/gc/ScratchStack.h"

namespace razuvez {

class AbcEnv;
class ExceptionHandlerTable;
class MethodInfo;
class MethodSignature;
class Multiname;
class PoolObject;
class ScopeTypes;
class String;
class TextWriter;
class Toplevel;
class Traits;
class TypeFrame;
class VerifierListener;
class VmCore;
struct FrameValue;

class BytecodeVerifier {
public:
    // failureRerun: the verbose run that only prints a failed method's trace.
    BytecodeVerifier(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv, bool failureRerun = false);
    ~BytecodeVerifier();
    BytecodeVerifier(const BytecodeVerifier&) = delete;
    BytecodeVerifier& operator=(const BytecodeVerifier&) = delete;

    void verifyMethodBody(VerifierListener* listener);

    // Reruns verbosely first unless this run already is verbose, writes the
    // message, then raises the VerifyError.
    [[noreturn]] void failVerification(int32_t id, String* first = nullptr, String* second = nullptr,
                                       String* third = nullptr);

    bool isVerbose() const { return m_verbose; }
    bool isBlockStart(int32_t pc) const;
    bool handlersReached() const { return m_handlersReached; }
    int32_t tryFrom() const { return m_tryFrom; }
    int32_t tryTo() const { return m_tryTo; }
    Toplevel* toplevel() const { return m_toplevel; }
    // "  label = [entries]" on the console.
    void printScopeTypes(const char* label, const ScopeTypes* types);

private:
    struct CoreTypes {
        Traits* object;
        Traits* array;
        Traits* boolean;
        Traits* classType;
        Traits* function;
        Traits* intType;
        Traits* ns;
        Traits* null;
        Traits* number;
        Traits* string;
        Traits* uintType;
        Traits* voidType;
    };

    // ---- Passes and blocks (BytecodeVerifier.cpp) --------------------------------
    void typecheckPass();
    void verifyPass(VerifierListener* listener);
    void readBodyHeader();
    void checkBodyLimits();
    void readExceptionTable();
    void buildEntryFrame();
    void verifyBlock(int32_t pc);
    // Checks one instruction and applies its rule; answers the pc of the
    // next one, or -1 when the block ends.
    int32_t verifyInstruction(int32_t pc);
    int32_t decodeOperands(int32_t pc, uint8_t opcode, uint32_t* operands);
    void addExceptionEdges(int32_t pc, bool backwardTarget);
    void mergeFrameStates(int32_t target, bool exceptionEdge);
    bool mergeInto(TypeFrame* block);
    void requeueEnclosingBlock(int32_t target);
    void enqueue(TypeFrame* block);
    void markInstruction(int32_t pc, int32_t length);
    TypeFrame* newFrame();
    Traits* findCommonBase(Traits* a, Traits* b);

    // ---- Instruction rules (BytecodeVerifierRules.cpp) ---------------------------
    void applyRule(int32_t pc, uint8_t opcode, const uint32_t* operands, int32_t nextPc);
    bool applyStackRule(int32_t pc, uint8_t opcode, const uint32_t* operands);
    bool applyBranchRule(int32_t pc, uint8_t opcode, const uint32_t* operands, int32_t nextPc);
    bool applyScopeRule(int32_t pc, uint8_t opcode, const uint32_t* operands);
    bool applyConversionRule(int32_t pc, uint8_t opcode, const uint32_t* operands);
    bool applyOperatorRule(int32_t pc, uint8_t opcode);
    bool applyPropertyRule(int32_t pc, uint8_t opcode, const uint32_t* operands);
    bool applyCallRule(int32_t pc, uint8_t opcode, const uint32_t* operands);
    bool applyCreationRule(int32_t pc, uint8_t opcode, const uint32_t* operands);
    bool applyMemoryRule(int32_t pc, uint8_t opcode);

    void callProperty(int32_t pc, uint8_t opcode, uint32_t nameIndex, int32_t argc);
    MethodInfo* methodOf(Traits* type, uint32_t dispatchId);
    // The dispatch id of the typed "_" twin that serves the call, or ~0.
    uint32_t underscoredMethod(Traits* type, const Multiname& name, int32_t argc);
    bool bindCallToMethod(int32_t pc, uint8_t opcode, Traits* type, uint32_t dispatchId, int32_t argc);
    bool bindCallToClass(int32_t pc, uint8_t opcode, Traits* type, uint32_t slot, int32_t argc);
    void getProperty(int32_t pc, uint32_t nameIndex);
    bool indexedElementType(const FrameValue& index, const FrameValue& object, Traits*& element);
    void setProperty(int32_t pc, uint8_t opcode, uint32_t nameIndex);
    Traits* staticScopeSearch(int32_t pc, uint8_t opcode, uint32_t nameIndex);
    Traits* bindingType(Traits* type, uintptr_t binding);
    void checkCallArguments(MethodInfo* callee, int32_t argc);
    void checkSlot(Traits* type, uint32_t slotId);

    // ---- Frame operations -------------------------------------------------------
    void checkStack(int32_t pops, int32_t pushes);
    void push(Traits* type, bool notNull = false);
    void pushValue(const FrameValue& value);
    FrameValue pop();
    void popValues(int32_t count);
    void popRuntimeParts(const Multiname& name);
    void nullCheck(int32_t valueIndex);
    void coerce(int32_t valueIndex, Traits* target);
    void coerceTop(Traits* target);
    void setResult(Traits* type, bool notNull = false);
    void report(int32_t pc, uint8_t opcode, Traits* type);
    void reportWithOperand(int32_t pc, uint8_t opcode, int32_t operand, Traits* type);
    void reportWithOperands(int32_t pc, uint8_t opcode, int32_t first, int32_t second, Traits* type);

    // ---- Look-ups ---------------------------------------------------------------
    const Multiname& multinameAt(uint32_t index);
    Traits* resolveTypeName(uint32_t index);
    uintptr_t bindingOf(Traits* type, const Multiname& name);
    const ScopeTypes* outerScope() const;
    int32_t outerCount() const;
    Traits* globalScopeType(int32_t failId);
    Traits* baseOfDeclarer();
    bool isNeverNull(const Traits* type) const;
    bool isNumeric(const Traits* type) const;
    Traits* instanceTypeOf(Traits* classType);
    void checkRegister(uint32_t index);
    void checkPoolIndex(uint32_t index, int32_t count);
    uint32_t readOperand(const uint8_t*& p);

    // ---- Trace and failure (BytecodeVerifierTrace.cpp) ---------------------------
    void traceInstruction(int32_t pc);
    void printFrame(const char* label, const TypeFrame& frame);
    void printValue(TextWriter& out, const FrameValue& value);
    void printTypeName(TextWriter& out, Traits* type);
    void rerunVerbosely();
    String* number(int64_t value);
    String* typeName(Traits* type);

    MethodInfo* const m_method;
    Toplevel* const m_toplevel;
    AbcEnv* const m_abcEnv;
    PoolObject* const m_pool;
    VmCore* const m_core;
    const bool m_failureRerun;
    const bool m_verbose;
    bool m_secondPass = false;
    bool m_handlersReached = false;
    CoreTypes m_types = {};
    MethodSignature* m_signature = nullptr;
    VerifierListener* m_listener = nullptr;
    const uint8_t* m_code = nullptr;
    const uint8_t* m_codeEnd = nullptr;
    int32_t m_codeLength = 0;
    int32_t m_tryFrom = 0;
    int32_t m_tryTo = 0;
    ExceptionHandlerTable* m_handlers = nullptr;
    TypeFrame* m_frame = nullptr;
    TypeFrame* m_saved = nullptr;
    TypeFrame* m_worklist = nullptr;
    // Per code position: the block frame starting there, and how the byte is
    // used (instruction start or interior). Kept in the collector's scratch
    // memory, which a failure's long jump releases with the frames.
    TypeFrame** m_blocks = nullptr;
    uint8_t* m_byteUse = nullptr;
    TVgc::ScratchMark m_scratch;
    bool m_scratchTaken = false;
};

} // namespace razuvez
