#include "player/net/rtmfp/base/SortedTimerList.h"

namespace coreplayer::rtmfp {
namespace {

const Timer* timerOf(const void* key) { return static_cast<const Timer*>(static_cast<const RefObject*>(key)); }

bool fireTimeOrder(const void* a, const void* b)
{
    const uint64_t first = timerOf(a)->fireTime();
    const uint64_t second = timerOf(b)->fireTime();
    if (first == second)
        return a < b;
    return isBefore(uint32_t(first), uint32_t(second));
}

} // namespace

SortedTimerList::SortedTimerList() : m_timers(&fireTimeOrder, &equalByIdentity, &retainIfSet, &releaseIfSet) {}

SortedTimerList::~SortedTimerList()
{
    m_timers.forEach([&](RefObject* element) {
        Timer* timer = static_cast<Timer*>(element);
        if (timer->m_owner == this)
            timer->m_owner = nullptr;
        return true;
    });
}

bool SortedTimerList::remove(Timer* timer)
{
    if (!m_timers.removeExact(timer))
        return false;
    changed();
    return true;
}

void SortedTimerList::popFirst()
{
    m_timers.popFirst();
    changed();
}

bool SortedTimerList::add(Timer* timer)
{
    if (!timer || !m_timers.insert(timer))
        return false;
    changed();
    return true;
}

} // namespace coreplayer::rtmfp
