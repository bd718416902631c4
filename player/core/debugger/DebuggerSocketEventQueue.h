#pragma once

// What the connection's I/O thread hands to a session's player thread:
// whole messages, the end of the connection and the result of a connect.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace coreplayer {

struct DebuggerSocketEvent {
    enum Kind : uint8_t { kMessage = 0, kClosed = 1, kConnectResult = 2 };

    Kind kind = kMessage;
    // Of a connect result: 0 for success.
    uint8_t status = 0;
    uint32_t type = 0;
    std::vector<uint8_t> payload;
};

class DebuggerSocketEventQueue {
public:
    void post(DebuggerSocketEvent event);
    std::optional<DebuggerSocketEvent> pop();
    // Waits up to the time (on the real clock: the I/O thread is real) for
    // an event; whether there is one.
    bool waitForEvent(uint32_t milliseconds);
    bool empty() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<DebuggerSocketEvent> m_events;
};

} // namespace coreplayer
