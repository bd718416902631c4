#pragma once

// The verify pass's first stage: records the static scope types of the
// functions, classes and activations the verified method creates, which the
// run-time scope chains of those objects then use. A second method body
// that would record different types for the same function or class is
// corrupt (1107).

#include "vm/exec/VerifierListener.h"

namespace razuvez {

class ScopeTypes;
class Toplevel;

class ScopeCaptureStage : public ForwardingStage {
public:
    ScopeCaptureStage(VerifierListener* next, MethodInfo* method, Toplevel* toplevel, BytecodeVerifier* verifier)
        : ForwardingStage(next), m_method(method), m_toplevel(toplevel), m_verifier(verifier)
    {
    }

    void onInstruction(const TypeFrame& frame, int32_t pc, uint8_t opcode, Traits* type) override;
    void onInstructionWithOperand(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t operand,
                                  Traits* type) override;

private:
    void captureActivation(Traits* activation);
    void captureFunction(const TypeFrame& frame, int32_t methodIndex);
    void captureClass(const TypeFrame& frame, Traits* classTraits);
    ScopeTypes* declaringScope() const;
    // The scope-stack entries, with their `with` bits, in scratch memory.
    const uintptr_t* scopeEntries(const TypeFrame& frame);

    MethodInfo* m_method;
    Toplevel* m_toplevel;
    BytecodeVerifier* m_verifier;
};

} // namespace razuvez
