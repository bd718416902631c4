#pragma once

// The four per-channel lists in which a playing stream keeps its media
// (audio, video, data, type 23), and the measures its playback buffer and
// its direct queue both give of them: payload bytes, the span of a channel
// and the extent over all four.

#include <array>
#include <cstdint>

#include "player/net/rtmp/MediaMessageList.h"

namespace coreplayer {

using MediaChannels = std::array<MediaMessageList, 4>;

constexpr uint8_t kCommandFrame = 5;
constexpr int32_t kAvcCodecId = 7;
constexpr int32_t kAvcSequenceHeader = 0;
constexpr int32_t kAvcEndOfSequence = 2;

// The FLV frame type of a video message (the high nibble of its first
// byte), 0 for an empty one.
uint8_t videoFrameType(const MediaMessage& message);
// An AVC video message of more than one byte whose packet type is the
// given one; -1 asks for a sequence header or an end of sequence.
bool isAvcPacket(const MediaMessage& message, int32_t packetType);
bool isEmptyAudio(const MediaMessage& message);

// The command frame a seek leaves at time 1, which is no picture of the
// stream's own time.
bool isTimeOneCommandFrame(const MediaMessage& message);

// The payload bytes of a channel.
double channelPayloadBytes(const MediaMessageList& channel);
// Tail time minus head time (the time-1 command frame at the head is not
// counted); 1 when they are equal, 0 for an empty channel.
double channelSpan(const MediaMessageList& channel);

struct ChannelExtent {
    bool any = false;
    uint32_t first = 0xffffffffu;
    uint32_t last = 0;
};
// The earliest head and the latest tail over the channels that hold any.
ChannelExtent channelExtent(const MediaChannels& channels);
// 0 when end is before first, 1 when they are equal or first is none.
uint32_t extentLength(uint32_t first, uint32_t end);

} // namespace coreplayer
