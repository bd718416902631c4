#pragma once

// The notifiers that listen for remote notifications ("status",
// "notification" or "token"), in the order they entered: the list through
// which the platform reaches them. One per process, made on first use and
// kept to the end, so that a notifier collected after every player went can
// still leave it; a notifier enters when its first such listener comes and
// leaves with its last. The same notifier may stand in it more than once.

#include <cstdint>
#include <mutex>
#include <vector>

namespace coreplayer {

class RemoteNotifierRegistry {
public:
    static constexpr uint32_t kFirstCapacity = 128;

    static RemoteNotifierRegistry& process();

    void add(const void* notifier);
    // Takes out the notifier's first entry; the later ones keep their order.
    void remove(const void* notifier);
    uint32_t count() const;
    // How many times the notifier stands in it.
    uint32_t entriesOf(const void* notifier) const;

private:
    mutable std::mutex m_lock;
    std::vector<const void*> m_notifiers;
};

} // namespace coreplayer
