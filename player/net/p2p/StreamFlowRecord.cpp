/*
 * Counts a stream's open channel flows and gives up its holds on the far end's flows and barriers.
 */
#include "player/net/p2p/StreamFlowRecord.h"

#include "player/net/rtmfp/FlowSyncTable.h"
#include "player/net/rtmfp/RecvFlow.h"

namespace coreplayer::p2p {

int32_t StreamFlowRecord::openChannelCount() const
{
    int32_t count = 0;
    for (const rtmfp::SendFlow* flow : channelFlows)
        count += flow != nullptr;
    return count;
}

void StreamFlowRecord::releaseReceiving()
{
    // Cleared first, because it points at one of the flows released below.
    targetFlow = nullptr;
    for (rtmfp::RecvFlow* flow : incoming)
        flow->release();
    incoming.clear();
    if (flowSync) {
        flowSync->release();
        flowSync = nullptr;
    }
}

} // namespace coreplayer::p2p
