#pragma once

// In verify-all mode, the stage that queues what a verified method creates:
// the activation type at newactivation, the class and instance types at
// newclass, the new function and the Function type at newfunction. The
// execution manager verifies the queued methods once their scopes are known.

#include "vm/exec/VerifierListener.h"

namespace razuvez {

class ExecutionManager;
class PoolObject;

class VerifyAllStage : public ForwardingStage {
public:
    VerifyAllStage(VerifierListener* next, PoolObject* pool, ExecutionManager* manager)
        : ForwardingStage(next), m_pool(pool), m_manager(manager)
    {
    }

    void onInstruction(const TypeFrame& frame, int32_t pc, uint8_t opcode, Traits* type) override;
    void onInstructionWithOperand(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t operand,
                                  Traits* type) override;

private:
    void queueOwnTraits(Traits* traits);

    PoolObject* m_pool;
    ExecutionManager* m_manager;
};

} // namespace razuvez
