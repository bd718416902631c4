#include "player/net/p2p/StreamFlowRecord.h"

namespace coreplayer::p2p {

int32_t StreamFlowRecord::openChannelCount() const
{
    int32_t count = 0;
    for (const rtmfp::SendFlow* flow : channelFlows)
        count += flow != nullptr;
    return count;
}

} // namespace coreplayer::p2p
