#pragma once

// One fragment of a message on a send flow, and the limits the fragments
// of one message share (how long it may wait to start, and to finish).

#include <cstdint>

#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class SendFlow;

class MessageLimits : public RefObject {
public:
    static constexpr int32_t kNoLimit = -2;
    enum Flags : uint8_t { kLimited = 0x01, kAbandoned = 0x02 };

    MessageLimits(int32_t startWithin, int32_t finishWithin);

    uint8_t flags;
    int32_t startWithin;
    int32_t finishWithin;
};

class SendFragment : public RefObject {
public:
    SendFragment(SendFlow* flow, uint64_t sequence, uint8_t flags, MessageLimits* limits, uint32_t now);
    ~SendFragment() override;

    // The weight it puts in flight.
    uint32_t weight() const { return (chunkLength > 32 ? chunkLength : 32) + 32; }
    bool inFlight() const { return inFlightHandle >= 0; }

    ByteBuffer data;
    SendFlow* flow;
    uint64_t sequence;
    uint64_t dataPacket = 0;
    uint32_t negativeAcknowledgements = 0;
    uint32_t chunkLength = 0;
    uint32_t dataLength = 0;
    int32_t inFlightHandle = -1;
    MessageLimits* limits;
    uint32_t queuedTime;
    uint32_t firstSendTime = 0;
    bool sent = false;
    uint8_t flags;
};

} // namespace coreplayer::rtmfp
