#pragma once

// Proves a method body safe to interpret before its first run: the body's
// limits, its exception table, and every path through the code, block by
// block, with the depths of the operand and scope stacks. What it refuses is
// raised as a VerifyError with the id and arguments of the refusal.
//
// With the verifier's verbose flag, or when a quiet verification fails (the
// method is then verified again verbosely before the error is raised), each
// instruction is listed with the depths before it.
//
// This form checks the structure: instruction boundaries and operands,
// constant pool and register indices, stack and scope depths that agree on
// every path, the flags that instructions need. It carries no types: type
// inference, early binding and the listener chain come with the typed form.

#include <cstdint>

namespace razuvez {

class AbcEnv;
class ExceptionHandlerTable;
class MethodInfo;
class MethodSignature;
class PoolObject;
class String;
class Toplevel;
class VmCore;

class BytecodeVerifier {
public:
    // failureRerun: the verbose run that only prints a failed method's trace.
    BytecodeVerifier(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv, bool failureRerun = false);

    void verifyMethodBody();

private:
    struct Depths {
        int32_t stack;
        int32_t scope;
    };

    void readBodyHeader();
    void checkBodyLimits();
    void readExceptionTable();
    void walkFrom(int32_t pc, Depths depths);
    // Checks one instruction and applies it to the depths; answers the pc of
    // the next one, or -1 when the block ends.
    int32_t verifyInstruction(int32_t pc, Depths& depths);
    void checkOperands(uint8_t opcode, const uint32_t* operands, Depths& depths);
    void applyStackEffect(uint8_t opcode, const uint32_t* operands, Depths& depths);
    int32_t runtimeNameParts(uint32_t multinameIndex);
    void mergeInto(int32_t target, Depths depths);
    void addExceptionEdges(int32_t pc);
    void markInstruction(int32_t pc, int32_t length);

    uint32_t readOperand(const uint8_t*& p);
    void checkRegister(uint32_t index);
    void checkPoolIndex(uint32_t index, int32_t count);

    void traceInstruction(int32_t pc, const Depths& depths);
    void rerunVerbosely();

    [[noreturn]] void fail(int32_t id);
    [[noreturn]] void fail(int32_t id, String* first, String* second = nullptr, String* third = nullptr);
    String* number(int64_t value);

    MethodInfo* const m_method;
    Toplevel* const m_toplevel;
    AbcEnv* const m_abcEnv;
    PoolObject* const m_pool;
    VmCore* const m_core;
    const bool m_failureRerun;
    const bool m_verbose;
    MethodSignature* m_signature = nullptr;
    const uint8_t* m_code = nullptr;
    const uint8_t* m_codeEnd = nullptr;
    int32_t m_codeLength = 0;
    ExceptionHandlerTable* m_handlers = nullptr;
    // Per code position: the depths a block starts with and how the bytes
    // are used (kept in the collector's scratch memory, which a failure's
    // long jump releases).
    uint64_t* m_blockState = nullptr;
    uint8_t* m_byteUse = nullptr;
    int32_t* m_worklist = nullptr;
    int32_t m_worklistSize = 0;
};

} // namespace razuvez
