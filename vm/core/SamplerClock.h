#pragma once

// The thread that marks a sample as due every millisecond. It only writes the
// flag, so the VM pays for sampling with one test at its checks.

#include <atomic>
#include <cstdint>
#include <thread>

namespace razuvez {

class SamplerClock {
public:
    // Waits one sampling interval.
    using Sleep = void (*)();

    explicit SamplerClock(Sleep sleep = sleepOneMillisecond) : m_sleep(sleep) {}
    ~SamplerClock() { stop(); }
    SamplerClock(const SamplerClock&) = delete;
    SamplerClock& operator=(const SamplerClock&) = delete;

    static void sleepOneMillisecond();

    void start(std::atomic<int32_t>* due);
    // Returns once the thread has ended; the flag is not written after.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

private:
    void run();

    const Sleep m_sleep;
    std::atomic<std::atomic<int32_t>*> m_due{nullptr};
    std::thread m_thread;
};

} // namespace razuvez
