#pragma once

// One thread's registration with a safepoint manager, kept on that thread's stack.

#include <atomic>
#include <cstdint>

namespace TVgc {

class SafepointManager;

class SafepointRecord {
public:
    // The values of a thread's interrupt word that the safepoint protocol uses.
    static constexpr int32_t kNoInterrupt = 0;
    static constexpr int32_t kSafepointInterrupt = 3;

    // interruptWord: the word the thread polls (null for a thread that never
    // polls); records of the same group are not interrupted by each other.
    SafepointRecord(std::atomic<int32_t>* interruptWord, intptr_t group);
    SafepointRecord(const SafepointRecord&) = delete;
    SafepointRecord& operator=(const SafepointRecord&) = delete;

    // The calling thread's current record, or null.
    static SafepointRecord* current();

    bool atSafepoint() const { return m_state.load(std::memory_order_seq_cst) == kAtSafepoint; }
    void* stackPosition() const { return m_stackPosition.load(std::memory_order_seq_cst); }
    // The record that was current on this thread before this one.
    SafepointRecord* previous() const { return m_previous; }

    // The owning thread stops: everything below stackPosition is no longer its live stack.
    void enterSafepoint(void* stackPosition);
    // The owning thread goes on once no safepoint task of its manager runs.
    void leaveSafepoint();

private:
    friend class SafepointManager;

    static constexpr int32_t kRunning = 0;
    static constexpr int32_t kAtSafepoint = 1;

    static void setCurrent(SafepointRecord* record);
    void setState(int32_t state) { m_state.store(state, std::memory_order_seq_cst); }

    // Read by the requesting thread while the owner writes them.
    std::atomic<int32_t> m_state{kRunning};
    std::atomic<void*> m_stackPosition{nullptr};
    SafepointRecord* m_previous = nullptr;
    SafepointRecord* m_next = nullptr;
    SafepointRecord* m_prev = nullptr;
    SafepointManager* m_manager = nullptr;
    std::atomic<int32_t>* m_interruptWord;
    intptr_t m_group;
};

} // namespace TVgc
