/*
 * Works out a frame count from a record's format word and raw bytes, with one rule per codec.
 * estimateSampleCount takes the result from framesOfData, keeps it unrounded in the record and
 * uses it as a ceiling for the sample count. An empty optional means the codec has no rule here,
 * which differs from a count of 0.
 */
#include "player/media/sound/SoundSampleEstimate.h"

#include <cmath>
#include <optional>

#include "player/media/sound/Mp3FrameHeader.h"

namespace coreplayer {

namespace {

constexpr double kRecordRates[4] = {5512, 11025, 22050, 44100};

// Bits 2 and 3 of the format pick the rate: 0x0c gives index 3, so 44100.
double recordRate(int32_t format) { return kRecordRates[(format >> 2) & 3]; }

double adpcmFrames(const SoundData& record)
{
    if (!record.data || record.dataLength <= 0)
        return 0;
    const int32_t codeBits = (record.data[0] >> 6) + 2;
    // Codes are 2 to 5 bits wide. 1000 bytes of 4-bit stereo give 8000 / 4 / 2 = 1000 frames. The
    // product is 64-bit, as a long record times 8 would overflow 32 bits.
    return double(int64_t{record.dataLength} * 8 / codeBits / (soundIsStereo(record.format) ? 2 : 1));
}

// Every frame header found counts at the record's rate; where none is found
// the walk moves on a byte.
double mp3Frames(const SoundData& record)
{
    double frames = 0;
    int64_t at = 0;
    while (record.data && at + 4 <= record.dataLength) {
        Mp3FrameInfo info;
        // A header must claim at least one whole byte, or the walk would stand still on it
        // forever.
        if (parseMp3FrameHeader(record.data + at, info) && info.frameBits >= 8) {
            // A frame of 1152 samples at 22050 Hz counts as 2304 in a 44100 Hz record.
            frames += double(info.samplesPerFrame) * recordRate(record.format) / double(info.sampleRate);
            at += info.frameBits / 8;
        } else {
            ++at;
        }
    }
    return frames;
}

std::optional<double> framesOfData(const SoundData& record)
{
    switch (soundCodec(record.format)) {
    case kSoundCodecRawNative:
    case kSoundCodecRawLittleEndian:
        return double(record.dataLength / soundBytesPerFrame(record.format));
    case kSoundCodecAdpcm:
        return adpcmFrames(record);
    case kSoundCodecNellymoser16k:
    case kSoundCodecNellymoser8k:
    case kSoundCodecNellymoser:
        return double(int64_t{record.dataLength} * 4);
    case kSoundCodecMp3:
        return mp3Frames(record);
    default:
        return std::nullopt;
    }
}

} // namespace

void estimateSampleCount(SoundData& record)
{
    const std::optional<double> frames = framesOfData(record);
    if (!frames)
        return;
    record.estimatedSamples = *frames;
    if (*frames < double(record.sampleCount))
        record.sampleCount = int32_t(std::lrint(*frames));
}

} // namespace coreplayer
