#pragma once

// Barriers for the NetConnection's Flow Sync messages: each synchronization
// id holds the receive flows that reached it, delivery paused, until as many
// as the message names have arrived; the last releases them all.

#include <cstdint>

#include "player/net/rtmfp/base/KeyedMap.h"

namespace coreplayer::rtmfp {

class SyncedFlow;

class FlowSyncTable : public RefObject {
public:
    // Every held flow gets its delivery mode back.
    ~FlowSyncTable() override;

    // A flow delivering in order is held (mode 2) until the barrier is
    // full; one already in mode 1 or 2 is counted but keeps its mode.
    bool syncFlow(SyncedFlow* flow, uint64_t syncId, int32_t count);

    int32_t barrierCount() const { return m_barriers.count(); }

private:
    IntKeyMap m_barriers;
};

} // namespace coreplayer::rtmfp
