#pragma once

// Where the messages of a synchronous transfer wait for the thread that
// started it: that thread takes them in slices of 0.1 second and runs them
// itself, never through the player's queue, until the transfer stops running.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace coreplayer {
class NetworkASyncMessageImpl;
}

namespace vyr {

class SynchronousChannel {
public:
    static constexpr std::chrono::milliseconds kSlice{100};

    // Undelivered messages are discarded.
    ~SynchronousChannel();

    // From the transfer's thread.
    void post(coreplayer::NetworkASyncMessageImpl* message);
    void stop();

    // The next message, or null when a slice passed without one.
    coreplayer::NetworkASyncMessageImpl* take();
    bool running();

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<coreplayer::NetworkASyncMessageImpl*> m_messages;
    bool m_running = true;
};

} // namespace vyr
