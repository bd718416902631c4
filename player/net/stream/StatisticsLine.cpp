/*
 * Turns the figures a stream hands over into one line of comma-separated name=value fields.
 * build() chooses between a video form and a shorter one, while the helpers before it derive rates
 * from the meters' totals and timestamps and leave out bit rates that mean nothing. No state is
 * kept between calls.
 */
#include "player/net/stream/StatisticsLine.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "player/net/stream/ByteRateMeter.h"

namespace coreplayer {

namespace {

constexpr double kLongestShortSpanMs = 1000;

// snprintf cuts the text at 63 characters, so a pattern has to stay short.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The pattern must hold one %lld; the parameter widens int32_t figures so that they match it.
std::string formatInt(const char* pattern, long long value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Equal timestamps, as after a single sample, give 0, and callers treat that as too short to
// divide by.
double span(const ByteRateMeter& meter)
{
    if (meter.largestTimestamp() <= meter.smallestTimestamp())
        return 0;
    return double(meter.largestTimestamp() - meter.smallestTimestamp());
}

// Frames (or messages) per second over the meter's timestamps, 0 for a
// second or less of them.
double framesPerSecond(const ByteRateMeter& meter)
{
    const double ms = span(meter);
    // 50 frames over 2000 ms give 25; over exactly 1000 ms the result is 0.
    return ms > kLongestShortSpanMs ? double(meter.counter()) * 1000 / ms : 0;
}

// ",<name>=<kilobits>k" when the meter spans more than a second and gives
// a rate.
std::string bitrate(const char* name, const ByteRateMeter& meter)
{
    const double ms = span(meter);
    if (ms <= kLongestShortSpanMs)
        return "";
    // Bytes per second divided by 128 are kilobits of 1024 bits: 256000 bytes over 2000 ms are
    // 128000 a second, so 1000k. Below 128 bytes a second this is 0 and the field is left out.
    const long long kilobits = (long long)(meter.total() * 1000 / ms) / 128;
    if (kilobits == 0)
        return "";
    return std::string(",") + name + formatInt("=%lldk", kilobits);
}

const char* codecName(int32_t codec)
{
    switch (codec) {
    case 2: return "sorenson";
    case 3: return "homebrew";
    case 4: return "vp6";
    case 7: return "h264";
    default: return "???";
    }
}

bool encrypted(const std::string& url)
{
    size_t start = url.find_first_not_of(' ');
    if (start == std::string::npos)
        return false;
    const char* text = url.c_str() + start;
    // Both prefixes are needed, as "rtmpte" does not begin with "rtmpe". Case is ignored.
    return strncasecmp(text, "rtmpte", 6) == 0 || strncasecmp(text, "rtmpe", 5) == 0;
}

} // namespace

// 29.996 becomes 30.00 and 23.974 becomes 23.97.
double StatisticsLine::twoDecimals(double value) { return std::floor((value + 0.005) * 100) / 100; }

std::string StatisticsLine::loggableUrl(const std::string& url)
{
    // The query goes first, so that a slash or an '@' inside it cannot be taken for part of the
    // address below.
    std::string kept = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = kept.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = kept.find('/', authority);
    const size_t at = kept.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (scheme != std::string::npos && at != std::string::npos && at >= authority)
        kept.erase(authority, at + 1 - authority);
    return kept;
}

std::string StatisticsLine::build(const StatisticsFigures& figures)
{
    std::string line;
    if (figures.hasDecoder && figures.renderedVideo && figures.encodedVideo) {
        const double rendering =
            figures.renderingFpsCount ? figures.renderingFpsSum / double(figures.renderingFpsCount) : 0;
        line += formatInt("videoStartTime=%lld", (long long)figures.renderedVideo->firstSampleTime());
        line += format(",encodedFPS=%f", twoDecimals(framesPerSecond(*figures.encodedVideo)));
        line += format(",renderingFPS=%f", twoDecimals(rendering));
        // The comma at the end separates the codec field, which is added next without one of its
        // own.
        line += formatInt(",droppedFrames=%lld,", figures.droppedFrames);
        line += std::string("codec=") + codecName(figures.videoCodec);
        line += bitrate("encodedVideoBitrate", *figures.encodedVideo);
        line += bitrate("renderingVideoBitrate", *figures.renderedVideo);
        const ByteRateMeter& timed = *figures.encodedVideo;
        // The sums are averaged over the timed samples; with none there is nothing to divide by,
        // and both fields are left out.
        if (timed.timedSamples() != 0) {
            const double cpu = timed.cpuSum() / double(timed.timedSamples());
            const double memory = timed.memorySum() / double(timed.timedSamples());
            if (cpu > 0)
                line += format(",averageCPUUsage=%f", cpu);
            if (memory > 0)
                line += format(",averageMemoryUsage=%f", memory);
        }
        line += formatInt(",width=%lld", figures.width) + formatInt(",height=%lld", figures.height);
    } else {
        const double fps = figures.encodedAudio ? framesPerSecond(*figures.encodedAudio) : 0;
        line += format("encodedFPS=%f", twoDecimals(fps));
        line += formatInt(",droppedFrames=%lld", figures.droppedFrames);
    }
    if (figures.encodedAudio)
        line += bitrate("encodedAudioBitrate", *figures.encodedAudio);
    line += std::string(",hardwareDecode=") + (figures.decoderKind == 2 || figures.decoderKind == 3 ? "yes" : "no");
    line += std::string(",render=") + (figures.stageVideo ? "StageVideo" : "Video");
    line += std::string(",DRM=") + (encrypted(figures.url) ? "Yes" : "No");
    line += ",url=" + loggableUrl(figures.url);
    line += "\r\n";
    return line;
}

} // namespace coreplayer
