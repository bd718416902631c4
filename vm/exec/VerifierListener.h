#pragma once

// What the verifier tells about each instruction it proves, with the frame of
// types at that point. Stages form a chain: a stage handles an event and
// passes it on, and the last stage of every chain ignores everything. The
// verifier reports the form an instruction takes once its types are known:
// a call through a known binding arrives as callmethod, a conversion by a
// builtin class as convert_i and the like, a scope search it could bind as
// the scope access it stands for.

#include <cstdint>

namespace razuvez {

class BytecodeVerifier;
class MethodInfo;
class Traits;
class TypeFrame;

class VerifierListener {
public:
    virtual ~VerifierListener() = default;

    virtual void onInstruction(const TypeFrame& frame, int32_t pc, uint8_t opcode, Traits* type) = 0;
    virtual void onInstructionWithOperand(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t operand,
                                          Traits* type) = 0;
    virtual void onInstructionWithOperands(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t first,
                                           int32_t second, Traits* type) = 0;
    virtual void onMethodCall(const TypeFrame& frame, int32_t pc, uint8_t opcode, MethodInfo* method,
                              int32_t methodIndex, int32_t argc, Traits* resultType) = 0;
    // `count` values below the top are dropped.
    virtual void onNip(const TypeFrame& frame, int32_t pc, int32_t count) = 0;
    virtual void onNullCheck(const TypeFrame& frame, int32_t valueIndex) = 0;
    virtual void onCoerce(const TypeFrame& frame, int32_t valueIndex, Traits* target) = 0;
    virtual void onPrologue(const TypeFrame& frame, const uint8_t* codeStart, BytecodeVerifier* verifier) = 0;
    virtual void onEpilogue(const TypeFrame& frame) = 0;
    virtual void onBlockStart(const TypeFrame& frame) = 0;
    virtual void onInstructionVerified(const TypeFrame& frame, int32_t pc, uint8_t opcode) = 0;
    virtual void onInstructionStart(const TypeFrame& frame, int32_t pc) = 0;
    // Verification was abandoned by an error.
    virtual void onAbort() = 0;
};

// The end of a chain.
class NullListenerStage : public VerifierListener {
public:
    void onInstruction(const TypeFrame&, int32_t, uint8_t, Traits*) override {}
    void onInstructionWithOperand(const TypeFrame&, int32_t, uint8_t, int32_t, Traits*) override {}
    void onInstructionWithOperands(const TypeFrame&, int32_t, uint8_t, int32_t, int32_t, Traits*) override {}
    void onMethodCall(const TypeFrame&, int32_t, uint8_t, MethodInfo*, int32_t, int32_t, Traits*) override {}
    void onNip(const TypeFrame&, int32_t, int32_t) override {}
    void onNullCheck(const TypeFrame&, int32_t) override {}
    void onCoerce(const TypeFrame&, int32_t, Traits*) override {}
    void onPrologue(const TypeFrame&, const uint8_t*, BytecodeVerifier*) override {}
    void onEpilogue(const TypeFrame&) override {}
    void onBlockStart(const TypeFrame&) override {}
    void onInstructionVerified(const TypeFrame&, int32_t, uint8_t) override {}
    void onInstructionStart(const TypeFrame&, int32_t) override {}
    void onAbort() override {}
};

// Passes every event on to the next stage; stages that handle some events
// derive from it and forward after their own work.
class ForwardingStage : public VerifierListener {
public:
    explicit ForwardingStage(VerifierListener* next) : m_next(next) {}

    void onInstruction(const TypeFrame& frame, int32_t pc, uint8_t opcode, Traits* type) override;
    void onInstructionWithOperand(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t operand,
                                  Traits* type) override;
    void onInstructionWithOperands(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t first,
                                   int32_t second, Traits* type) override;
    void onMethodCall(const TypeFrame& frame, int32_t pc, uint8_t opcode, MethodInfo* method, int32_t methodIndex,
                      int32_t argc, Traits* resultType) override;
    void onNip(const TypeFrame& frame, int32_t pc, int32_t count) override;
    void onNullCheck(const TypeFrame& frame, int32_t valueIndex) override;
    void onCoerce(const TypeFrame& frame, int32_t valueIndex, Traits* target) override;
    void onPrologue(const TypeFrame& frame, const uint8_t* codeStart, BytecodeVerifier* verifier) override;
    void onEpilogue(const TypeFrame& frame) override;
    void onBlockStart(const TypeFrame& frame) override;
    void onInstructionVerified(const TypeFrame& frame, int32_t pc, uint8_t opcode) override;
    void onInstructionStart(const TypeFrame& frame, int32_t pc) override;
    void onAbort() override;

protected:
    VerifierListener* next() const { return m_next; }

private:
    VerifierListener* m_next;
};

} // namespace razuvez
