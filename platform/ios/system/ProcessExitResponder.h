#pragma once

// What wakes a process object that waits for its task: the end of a task
// is announced to every responder, and the one whose process runs that
// task writes a byte to the process's wake pipe and tells its waiters.

#include <condition_variable>
#include <mutex>

namespace coreplayer {

class CTTask;

// The process object's side: its monitor and the task it started.
struct WaitingProcess {
    std::mutex lock;
    std::condition_variable wakened;
    // The wake pipe's ends; a writing end of 0 is no pipe.
    int wakePipe[2] = {0, 0};
    const CTTask* task = nullptr;
};

class ProcessExitResponder {
public:
    explicit ProcessExitResponder(WaitingProcess* process) : m_process(process) {}

    // The process goes away: later notices find none, and one in progress
    // has finished when this returns.
    void detach();
    // A task ended; a task other than the process's leaves it alone. False
    // when the wake byte could not be written.
    bool exited(const CTTask* task);

private:
    // Held by detach and through a notice, which run on different threads.
    std::mutex m_lock;
    WaitingProcess* m_process;
};

} // namespace coreplayer
