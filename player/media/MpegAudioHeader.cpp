/*
 * Checks the first three header bytes of an MPEG audio frame and works out its length, sample
 * count and sample rate from them. The bit fields are tested before they index the tables, and the
 * output record is written only after the tests pass, so a refused header leaves it unchanged.
 */
#include "player/media/MpegAudioHeader.h"

namespace coreplayer {

namespace {

// Bit rates in kbit/s by [MPEG-1 or not][layer - 1][index].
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

constexpr int32_t kMpeg1SampleRates[3] = {44100, 48000, 32000};

} // namespace

bool parseMpegAudioHeader(const uint8_t* bytes, MpegAudioHeader& out)
{
    if (bytes[0] != 0xff || (bytes[1] & 0xe0) != 0xe0)
        return false;
    const int32_t versionBits = (bytes[1] >> 3) & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    const int32_t layerBits = (bytes[1] >> 1) & 3;    // 3 layer I, 2 layer II, 1 layer III
    const int32_t rateIndex = bytes[2] >> 4;
    const int32_t sampleIndex = (bytes[2] >> 2) & 3;
    const int32_t padding = (bytes[2] >> 1) & 1;
    if (versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3)
        return false;
    const bool mpeg1 = versionBits == 3;
    const int32_t layer = 4 - layerBits;
    const int32_t bitRate = kBitRates[mpeg1 ? 0 : 1][layer - 1][rateIndex] * 1000;
    int32_t sampleRate = kMpeg1SampleRates[sampleIndex];
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100 becomes 22050 or 11025.
    if (versionBits == 2)
        sampleRate /= 2;
    else if (versionBits == 0)
        sampleRate /= 4;
    int32_t frameBytes;
    if (layer == 1) {
        out.samplesPerFrame = 384;
        frameBytes = (12 * bitRate / sampleRate + padding) * 4;
    } else {
        out.samplesPerFrame = (layer == 3 && !mpeg1) ? 576 : 1152;
        // For the bytes ff fb 90 this is 1152 / 8 * 128000 / 44100 = 417 bytes, or 3336 bits;
        // padding would add one byte.
        frameBytes = out.samplesPerFrame / 8 * bitRate / sampleRate + padding;
    }
    out.frameLengthBits = frameBytes * 8;
    out.sampleRate = sampleRate;
    return true;
}

} // namespace coreplayer
