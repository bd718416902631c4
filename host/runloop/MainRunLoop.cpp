/*
 * Hands out the installed loop if there is one, otherwise a kernel-driven loop built at the first
 * call that needs it.
 */
#include <atomic>

#include "host/runloop/EpollRunLoop.h"

namespace host {

namespace {
std::atomic<RunLoop*> g_installed{nullptr};
}

RunLoop& RunLoop::main()
{
    if (RunLoop* loop = g_installed.load(std::memory_order_acquire))
        return *loop;
    static EpollRunLoop kernelLoop;
    return kernelLoop;
}

void RunLoop::installMain(RunLoop* loop)
{
    g_installed.store(loop, std::memory_order_release);
}

} // namespace host
