/*
 * Gives a verify stage its default behaviour: each event goes unchanged to the next listener. A
 * stage overrides the events it needs and calls the version here to keep the chain going, as
 * ScopeCaptureStage does. An override that leaves out that call hides the event from every later
 * stage. The next listener is not tested for null, so the chain has to end in one that does not
 * forward.
 */
#include "vm/exec/VerifierListener.h"

namespace razuvez {

void ForwardingStage::onInstruction(const TypeFrame& frame, int32_t pc, uint8_t opcode, Traits* type)
{
    m_next->onInstruction(frame, pc, opcode, type);
}

void ForwardingStage::onInstructionWithOperand(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t operand,
                                               Traits* type)
{
    m_next->onInstructionWithOperand(frame, pc, opcode, operand, type);
}

void ForwardingStage::onInstructionWithOperands(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t first,
                                                int32_t second, Traits* type)
{
    m_next->onInstructionWithOperands(frame, pc, opcode, first, second, type);
}

void ForwardingStage::onMethodCall(const TypeFrame& frame, int32_t pc, uint8_t opcode, MethodInfo* method,
                                   int32_t methodIndex, int32_t argc, Traits* resultType)
{
    m_next->onMethodCall(frame, pc, opcode, method, methodIndex, argc, resultType);
}

void ForwardingStage::onNip(const TypeFrame& frame, int32_t pc, int32_t count) { m_next->onNip(frame, pc, count); }

// The index counts from the start of the whole frame, not from the operand stack: with a stack
// base of 6 and a stack depth of 2, the top value is 7.
void ForwardingStage::onNullCheck(const TypeFrame& frame, int32_t valueIndex) { m_next->onNullCheck(frame, valueIndex); }

void ForwardingStage::onCoerce(const TypeFrame& frame, int32_t valueIndex, Traits* target)
{
    m_next->onCoerce(frame, valueIndex, target);
}

void ForwardingStage::onPrologue(const TypeFrame& frame, const uint8_t* codeStart, BytecodeVerifier* verifier)
{
    m_next->onPrologue(frame, codeStart, verifier);
}

void ForwardingStage::onEpilogue(const TypeFrame& frame) { m_next->onEpilogue(frame); }

void ForwardingStage::onBlockStart(const TypeFrame& frame) { m_next->onBlockStart(frame); }

void ForwardingStage::onInstructionVerified(const TypeFrame& frame, int32_t pc, uint8_t opcode)
{
    m_next->onInstructionVerified(frame, pc, opcode);
}

void ForwardingStage::onInstructionStart(const TypeFrame& frame, int32_t pc) { m_next->onInstructionStart(frame, pc); }

void ForwardingStage::onAbort() { m_next->onAbort(); }

} // namespace razuvez
