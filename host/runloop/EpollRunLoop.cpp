/*
 * Waits on one epoll set that holds an eventfd for wake-ups and a timerfd for each timer, and
 * hands what is ready to serviceWake() or serviceTimer(). The 64-bit key stored with each
 * descriptor tells them apart. m_wakePending folds many wake() calls into one write; the timer
 * list has no lock and belongs to the loop's thread. A constructor that fails leaves valid()
 * false, and addTimer(), wake() and runOnce() then refuse.
 */
#include "host/runloop/EpollRunLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace host {

namespace {

// The wake-up's key in the epoll set; timers use their ids, which start at 1.
constexpr uint64_t kWakeKey = 0;
// Descriptors beyond these 16 stay ready and are reported by a later runOnce().
constexpr int kEventsPerWait = 16;

void reportFailure(const char* call)
{
    std::perror(call);
}

void closeChecked(int fd)
{
    if (fd >= 0 && close(fd) != 0)
        reportFailure("close");
}

bool watch(int epoll, int fd, uint64_t key)
{
    // Without EPOLLET the set is level-triggered: a descriptor that is not drained is reported
    // again at the next wait.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = key;
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0)
        return true;
    reportFailure("epoll_ctl");
    return false;
}

// Empties a counter descriptor (eventfd or timerfd); false when nothing was there.
bool drainCounter(int fd)
{
    // Both kinds hand over an 8-byte count and reset it to zero in the same read.
    uint64_t count = 0;
    const ssize_t got = read(fd, &count, sizeof count);
    if (got == sizeof count)
        return true;
    if (got < 0 && errno != EAGAIN)
        reportFailure("read");
    return false;
}

} // namespace

EpollRunLoop::EpollRunLoop()
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0) {
        reportFailure("epoll_create1");
        return;
    }
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        reportFailure("eventfd");
        return;
    }
    if (!watch(m_epoll, m_wakeFd, kWakeKey)) {
        closeChecked(m_wakeFd);
        m_wakeFd = -1;
    }
}

EpollRunLoop::~EpollRunLoop()
{
    for (const Timer& timer : m_timers)
        closeChecked(timer.fd);
    closeChecked(m_wakeFd);
    closeChecked(m_epoll);
}

int32_t EpollRunLoop::addTimer(uint32_t intervalMs, Callback callback, void* context)
{
    if (!valid())
        return 0;
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        reportFailure("timerfd_create");
        return 0;
    }
    // A zero it_value would disarm the timerfd, so an interval of 0 becomes 1 ms. An interval of
    // 1500 gives 1 s and 500000000 ns.
    const uint32_t interval = intervalMs ? intervalMs : 1;
    itimerspec spec{};
    spec.it_interval.tv_sec = interval / 1000;
    spec.it_interval.tv_nsec = static_cast<long>(interval % 1000) * 1000000L;
    spec.it_value = spec.it_interval;
    // Ids are not reused after removal, so an event left over from a removed timer cannot reach a
    // newer one.
    const int32_t id = m_nextTimerId++;
    if (timerfd_settime(fd, 0, &spec, nullptr) != 0) {
        reportFailure("timerfd_settime");
        closeChecked(fd);
        return 0;
    }
    if (!watch(m_epoll, fd, static_cast<uint64_t>(id))) {
        closeChecked(fd);
        return 0;
    }
    m_timers.push_back(Timer{id, fd, callback, context});
    return id;
}

void EpollRunLoop::removeTimer(int32_t id)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->id != id)
            continue;
        // Closing the descriptor also takes it out of the epoll set.
        closeChecked(it->fd);
        m_timers.erase(it);
        return;
    }
}

bool EpollRunLoop::wake()
{
    // The caller that turns the flag from false to true does the write; the others rely on that
    // wake-up.
    if (!valid() || m_wakePending.exchange(true, std::memory_order_acq_rel))
        return false;
    const uint64_t one = 1;
    if (write(m_wakeFd, &one, sizeof one) == sizeof one)
        return true;
    reportFailure("write");
    // Nothing was signalled, so the flag is taken back; left set, it would turn away later wake()
    // calls.
    m_wakePending.store(false, std::memory_order_release);
    return false;
}

bool EpollRunLoop::runOnce(int32_t timeoutMs)
{
    if (!valid())
        return false;
    epoll_event events[kEventsPerWait];
    const int ready = epoll_wait(m_epoll, events, kEventsPerWait, timeoutMs);
    if (ready < 0) {
        // A signal cut the wait short, which counts as a turn with nothing to run.
        if (errno == EINTR)
            return true;
        reportFailure("epoll_wait");
        return false;
    }
    for (int i = 0; i < ready; ++i) {
        // A handler may remove a timer whose event is still further on in this array;
        // serviceTimer() then finds no such id and does nothing.
        if (events[i].data.u64 == kWakeKey)
            serviceWake();
        else
            serviceTimer(static_cast<int32_t>(events[i].data.u64));
    }
    return true;
}

void EpollRunLoop::serviceWake()
{
    // Cleared before the handler runs: a post during the handler wakes again.
    m_wakePending.store(false, std::memory_order_release);
    if (drainCounter(m_wakeFd))
        runWakeHandler();
}

void EpollRunLoop::serviceTimer(int32_t id)
{
    for (const Timer& timer : m_timers) {
        if (timer.id != id)
            continue;
        // A handler may remove timers, so the record is copied first.
        const Timer fired = timer;
        // Firings that piled up become one call: a 250 ms timer left alone for a second holds a
        // count of 4 and runs its callback once.
        if (drainCounter(fired.fd) && fired.callback)
            fired.callback(fired.context);
        return;
    }
}

} // namespace host
