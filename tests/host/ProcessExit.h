#pragma once

// The end of a program a test started, waited for within a limit.

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace windowtest {

// The process's exit status (128 + the signal for a killed one), or -1 when
// it has not ended in time.
inline int waitForExit(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

} // namespace windowtest
