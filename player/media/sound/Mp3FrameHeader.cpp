/*
 * Works out a frame's length, sample count and duration from its header bits and two tables.
 * parseMp3FrameHeader judges one position; findMp3FramePair slides over a block and also checks
 * what follows each candidate, because sound data can look like a header by chance. Nothing is
 * kept between calls.
 */
#include "player/media/sound/Mp3FrameHeader.h"

namespace coreplayer {

namespace {

// kbit/s by [MPEG-1 or not][layer - 1][index]; the lower versions share one
// row for layers II and III.
constexpr int32_t kBitRates[2][3][16] = {
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    },
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    },
};

// Hz by [version index][rate index].
constexpr int32_t kSampleRates[3][3] = {
    {44100, 48000, 32000},
    {22050, 24000, 16000},
    {11025, 12000, 8000},
};

constexpr int32_t kVersionBitsReserved = 1;
constexpr int32_t kLayerBitsReserved = 0;
constexpr int32_t kFreeFormat = 0;
constexpr int32_t kBadBitRate = 15;
constexpr int32_t kSampleRateReserved = 3;

} // namespace

// Four bytes must be readable. info is written only after the checks pass, so a false answer
// leaves it untouched.
bool parseMp3FrameHeader(const uint8_t* bytes, Mp3FrameInfo& info)
{
    if (bytes[0] != 0xff || (bytes[1] & 0xe0) != 0xe0)
        return false;
    // FF FB 90 00 gives version bits 3, layer bits 1 and indices 9 and 0: MPEG-1 layer III, 128
    // kbit/s, 44100 Hz.
    const int32_t versionBits = (bytes[1] >> 3) & 3;
    const int32_t layerBits = (bytes[1] >> 1) & 3;
    const int32_t bitRateIndex = bytes[2] >> 4;
    const int32_t rateIndex = (bytes[2] >> 2) & 3;
    if (layerBits == kLayerBitsReserved || versionBits == kVersionBitsReserved || bitRateIndex == kFreeFormat ||
        bitRateIndex == kBadBitRate || rateIndex == kSampleRateReserved)
        return false;

    const int32_t layer = 4 - layerBits;
    const int32_t versionIndex = (versionBits & 1) ? 0 : (versionBits & 2) ? 1 : 2;
    const int32_t bitRate = kBitRates[versionIndex == 0 ? 0 : 1][layer - 1][bitRateIndex] * 1000;
    const int32_t sampleRate = kSampleRates[versionIndex][rateIndex];
    const int32_t padding = (bytes[2] >> 1) & 1;
    const bool lowRateLayer3 = layer == 3 && versionIndex != 0;

    int32_t frameBytes;
    if (layer == 1) {
        frameBytes = (12 * bitRate / sampleRate + padding) * 4;
    } else {
        // An eighth of the samples per frame, 1152 or 576: 128000 * 144 / 44100 gives 417 bytes,
        // or 418 with padding.
        const uint32_t k = lowRateLayer3 ? 72 : 144;
        frameBytes = static_cast<int32_t>(uint32_t(bitRate) * k / uint32_t(sampleRate) + uint32_t(padding));
    }

    info.frameBits = frameBytes * 8;
    info.samplesPerFrame = layer == 1 ? 384 : lowRateLayer3 ? 576 : 1152;
    info.versionIndex = versionIndex;
    info.sampleRateIndex = rateIndex;
    info.sampleRate = sampleRate;
    info.channels = (bytes[3] >> 6) == 3 ? 1 : 2;
    info.durationMs = float(info.samplesPerFrame) * 1000.0f / float(sampleRate);
    return true;
}

int32_t findMp3FramePair(const uint8_t* bytes, int32_t count)
{
    for (int32_t at = 0; count - at > 3; ++at) {
        Mp3FrameInfo header;
        if (bytes[at] != 0xff || !parseMp3FrameHeader(bytes + at, header))
            continue;
        const int32_t frameLength = header.frameBits / 8;
        const int32_t rest = count - at;
        if (frameLength <= 0)
            continue;
        Mp3FrameInfo next;
        // The last frame must end exactly with the bytes; any other needs room for a second
        // header. For a frame of 417 bytes, 417 or 421 left can pass, 419 cannot.
        if (rest == frameLength || (rest >= frameLength + 4 && parseMp3FrameHeader(bytes + at + frameLength, next)))
            return at;
    }
    return -1;
}

} // namespace coreplayer
