#pragma once

// Sound data for the sound tags: described waveforms as 16-bit samples, their
// uncompressed forms (formats 0 and 3: little-endian 16-bit, or unsigned 8-bit
// samples), their MP3 form through libmp3lame, and the split of a stream into
// one block per frame.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace swfbuild {

struct Waveform {
    enum class Kind { Sine, Square, Saw, Silence };
    Kind kind = Kind::Sine;
    double frequency = 440;
    int amplitude = 8000;
    uint32_t rate = 44100;
    int channels = 1;
    uint32_t frames = 44100;  // samples per channel
};

struct StreamBlock {
    std::vector<uint8_t> data;
    std::optional<std::pair<uint16_t, int16_t>> mp3;  // sample count and seek of an MP3 block
};

struct Mp3Frame {
    std::vector<uint8_t> bytes;
    uint32_t samples = 0;  // per channel
};

struct Mp3Encoding {
    std::vector<Mp3Frame> frames;
    // Samples the encoder put before the first input sample.
    uint32_t encoderDelay = 0;
};

class SoundEncoder {
public:
    static constexpr uint8_t kUncompressedNative = 0, kMp3 = 2, kUncompressed = 3;

    // Interleaved samples.
    static std::vector<int16_t> synthesize(const Waveform& wave);
    // The flags byte of DefineSound and SoundStreamHead; throws for a rate
    // other than 5512, 11025, 22050 or 44100.
    static uint8_t formatByte(uint8_t codec, uint32_t rate, bool sixteenBit, bool stereo);
    static std::vector<uint8_t> pcm(const std::vector<int16_t>& samples, bool sixteenBit);
    // Throws std::runtime_error when the encoder refuses the parameters.
    static std::vector<Mp3Frame> mp3(const std::vector<int16_t>& samples, uint32_t rate, int channels, int kbps);
    static Mp3Encoding mp3Encoding(const std::vector<int16_t>& samples, uint32_t rate, int channels, int kbps);

    // Blocks of frame i hold the samples from floor(i * rate / fps) up to the
    // next frame's share (per channel).
    static std::vector<StreamBlock> pcmBlocks(const std::vector<int16_t>& samples, int channels, uint32_t rate, bool sixteenBit,
                                              double fps);
    // Whole MP3 frames per block: those that start before the block's share ends.
    static std::vector<StreamBlock> mp3Blocks(const std::vector<Mp3Frame>& frames, uint32_t rate, double fps);
};

}
