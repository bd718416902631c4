/*
 * Maps a channel to its send priority and buffer limit, writes the fixed-length sync message and
 * recognises group targets, all without keeping state.
 */
#include "player/net/p2p/FlowKinds.h"

namespace coreplayer::p2p {

namespace {

constexpr uint32_t kMediaBufferLimit = 131072;

void write32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

} // namespace

FlowKindProfile flowKindProfile(int32_t channel, bool connectionFlow)
{
    switch (channel) {
    case kAudioChannel:
        return {6, kMediaBufferLimit};
    case kVideoChannel:
        return {4, kMediaBufferLimit};
    case kDataChannel:
        return {connectionFlow ? 7 : 5, UINT32_MAX};
    default:
        return {3, kMediaBufferLimit};
    }
}

void writeFlowSync(uint8_t out[kFlowSyncLength], uint32_t syncId, uint32_t flowCount)
{
    out[0] = 4;
    // The timestamp fills bytes 1 to 4 and the event 5 and 6, so the words at 7 and 11 end at byte
    // 14, the last of kFlowSyncLength.
    write32(out + 1, 0);
    out[5] = uint8_t(kFlowSyncEvent >> 8);
    out[6] = uint8_t(kFlowSyncEvent);
    write32(out + 7, syncId);
    write32(out + 11, flowCount);
}

bool isGroupspecTarget(const std::string& target)
{
    return target.size() >= 2 && (target[0] == 'g' || target[0] == 'G') && target[1] == ':';
}

} // namespace coreplayer::p2p
