/*
 * Classifies media messages by their first payload bytes and measures the channel lists by bytes
 * and time. The time measures look at the ends of a list and not at what lies between, so they
 * rely on messages being queued in time order.
 */
#include "player/net/stream/MediaChannels.h"

#include <algorithm>

namespace coreplayer {

namespace {

constexpr uint32_t kNone = 0xffffffffu;

} // namespace

uint8_t videoFrameType(const MediaMessage& message) { return message.dataSize() ? message.data()[0] >> 4 : 0; }

bool isAvcPacket(const MediaMessage& message, int32_t packetType)
{
    // The length test comes first because the packet type is the second payload byte.
    if (message.kind() != kMessageKindVideo || message.dataSize() < 2 || message.codecId() != kAvcCodecId)
        return false;
    const uint8_t type = message.data()[1];
    if (packetType < 0)
        return type == kAvcSequenceHeader || type == kAvcEndOfSequence;
    return type == packetType;
}

bool isEmptyAudio(const MediaMessage& message)
{
    return message.kind() == kMessageKindAudio && message.dataSize() == 0;
}

bool isTimeOneCommandFrame(const MediaMessage& message)
{
    return message.kind() == kMessageKindVideo && videoFrameType(message) == kCommandFrame && message.timestamp() == 1;
}

double channelPayloadBytes(const MediaMessageList& channel)
{
    double bytes = 0;
    for (const MediaMessage* message = channel.head(); message; message = message->next)
        bytes += message->dataSize();
    return bytes;
}

double channelSpan(const MediaMessageList& channel)
{
    // With the command frame at 1 and pictures from 60000 to 62000 the span is 2000, not 61999; a
    // command frame alone gives 0.
    const MediaMessage* head = channel.head();
    if (head && isTimeOneCommandFrame(*head))
        head = head->next;
    if (!head)
        return 0;
    const uint32_t first = head->timestamp();
    const uint32_t last = channel.tail()->timestamp();
    if (first == last || first == kNone)
        return 1.0;
    // Subtracted as doubles, so a tail earlier than the head gives a negative span and does not
    // wrap.
    return double(last) - double(first);
}

ChannelExtent channelExtent(const MediaChannels& channels)
{
    ChannelExtent extent;
    for (const MediaMessageList& channel : channels) {
        if (channel.empty())
            continue;
        extent.any = true;
        extent.first = std::min(extent.first, channel.head()->timestamp());
        extent.last = std::max(extent.last, channel.tail()->timestamp());
    }
    return extent;
}

// Audio from 100 to 900 and video from 40 to 860 give the extent 40 to 900 and the length 860. An
// extent without media, whose end 0 lies before its first, gives 0.
uint32_t extentLength(uint32_t first, uint32_t end)
{
    if (end < first)
        return 0;
    if (end == first || first == kNone)
        return 1;
    return end - first;
}

} // namespace coreplayer
