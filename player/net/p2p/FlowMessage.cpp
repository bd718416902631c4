/*
 * Converts between media messages and their bytes on a flow, and reads the control events that
 * travel the same way. Incoming bytes are tried as a control event first and become a message if
 * they are none; outgoing ones get the header in front of the payload. Nothing here keeps state,
 * and a created message belongs to the caller.
 */
#include "player/net/p2p/FlowMessage.h"

#include "player/net/p2p/StreamFlowRecord.h"
#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer::p2p {

namespace {

uint32_t read32(const uint8_t* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

uint32_t clampKeepalive(uint32_t period)
{
    if (period < UserControlEvent::kMinKeepalive)
        return UserControlEvent::kMinKeepalive;
    return period > UserControlEvent::kMaxKeepalive ? UserControlEvent::kMaxKeepalive : period;
}

} // namespace

MediaMessage* mediaMessageFromFlow(const uint8_t* bytes, uint32_t length, uint32_t streamId)
{
    if (!bytes || length < kFlowMessageHeader)
        return nullptr;
    const uint32_t payload = length - kFlowMessageHeader;
    MediaMessage* message = MediaMessage::create(payload);
    if (!message)
        return nullptr;
    message->setType(bytes[0]);
    message->setTimestamp(read32(bytes + 1));
    message->setStreamId(streamId);
    // A failed append gives the fresh message back, so the caller gets a whole message or null.
    if (!message->append(bytes + kFlowMessageHeader, payload)) {
        message->release();
        return nullptr;
    }
    return message;
}

std::vector<uint8_t> flowBytesOf(const MediaMessage& message, uint32_t timeOffset)
{
    // Unsigned subtraction wraps: time 500 with offset 1000 goes out as 4294966796.
    const uint32_t time = message.timestamp() - timeOffset;
    std::vector<uint8_t> bytes{message.type(), uint8_t(time >> 24), uint8_t(time >> 16), uint8_t(time >> 8),
                               uint8_t(time)};
    bytes.insert(bytes.end(), message.data(), message.data() + message.dataSize());
    return bytes;
}

UserControlEvent readUserControl(uint8_t type, const uint8_t* payload, uint32_t length)
{
    UserControlEvent event;
    if (type != kRtmpUserControl || length < 2)
        return event;
    const uint16_t code = uint16_t(payload[0] << 8 | payload[1]);
    // Other user-control codes stay kNone, whatever their length, and go on as ordinary messages.
    if (code != UserControlEvent::kSetKeepaliveEvent && code != UserControlEvent::kFlowSyncEvent)
        return event;
    // Two bytes of code and two 32-bit values make ten.
    if (length < 10) {
        event.kind = UserControlEvent::kMalformed;
        return event;
    }
    event.first = read32(payload + 2);
    event.second = read32(payload + 6);
    if (code == UserControlEvent::kFlowSyncEvent) {
        event.kind = UserControlEvent::kFlowSync;
        return event;
    }
    event.kind = UserControlEvent::kSetKeepalive;
    // Both periods are forced into the permitted range: 0 becomes 5000 and 600000 becomes 300000.
    // The sync values above are passed on unchanged.
    event.first = clampKeepalive(event.first);
    event.second = clampKeepalive(event.second);
    return event;
}

bool sendsWithLifetime(const MediaMessage& message, const StreamFlowRecord* stream)
{
    const int32_t codec = message.codecId();
    switch (message.kind()) {
    case kMessageKindAudio:
        // The speech codecs: a late syllable is worth less than the next.
        return (!stream || !stream->audioReliable) &&
               (codec == 4 || codec == 5 || codec == 6 || codec == 7 || codec == 8 || codec == 11);
    case kMessageKindVideo:
        // Without a stream record video and data stay reliable, unlike speech audio.
        return stream && !stream->videoReliable && (codec == 7 || codec == 2);
    default:
        return stream && !stream->dataReliable;
    }
}

} // namespace coreplayer::p2p
