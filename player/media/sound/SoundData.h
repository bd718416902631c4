#pragma once

// The sound record a channel plays and its decoder reads: the format word, the
// encoded bytes and what is known of their length.

#include <climits>
#include <cstdint>

namespace coreplayer {

// The format word: bit 0 stereo, bit 1 16-bit samples, bits 2-3 the rate code
// (5512, 11025, 22050, 44100 Hz), bits 4-15 the codec.
enum SoundCodec : int32_t {
    kSoundCodecRawNative = 0x00,
    kSoundCodecAdpcm = 0x10,
    kSoundCodecMp3 = 0x20,
    kSoundCodecRawLittleEndian = 0x30,
    kSoundCodecNellymoser16k = 0x40,
    kSoundCodecNellymoser8k = 0x50,
    kSoundCodecNellymoser = 0x60,
    kSoundCodecALaw = 0x70,
    kSoundCodecMuLaw = 0x80,
    kSoundCodecSpeex = 0xb0,
    kSoundCodecScriptSamples = 0x100,
};

constexpr int32_t soundCodec(int32_t format) { return format & 0xfff0; }
constexpr bool soundIsStereo(int32_t format) { return (format & 1) != 0; }
constexpr bool soundIs16Bit(int32_t format) { return (format & 2) != 0; }
constexpr int32_t soundBytesPerFrame(int32_t format) { return (soundIs16Bit(format) ? 2 : 1) * (soundIsStereo(format) ? 2 : 1); }

struct SoundData {
    int32_t format = 0;  // 0 while not yet known
    void* owner = nullptr;
    int32_t sampleCount = INT32_MAX;  // INT32_MAX while not yet known
    const uint8_t* data = nullptr;
    int32_t dataLength = 0;
    int32_t seekSamples = 0;
    uint8_t complete = 0;
    uint8_t buffering = 0;
    int32_t samplesPerBlock = 0;
    uint8_t scanLength = 0;
    double estimatedSamples = 0;
    uint8_t dataMayMove = 0;
};

} // namespace coreplayer
