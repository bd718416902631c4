#include "host/runloop/RunLoop.h"

namespace host {

void RunLoop::post(Callback callback, void* context)
{
    {
        std::lock_guard<std::mutex> hold(m_postedLock);
        m_posted.push_back(Posted{callback, context});
    }
    // A wake-up already pending serves this work too; one that cannot be
    // signalled is reported by the loop, and the work waits for the next.
    wake();
}

void RunLoop::runWakeHandler()
{
    std::vector<Posted> posted;
    {
        std::lock_guard<std::mutex> hold(m_postedLock);
        posted.swap(m_posted);
    }
    // Work posted while this runs waits for the wake-up it asked for.
    for (const Posted& work : posted)
        work.callback(work.context);
    if (m_wakeHandler)
        m_wakeHandler(m_wakeContext);
}

} // namespace host
