/*
 * Converts between plain sound layouts and the packed format word, and tells which stream codes
 * can be played and how many frames a message should decode to. StreamAudioDecoder builds its
 * codec's format word here and uses samplesPerPacket to bound what it asks of the codec. A count
 * of -1 means the length cannot be told from the message, unlike 0, which means no frames.
 */
#include "player/media/sound/StreamAudioFormat.h"

#include <algorithm>
#include <cstdint>

#include "player/media/StreamSample.h"
#include "player/media/sound/AudioFormatRecord.h"

namespace coreplayer {

namespace {

constexpr int32_t kNominalRates[4] = {5512, 11025, 22050, 44100};

// An ADPCM packet: a 2-bit code width, then blocks of 4096 frames, each
// opening with a 16-bit sample and a 6-bit step index per channel. Frames
// are counted from the bits the data holds, whatever its rate.
constexpr int64_t kAdpcmBlockFrames = 4096;
constexpr int64_t kAdpcmHeaderBits = 22;

int32_t adpcmFrames(const uint8_t* data, int32_t length, int32_t channels)
{
    if (length <= 0 || channels <= 0)
        return 0;
    const int64_t codeBits = (data[0] >> 6) + 2;
    const int64_t bits = int64_t(length) * 8 - 2;
    const int64_t headerBits = kAdpcmHeaderBits * channels;
    const int64_t frameBits = codeBits * channels;
    // A block's first frame is the sample in its header, so codes follow for 4095 frames: 22 +
    // 4095 * 4 = 16402 bits for 4-bit mono.
    const int64_t blockBits = headerBits + (kAdpcmBlockFrames - 1) * frameBits;
    int64_t frames = bits / blockBits * kAdpcmBlockFrames;
    const int64_t rest = bits % blockBits;
    // A last, shorter block counts if its header is complete. 100 bytes of 4-bit mono hold 798
    // bits after the width, so 1 + (798 - 22) / 4 = 195 frames.
    if (rest >= headerBits)
        frames += 1 + (rest - headerBits) / frameBits;
    return int32_t(std::min<int64_t>(frames, INT32_MAX));
}

int32_t rateIndex(int32_t rate)
{
    switch (rate) {
    case 5512:
    // The nominal rate is 5512.5 Hz, so both whole numbers stand for it. A rate not listed falls
    // to index 3, which reads back as 44100.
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
    // Bit 0 marks stereo, bit 1 16-bit samples, and bits 2 and 3 hold the rate index. 22050 Hz
    // 16-bit mono gives 8 + 2 = 0x0a.
    return (channels != 1 ? 1 : 0) | rateIndex(rate) << 2 | (bytesPerSample == 1 ? 0 : 2);
}

PcmLayout parseSoundFormatWord(int32_t word)
{
    // Higher bits, such as the codec's, are ignored: 0x2f and 0x0f both give 44100 Hz, two
    // channels and two bytes a sample.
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
        return adpcmFrames(message.payload() + message.headerLength(), length, output.channels);
    case kStreamSoundNellymoser16k:
    case kStreamSoundNellymoser8k:
    case kStreamSoundNellymoser:
        // A Nellymoser block of 64 bytes decodes to 256 samples, four for each byte.
        return length * 4;
    case kStreamSoundALaw:
    case kStreamSoundMuLaw:
        // Asked for whatever the message's length; readBlockSamples goes on with the count the
        // codec really returns.
        return 640;
    case kStreamSoundSpeex:
        // Eight packets of 320 samples.
        return 2560;
    default:
        // MP3 and AAC end here, and readStreamSamples then applies its own limit.
        return -1;
    }
}

} // namespace coreplayer
