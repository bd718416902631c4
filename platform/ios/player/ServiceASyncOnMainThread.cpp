#include "platform/ios/player/ServiceASyncOnMainThread.h"

#include "player/core/player/CorePlayer.h"

namespace vyr {

void ServiceASyncOnMainThread::service()
{
    m_requested.store(true, std::memory_order_release);
    // A wake-up already pending serves this request too.
    m_mainLoop.wake();
}

void ServiceASyncOnMainThread::doService()
{
    if (!m_requested.exchange(false, std::memory_order_acq_rel))
        return;
    if (coreplayer::CorePlayer* player = m_corePlayer.load())
        player->serviceAsyncWhenIdle(kBudgetMs);
}

} // namespace vyr
