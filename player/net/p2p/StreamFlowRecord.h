#pragma once

// What the network thread keeps for one NetStream (or the connection's own
// traffic) over the peer-to-peer library: where it goes (the server, a
// peer by its id, or a group), its four channel flows and the counter of
// its Flow Sync messages. It is the user data of each of its flows.

#include <cstdint>
#include <string>

#include <vector>

namespace coreplayer::rtmfp {
class FlowSyncTable;
class RecvFlow;
class SendFlow;
} // namespace coreplayer::rtmfp

namespace coreplayer::p2p {

class StreamFlowRecord {
public:
    static constexpr int32_t kChannelCount = 4;

    uint64_t streamId = 0;
    // The far end is a peer, not the server.
    bool peer = false;
    bool closed = false;
    // The stream was accepted from a peer's incoming flow.
    bool accepted = false;
    // A groupspec or a peer id.
    std::string target;
    // Borrowed from the connection's flow list, which holds them.
    rtmfp::SendFlow* channelFlows[kChannelCount] = {};
    uint32_t flowSyncCounter = 0;
    // The far end's flows of the stream, each held once.
    std::vector<rtmfp::RecvFlow*> incoming;
    // The peer's flow that anchors an accepted stream (one of incoming).
    rtmfp::RecvFlow* targetFlow = nullptr;
    // The barriers of the far end's Flow Sync messages; made on first use.
    rtmfp::FlowSyncTable* flowSync = nullptr;
    // The script's choices; written by the player thread, read here
    // without a lock (single bytes).
    bool audioReliable = true;
    bool videoReliable = true;
    bool dataReliable = true;
    // Subtracted from each message's time, in seconds.
    uint32_t startOffset = 0;

    int32_t openChannelCount() const;
    // Lets go of the incoming flows and the barriers.
    void releaseReceiving();
};

} // namespace coreplayer::p2p
