#pragma once

#include <cstdint>

#include "player/media/StreamDecoder.h"

namespace coreplayer {

class StreamEventSink;
class VideoSink;

constexpr int32_t kVideoFormatCode = 2048;
constexpr int32_t kVideoFormatRecordVersion = 2;

enum VideoCodecId : int32_t {
    kVideoCodecSorenson = 2,
    kVideoCodecScreen = 3,
    kVideoCodecVp6 = 4,
    kVideoCodecVp6Alpha = 5,
    kVideoCodecScreen2 = 6,
};

struct VideoFormatRecord : StreamFormatRecord {
    int32_t width = 0;
    int32_t height = 0;
    StreamPipelineLink* link = nullptr;
    VideoSink* sink = nullptr;
    int32_t version = kVideoFormatRecordVersion;
    // Bits 1 to 3: the video display's deblocking setting, 0 to 7.
    uint64_t flags = 0;
    // Where a decoder reports its errors and the end of its pictures; the
    // decode pipeline puts its own host here. May be null.
    StreamEventSink* events = nullptr;
};

inline int32_t deblockingSettingOf(uint64_t flags) {
    return static_cast<int32_t>((flags >> 1) & 7);
}

} // namespace coreplayer
