#pragma once

// Whether local files are sandboxed: the settings files may change it until
// the first URL is classified, after which it holds until the process's
// players are all gone. Players on worker threads classify URLs too, so the
// flags are read and set from any thread.

#include <atomic>

namespace coreplayer {

class LocalSecurityEnforcement {
public:
    void set(bool enforced);
    // The first classification: the value in force stays.
    void freeze();
    // As before any setting or classification.
    void reset();
    bool isEnforced() const { return m_enforced.load(std::memory_order_acquire); }
    bool wasSet() const { return m_wasSet.load(std::memory_order_acquire); }
    bool frozen() const { return m_frozen.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_enforced{true};
    std::atomic<bool> m_wasSet{false};
    std::atomic<bool> m_frozen{false};
};

} // namespace coreplayer
