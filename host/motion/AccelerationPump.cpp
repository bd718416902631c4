/*
 * Runs a polling loop on a POSIX thread: each round asks the provider whether acceleration is
 * started and how often, takes a reading, delivers it and sleeps. A stop reaches the thread
 * through one flag guarded by the mutex, and the condition variable cuts the sleep short. Readings
 * and deliveries happen outside that mutex, so a slow reading does not keep a stop from being
 * asked for.
 */
#include "host/motion/AccelerationPump.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/motion/MotionProvider.h"

namespace host {

namespace {

// How often a pump whose accelerometer nobody started looks again, and the
// fastest it reads.
constexpr double kIdleSeconds = 0.05;
constexpr double kShortestSeconds = 0.005;

int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

AccelerationPump::AccelerationPump(MotionProvider& provider, Reading reading)
    : m_provider(provider), m_reading(std::move(reading))
{
}

bool AccelerationPump::stop(std::string* error)
{
    if (!m_running)
        return true;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Set under the lock, so the thread cannot test the flag, miss the change and then sleep
        // through the notification.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_running = false;
    const int fault = pthread_join(m_thread, nullptr);
    if (fault != 0) {
        // The stop stays asked for, so the thread ends at its next wait;
        // detached, it needs no one to wait for it.
        std::string reason = std::string("motion thread not joined: ") + std::strerror(fault);
        // EDEADLK is the answer when a thread tries to join itself.
        if (fault == EDEADLK) {
            if (const int detachFault = pthread_detach(m_thread))
                reason += std::string(", nor detached: ") + std::strerror(detachFault);
        }
        if (error)
            *error = reason;
        return false;
    }
    m_stopping = false;
    return true;
}

bool AccelerationPump::start(std::string* error)
{
    if (m_running)
        return true;
    // Taken before the thread exists, because its first reading already counts from this time.
    m_startNs = monotonicNs();
    const int fault = pthread_create(&m_thread, nullptr, &AccelerationPump::threadMain, this);
    if (fault != 0) {
        if (error)
            *error = std::string("no motion thread: ") + std::strerror(fault);
        return false;
    }
    m_running = true;
    return true;
}

void* AccelerationPump::threadMain(void* self)
{
    static_cast<AccelerationPump*>(self)->run();
    return nullptr;
}

double AccelerationPump::secondsSinceStart() const
{
    return static_cast<double>(monotonicNs() - m_startNs) / 1e9;
}

bool AccelerationPump::waitSeconds(double seconds)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The predicate is tested before sleeping as well, so a stop asked for during the reading ends
    // the loop without a wait.
    m_wake.wait_for(hold, std::chrono::duration<double>(seconds), [this] { return m_stopping; });
    return !m_stopping;
}

void AccelerationPump::run()
{
    for (;;) {
        const bool started = m_provider.started(MotionSample::kAcceleration);
        double wait = kIdleSeconds;
        if (started) {
            // An interval of 0.001 is raised to 0.005, while 0.1 stays as it is. It is asked for
            // anew each round, so a change takes hold without a restart.
            wait = std::max(kShortestSeconds, m_provider.interval(MotionSample::kAcceleration));
            MotionSample sample;
            sample.kind = MotionSample::kAcceleration;
            sample.seconds = secondsSinceStart();
            double acceleration[3];
            if (m_reading(sample.seconds, acceleration)) {
                std::copy(acceleration, acceleration + 3, sample.values);
                m_provider.deliver(sample);
            }
        }
        if (!waitSeconds(wait))
            return;
    }
}

} // namespace host
