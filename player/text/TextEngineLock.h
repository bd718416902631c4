#pragma once

#include "vm/gc/AbortUnwindObject.h"

namespace TVgc {
class HeapEntryFrame;
}

namespace coreplayer {

struct TextEngineLockState;

// One hold of the process's text-engine lock, under which all line layout
// of every player and worker runs. The lock is not recursive: a holder never
// calls code that takes it again. While held, the hold is registered with
// the thread's outermost heap entry frame, so that an out-of-memory abort in
// the font engine's allocator releases it instead of leaving every other
// player waiting for ever.
class TextEngineLock final : public TVgc::AbortUnwindObject {
public:
    explicit TextEngineLock(TextEngineLockState& state) : m_state(state) {}
    ~TextEngineLock() override { release(); }

    // With tryOnly, gives up at once while another hold is in force;
    // otherwise waits for it. Answers whether this guard holds the lock.
    bool acquire(bool tryOnly);
    void release();
    bool held() const { return m_held; }

    void unwind() override;

private:
    TextEngineLockState& m_state;
    TVgc::HeapEntryFrame* m_frame = nullptr;
    bool m_held = false;
};

} // namespace coreplayer
