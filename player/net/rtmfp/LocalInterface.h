#pragma once

// One socket the host reads: its kind (the host's own number for it) and
// the sessions waiting to send on it, first come first served within each
// of eight priorities, each at most once per priority.

#include <cstdint>

#include "player/net/rtmfp/base/SlotList.h"
#include "player/net/rtmfp/base/SortedSet.h"

namespace coreplayer::rtmfp {

class PacketEndpoint;

class LocalInterface : public RefObject {
public:
    static constexpr int32_t kPriorities = 8;

    explicit LocalInterface(int32_t kind);
    ~LocalInterface() override;

    int32_t kind() const { return m_kind; }
    // False when the endpoint already waits at that priority.
    bool enqueue(PacketEndpoint* endpoint, int32_t priority);
    bool hasQueued() const;
    // Lets the endpoints of the highest waiting priority send one packet;
    // whether any was sent. The answer of emit decides where each goes.
    bool sendOne(int32_t handle);
    void remove(PacketEndpoint* endpoint);

private:
    int32_t m_kind;
    // Each holds a reference to its endpoints.
    SlotList* m_queues[kPriorities];
    SortedSet* m_members[kPriorities];
};

} // namespace coreplayer::rtmfp
