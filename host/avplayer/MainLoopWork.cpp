/*
 * Carries a std::function through the run loop's function-and-context post by moving it to the
 * heap; runPosted takes ownership back, calls it and frees it.
 */
#include "host/avplayer/MainLoopWork.h"

#include <memory>

#include "host/runloop/RunLoop.h"

namespace host {

namespace {

void runPosted(void* context)
{
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(context));
    (*work)();
}

} // namespace

void postToMainLoop(std::function<void()> work)
{
    RunLoop::main().post(runPosted, new std::function<void()>(std::move(work)));
}

} // namespace host
