#pragma once

namespace TVgc {

// What a collector needs of the VM core attached to it: the core's stack limit
// follows whichever thread owns the collector.
class AttachedCore {
public:
    // Sets the stack base and limit from the calling thread's stack.
    virtual void onFirstTryFrame() = 0;
    virtual void* stackBase() const = 0;
    virtual void setStackBase(void* base) = 0;

protected:
    ~AttachedCore() = default;
};

} // namespace TVgc
