#pragma once

// An out-of-memory abort jumps to the thread's heap entry frame past every
// method frame that would have popped its call-stack entry. A guard held
// around VM calls (the player's callback scopes) puts the core's call stack
// back to where it found it when that happens.

#include "vm/gc/AbortUnwindObject.h"

namespace TVgc {
class HeapEntryFrame;
}

namespace razuvez {

class CallStackEntry;
class VmCore;

class CallStackRestoreGuard : public TVgc::AbortUnwindObject {
public:
    // core: may be null, and then the guard restores nothing.
    explicit CallStackRestoreGuard(VmCore* core);
    ~CallStackRestoreGuard() override;

    void unwind() override;

private:
    TVgc::HeapEntryFrame* const m_entryFrame;
    VmCore* const m_core;
    CallStackEntry* const m_savedEntry;
};

} // namespace razuvez
