#pragma once

// The VM half of the script debugger. The player's debugger agent derives
// from it and decides what the VM cannot: here, whether the debugger wants
// to hear of a raised exception.

namespace razuvez {

class ExceptionRecord;
class PoolObject;

class VmDebugger {
public:
    virtual ~VmDebugger() = default;

    // Asked while an exception is raised, before the jump to its catch.
    // willBeCaught: the core's answer from the open try frames. True keeps
    // the record marked as seen, so a rethrow is not reported again.
    virtual bool filterException(ExceptionRecord* record, bool willBeCaught) = 0;
    // After each block is parsed.
    virtual void onPoolParsed(PoolObject* pool) {}
};

} // namespace razuvez
