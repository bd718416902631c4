#pragma once

// The sound formats of a stream's audio path: the format word built from an
// output format and back, and how many samples one audio message carries.

#include <cstdint>

namespace coreplayer {

class StreamSample;
struct AudioFormatRecord;

// The FLV SoundFormat in the high nibble of a byte.
enum StreamSoundCode : int32_t {
    kStreamSoundPcm = 0,
    kStreamSoundAdpcm = 16,
    kStreamSoundMp3 = 32,
    kStreamSoundPcmLittleEndian = 48,
    kStreamSoundNellymoser16k = 64,
    kStreamSoundNellymoser8k = 80,
    kStreamSoundNellymoser = 96,
    kStreamSoundALaw = 112,
    kStreamSoundMuLaw = 128,
    kStreamSoundAac = 160,
    kStreamSoundSpeex = 176,
};

struct PcmLayout {
    int32_t rate;
    int32_t channels;
    int32_t bytesPerSample;
};

// Bit 0 stereo, bit 1 16-bit, bits 2-3 the rate index (5,512 or 5,513,
// 11,025, 22,050, anything else 44,100).
int32_t makeSoundFormatWord(int32_t rate, int32_t bytesPerSample, int32_t channels);
PcmLayout parseSoundFormatWord(int32_t word);

// Whether the stream audio decoder plays the code (a format nibble << 4).
bool streamSoundSupported(int32_t code);

// The samples in the message's payload after its header bytes, in the
// output format; -1 for codes whose packets vary.
int32_t samplesPerPacket(int32_t code, const StreamSample& message, const AudioFormatRecord& output);

} // namespace coreplayer
