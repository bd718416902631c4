#pragma once

// A thread of its own that hands the motion provider an acceleration
// reading at the interval its started accelerometer asks for, for sources
// that are read rather than heard: an SDL2 sensor, the keyboard's tilt.

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace host {

class MotionProvider;

class AccelerationPump {
public:
    // The reading at the time (seconds since the pump started), in units
    // of the earth's gravity on the platform's axes; false for none now.
    using Reading = std::function<bool(double seconds, double (&acceleration)[3])>;

    AccelerationPump(MotionProvider& provider, Reading reading);
    ~AccelerationPump() { stop(); }
    AccelerationPump(const AccelerationPump&) = delete;
    AccelerationPump& operator=(const AccelerationPump&) = delete;

    // False, with the system's reason in error, when no thread could be made.
    bool start(std::string* error);
    // Waits for the thread's end; the reading is not called afterwards.
    // False, with the system's reason in error, when the thread could not be
    // waited for: called from the pump's own thread (from the reading or a
    // listener), which then ends once its current reading returns.
    bool stop(std::string* error = nullptr);

private:
    static void* threadMain(void* self);
    void run();
    // Until the next reading is due or the pump stops; false once stopped.
    bool waitSeconds(double seconds);
    double secondsSinceStart() const;

    MotionProvider& m_provider;
    Reading m_reading;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_running = false;
    pthread_t m_thread{};
    int64_t m_startNs = 0;
};

} // namespace host
