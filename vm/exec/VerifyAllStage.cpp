#include "vm/exec/VerifyAllStage.h"

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/Opcodes.h"
#include "vm/exec/ExecutionManager.h"

namespace razuvez {

void VerifyAllStage::onInstruction(const TypeFrame& frame, int32_t pc, uint8_t opcode, Traits* type)
{
    if (opcode == OP_newactivation)
        queueOwnTraits(type);
    ForwardingStage::onInstruction(frame, pc, opcode, type);
}

void VerifyAllStage::onInstructionWithOperand(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t operand,
                                              Traits* type)
{
    if (opcode == OP_newclass && type) {
        queueOwnTraits(type);
        queueOwnTraits(type->instanceTraits());
    } else if (opcode == OP_newfunction) {
        m_manager->queueMethod(m_pool->methodAt(operand));
        queueOwnTraits(type);
    }
    ForwardingStage::onInstructionWithOperand(frame, pc, opcode, operand, type);
}

// Types of other blocks (the builtin Function type) are verified with their
// own block.
void VerifyAllStage::queueOwnTraits(Traits* traits)
{
    if (traits && traits->pool() == m_pool)
        m_manager->queueTraits(traits);
}

} // namespace razuvez
