#pragma once

// Stops every other registered thread, runs a task and lets them go (used by
// script workers that share memory).

#include "vm/gc/RecursiveMonitor.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace TVgc {

class SafepointRecord;
class SafepointTask;

class SafepointManager {
public:
    SafepointManager();
    SafepointManager(const SafepointManager&) = delete;
    SafepointManager& operator=(const SafepointManager&) = delete;

    // Registers the calling thread's record and makes it current; a record that
    // was current before stands at its safepoint until this one leaves.
    void enter(SafepointRecord* record);
    void leave(SafepointRecord* record);

    // Interrupts every record of another group, waits until all stand at a
    // safepoint and runs the task on the calling thread.
    void requestSafepointTask(SafepointTask* task);

    // Whether the calling thread is the one running a safepoint task.
    bool isRequestingThread() const;

    RecursiveMonitor& monitor() { return m_monitor; }

private:
    // Step of a request: interrupts the others; false when one of them is busy
    // with another request.
    bool interruptOthers(const SafepointRecord* own);
    void waitUntilAllAtSafepoint() const;
    void waitUntilAtSafepoint(const SafepointRecord* record) const;
    void beginRequest(SafepointRecord* own);
    void endRequest(SafepointRecord* own);

    SafepointRecord* m_head = nullptr;
    RecursiveMonitor m_monitor;
    std::atomic<bool> m_requestRunning{false};
    std::atomic<pthread_t> m_requester{};
    uint32_t m_processors;
};

} // namespace TVgc
