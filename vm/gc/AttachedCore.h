#pragma once

#include <cstddef>

namespace TVgc {

// What a collector needs of the VM core attached to it: the core's stack limit
// follows whichever thread owns the collector.
class AttachedCore {
public:
    // Sets the stack base and limit from the calling thread's stack.
    virtual void onFirstTryFrame() = 0;
    virtual void* stackBase() const = 0;
    virtual void setStackBase(void* base) = 0;

    // Collector work ("[mark]", "[sweep]", "[reap]") shows as a frame of the
    // core's call stack while a sampler samples it. The frame is built in the
    // caller's storage of kWorkFrameSize bytes; false when none was opened.
    // A core without a call stack opens none.
    static constexpr size_t kWorkFrameSize = 96;
    virtual bool openWorkFrame(void* /*storage*/, const char* /*name*/) { return false; }
    virtual void closeWorkFrame(void* /*storage*/) {}
    // The samples that fell due while the collector works or allocates; no
    // script runs from here.
    virtual void takeDueSamples() {}

protected:
    ~AttachedCore() = default;
};

} // namespace TVgc
