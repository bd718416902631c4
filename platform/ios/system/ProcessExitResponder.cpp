/*
 * Passes the end of a task to the one process object attached here. m_lock is taken before the
 * process's own lock, so detach must not be called by a thread holding that one.
 */
#include "platform/ios/system/ProcessExitResponder.h"

#include <unistd.h>

#include <cerrno>

namespace coreplayer {

void ProcessExitResponder::detach()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_process = nullptr;
}

bool ProcessExitResponder::exited(const CTTask* task)
{
    std::lock_guard<std::mutex> attached(m_lock);
    // After a detach, or for another process's task, there is nothing to wake, and that counts as
    // success.
    if (!m_process || task != m_process->task)
        return true;
    bool written = true;
    {
        std::lock_guard<std::mutex> hold(m_process->lock);
        if (m_process->wakePipe[1] != 0) {
            ssize_t count;
            // A signal may interrupt the write before the byte goes out; only that case is
            // retried.
            do
                count = ::write(m_process->wakePipe[1], "x", 1);
            while (count < 0 && errno == EINTR);
            written = count == 1;
        }
    }
    // Still under m_lock, so the process cannot detach and go away between the write and this
    // notice.
    m_process->wakened.notify_all();
    return written;
}

} // namespace coreplayer
