/*
 * Works out from the sound byte at what rate a format's samples run and how many of them a packet
 * holds. Both answers switch on the codec bits; the rate index bits matter just for codecs without
 * a fixed rate or packet size.
 */
#include "player/media/microphone/MicrophoneFormat.h"

#include <algorithm>
#include <climits>

namespace coreplayer {

int32_t rateOfRateIndex(int32_t rateIndex)
{
    static constexpr int32_t kRates[4] = {5512, 11025, 22050, 44100};
    return kRates[rateIndex & 3];
}

int32_t soundFormatRateHz(int32_t format, int32_t rateKHz)
{
    switch (soundByteCodec(format)) {
    case kCodecNellymoser16k:
        return 16000;
    case kCodecNellymoser8k:
    case kCodecALaw:
    case kCodecMuLaw:
        return 8000;
    case kCodecSpeex:
        return rateKHz <= 8 ? 8000 : 16000;
    default:
        return rateOfRateIndex(soundByteRateIndex(format));
    }
}

void setSoundDataFormat(SoundData& record, int32_t format, int32_t dataLength, bool reset, int32_t framesPerPacket,
                        int32_t rateKHz)
{
    // Without reset the stored format stays as it was and at most the sample count changes.
    if (reset) {
        record = SoundData{};
        record.complete = 1;
        record.format = format;
    }
    const int32_t rateIndex = soundByteRateIndex(format);
    const int32_t frameBytes = soundBytesPerFrame(format);
    switch (soundByteCodec(format)) {
    case kCodecPcm:
    case kCodecPcmLittleEndian:
        // With no length given, the count follows the rate index: 1024 samples at index 3, 128 at
        // index 0.
        record.sampleCount = dataLength >= 1 ? dataLength / frameBytes : 1024 >> (3 - rateIndex);
        break;
    case kCodecAdpcm:
        record.sampleCount = 2048 >> (3 - rateIndex);
        break;
    case kCodecMp3:
    case kCodecAac:
        // The sample count is left alone for these two.
        break;
    case kCodecNellymoser16k:
    case kCodecNellymoser8k:
    case kCodecNellymoser:
        // Four samples per byte, rounded down to whole blocks of 256: 100 bytes give 400, kept as
        // 256. The 64-bit product and the cap stop a large length from overflowing.
        if (dataLength >= 1)
            record.sampleCount = int32_t(std::min<int64_t>(int64_t(dataLength) * 4, INT32_MAX) & ~int64_t(255));
        else if (soundByteCodec(format) == kCodecNellymoser16k)
            record.sampleCount = 768;
        else if (soundByteCodec(format) == kCodecNellymoser8k)
            record.sampleCount = 256;
        else
            record.sampleCount = 256 << rateIndex;
        break;
    case kCodecALaw:
    case kCodecMuLaw:
        record.sampleCount = 80 * framesPerPacket;
        break;
    case kCodecSpeex:
        // At 16 kHz with 2 frames a packet holds 640 samples.
        record.sampleCount = (rateKHz > 8 ? 320 : 160) * framesPerPacket;
        break;
    default:
        record.sampleCount = 1024;
        break;
    }
}

} // namespace coreplayer
