#include "player/media/sound/StreamAudioFormat.h"

#include "player/media/StreamSample.h"
#include "player/media/sound/AudioFormatRecord.h"

namespace coreplayer {

namespace {

constexpr int32_t kNominalRates[4] = {5512, 11025, 22050, 44100};

int32_t rateIndex(int32_t rate)
{
    switch (rate) {
    case 5512:
    case 5513:
        return 0;
    case 11025:
        return 1;
    case 22050:
        return 2;
    default:
        return 3;
    }
}

} // namespace

int32_t makeSoundFormatWord(int32_t rate, int32_t bytesPerSample, int32_t channels)
{
    return (channels != 1 ? 1 : 0) | rateIndex(rate) << 2 | (bytesPerSample == 1 ? 0 : 2);
}

PcmLayout parseSoundFormatWord(int32_t word)
{
    return PcmLayout{kNominalRates[(word >> 2) & 3], (word & 1) + 1, (word & 2) ? 2 : 1};
}

bool streamSoundSupported(int32_t code)
{
    switch (code) {
    case kStreamSoundPcm:
    case kStreamSoundAdpcm:
    case kStreamSoundMp3:
    case kStreamSoundPcmLittleEndian:
    case kStreamSoundNellymoser16k:
    case kStreamSoundNellymoser8k:
    case kStreamSoundNellymoser:
    case kStreamSoundALaw:
    case kStreamSoundMuLaw:
    case kStreamSoundAac:
    case kStreamSoundSpeex:
        return true;
    default:
        return false;
    }
}

int32_t samplesPerPacket(int32_t code, const StreamSample& message, const AudioFormatRecord& output)
{
    const int32_t length = message.payloadSize() - message.headerLength();
    switch (code) {
    case kStreamSoundPcm:
    case kStreamSoundPcmLittleEndian: {
        const int32_t frameBytes = output.channels * output.bytesPerSample;
        return frameBytes ? length / frameBytes : 0;
    }
    case kStreamSoundAdpcm:
        return output.sampleRate / 5512 * 256;
    case kStreamSoundNellymoser16k:
    case kStreamSoundNellymoser8k:
    case kStreamSoundNellymoser:
        return length * 4;
    case kStreamSoundALaw:
    case kStreamSoundMuLaw:
        return 640;
    case kStreamSoundSpeex:
        return 2560;
    default:
        return -1;
    }
}

} // namespace coreplayer
