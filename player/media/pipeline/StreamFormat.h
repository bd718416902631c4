#pragma once

// What a playing stream tells its decode pipeline at open, and what the
// pipeline and its decoders answer.

#include <cstdint>

#include "player/media/PcmFormat.h"
#include "player/media/StreamDecoder.h"

namespace coreplayer {

class StreamEventSink;
class VideoComponentHost;
class VideoSink;

// A track the stream does not have.
constexpr int32_t kNoTrack = 2048;
constexpr int32_t kAudioFormatAac = 0xA0;
constexpr int32_t kVideoCodecAvc = 7;
// The format code of a StreamDecodeInfo given as a decoder's open output.
constexpr int32_t kStreamDecodeInfoCode = 4096;

struct StreamFormat {
    // FLV video codec id, or kNoTrack.
    int32_t videoCodec = kNoTrack;
    // The FLV sound format in the high nibble, or kNoTrack.
    int32_t audioFormat = kNoTrack;
    // The stream's picture size as it knows it; handed to the video decoder.
    int32_t width = 0;
    int32_t height = 0;
    // Milliseconds a sample queue may span before it refuses more; 0 no limit.
    int32_t bufferLimit = 0;
    StreamEventSink* events = nullptr;
    // Asked for a platform decoder of AVC.
    VideoComponentHost* componentHost = nullptr;
    // 1 is refused; 2 predecodes pictures into the frame queue where the
    // decoder allows it.
    int32_t kind = 2;
    // Bit 0: refuse a decoder whose description names the vendor below.
    int32_t flags = 0;
    uint64_t displayFlags = 0;
    // Skips the platform decoder when the search starts from the first row.
    uint8_t noHardware = 0;
    // Where software video decoders put their pictures.
    VideoSink* videoSink = nullptr;
    // The coded audio's rate, channels and bytes per sample as its tags say.
    PcmFormat audioInput;

    bool hasVideo() const { return videoCodec != kNoTrack; }
    bool hasAudio() const { return audioFormat != kNoTrack; }
};

// Bit 0 of StreamDecodeInfo::decoderFlags: the decoder hands out its
// pictures itself, nothing is decoded ahead.
constexpr int32_t kDecoderHandsOutFrames = 1;

struct StreamDecodeInfo : StreamFormatRecord {
    StreamDecodeInfo() { formatCode = kStreamDecodeInfoCode; }

    PcmFormat pcm;
    // Two values the decoder reports, handed on to the stream's mediaInfo.
    int32_t valueA = 0;
    int32_t valueB = 1;
    int32_t decoderFlags = 0;
    int32_t reserved = 0;
    // The decoder's description, such as "Software,VP6,On2,,".
    char description[32] = {};
};

} // namespace coreplayer
