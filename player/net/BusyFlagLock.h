#pragma once

// Keeps one request per connection of the tunnelled streaming protocol in
// flight: the scope sets the connection's busy flag under its mutex,
// waiting while another scope holds it, and clears it on leaving.

#include <mutex>

namespace coreplayer {

class BusyFlagLock {
public:
    static constexpr int kWaitStepMs = 20;

    BusyFlagLock(std::mutex& mutex, bool& busy);
    ~BusyFlagLock();
    BusyFlagLock(const BusyFlagLock&) = delete;
    BusyFlagLock& operator=(const BusyFlagLock&) = delete;

private:
    std::mutex& m_mutex;
    bool& m_busy;
};

} // namespace coreplayer
