#pragma once

// What a flow of a NetConnection or NetStream looks like by the channel it
// carries: its send priority and the byte count below which it counts as
// writable; and the Flow Sync user-control message a NetStream writes on
// all its channel flows so the far end can order messages across them.

#include <cstdint>
#include <string>

namespace coreplayer::p2p {

enum FlowChannel : int32_t { kAudioChannel = 0, kVideoChannel = 1, kDataChannel = 2, kOtherChannel = 3 };

struct FlowKindProfile {
    int32_t priority;
    uint32_t sendBufferLimit;
};

// The connection's own flow (no NetStream, stream 0) carries its commands
// above everything else; a data flow is never held back by its buffer.
FlowKindProfile flowKindProfile(int32_t channel, bool connectionFlow);

constexpr uint32_t kFlowSyncLength = 15;
constexpr uint16_t kFlowSyncEvent = 0x0022;
// Type 4, timestamp 0, the event, the sync id and the count, big-endian.
void writeFlowSync(uint8_t out[kFlowSyncLength], uint32_t syncId, uint32_t flowCount);

// A target that names a group rather than a peer: "g:" or "G:" first.
bool isGroupspecTarget(const std::string& target);

} // namespace coreplayer::p2p
