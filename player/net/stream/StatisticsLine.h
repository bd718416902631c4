#pragma once

// The one line a stream writes to the player's log when it closes: its
// frame rates, bit rates, decoder and where it came from. The URL goes
// without its user name, password and query, which may carry credentials
// or tokens.

#include <cstdint>
#include <string>

namespace coreplayer {

class ByteRateMeter;

struct StatisticsFigures {
    bool hasDecoder = false;
    const ByteRateMeter* renderedVideo = nullptr;
    const ByteRateMeter* encodedVideo = nullptr;
    const ByteRateMeter* encodedAudio = nullptr;
    double renderingFpsSum = 0;
    uint32_t renderingFpsCount = 0;
    int32_t droppedFrames = 0;
    int32_t videoCodec = 0;
    int32_t decoderKind = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool stageVideo = false;
    std::string url;
};

class StatisticsLine {
public:
    // The line with its "\r\n".
    static std::string build(const StatisticsFigures& figures);
    // The URL without userinfo, query and fragment.
    static std::string loggableUrl(const std::string& url);
    // Cut to two decimals after rounding up from the half.
    static double twoDecimals(double value);
};

} // namespace coreplayer
