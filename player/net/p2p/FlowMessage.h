#pragma once

// The bytes of a NetConnection or NetStream message on a peer-to-peer
// flow: the message type, a 32-bit big-endian timestamp and the payload
// (the stream id comes from the flow's signature); the two user-control
// events the connection consumes itself; and which messages are worth
// less than their delay, so they go with a lifetime instead of reliably.

#include <cstdint>
#include <vector>

namespace coreplayer {
class MediaMessage;
} // namespace coreplayer

namespace coreplayer::p2p {

class StreamFlowRecord;

constexpr uint32_t kFlowMessageHeader = 5;

// Null for fewer than five bytes, or when the buffer cannot be had.
MediaMessage* mediaMessageFromFlow(const uint8_t* bytes, uint32_t length, uint32_t streamId);
// The message's time less the offset (wrapping, as the far end reads it).
std::vector<uint8_t> flowBytesOf(const MediaMessage& message, uint32_t timeOffset);

struct UserControlEvent {
    enum Kind : int32_t {
        // Not one of ours: delivered as any message.
        kNone,
        // Ours but too short to read: dropped.
        kMalformed,
        kSetKeepalive,
        kFlowSync,
    };
    static constexpr uint16_t kSetKeepaliveEvent = 41;
    static constexpr uint16_t kFlowSyncEvent = 34;
    // The periods a server may set, in milliseconds.
    static constexpr uint32_t kMinKeepalive = 5000;
    static constexpr uint32_t kMaxKeepalive = 300000;

    Kind kind = kNone;
    // Server and peer keepalive periods, clamped; or the sync id and count.
    uint32_t first = 0;
    uint32_t second = 0;
};

UserControlEvent readUserControl(uint8_t type, const uint8_t* payload, uint32_t length);

// Speech audio of a stream that does not want its audio reliable (or of no
// stream), and video or data of a stream that does not want them reliable.
bool sendsWithLifetime(const MediaMessage& message, const StreamFlowRecord* stream);
// At least a second, else the session's retransmission estimate.
constexpr uint32_t kMinMessageLifetime = 1000;

} // namespace coreplayer::p2p
