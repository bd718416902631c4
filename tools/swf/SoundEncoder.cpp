/*
 * Turns a described waveform into interleaved 16-bit samples, encodes samples as uncompressed
 * bytes or as MP3 through libmp3lame, and cuts either form into one block per movie frame. Samples
 * from synthesize can go to pcm, mp3Encoding or pcmBlocks, which calls pcm itself; mp3Blocks takes
 * the frames that mp3Encoding has already separated. LAME returns one run of bytes, so mp3FrameAt
 * reads each header to find where the next frame begins. Both block splitters take their
 * boundaries from shareStart and so agree on where a movie frame starts.
 */
#include "tools/swf/SoundEncoder.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include <lame/lame.h>

namespace swfbuild {

namespace {

// The length is in bytes and includes the header itself; the samples are per channel.
struct Mp3Header {
    size_t length = 0;
    uint32_t samples = 0;
};

// The length and sample count of the MPEG audio layer III frame at `at`.
std::optional<Mp3Header> mp3FrameAt(const std::vector<uint8_t>& data, size_t at)
{
    static const int kBitrates[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    // A frame opens with eleven set bits. The size test comes first because four header bytes are
    // about to be read.
    if (at + 4 > data.size() || data[at] != 0xff || (data[at + 1] & 0xe0) != 0xe0)
        return std::nullopt;
    const int version = (data[at + 1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int bitrateIndex = data[at + 2] >> 4;
    const int rateIndex = (data[at + 2] >> 2) & 3;
    // Refuses the reserved version and rate, other layers, and bitrate index 0 (free format),
    // whose length cannot be worked out from the header.
    if (version == 1 || ((data[at + 1] >> 1) & 3) != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    const bool mpeg1 = version == 3;
    const int rate = kRates[mpeg1 ? 0 : (version == 2 ? 1 : 2)][rateIndex];
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][bitrateIndex] * 1000;
    const size_t padding = (data[at + 2] >> 1) & 1;
    // At 128 kbit/s and 44100 Hz, 144 * 128000 / 44100 gives 417 bytes, or 418 with the padding
    // bit set.
    return Mp3Header{static_cast<size_t>((mpeg1 ? 144 : 72) * bitrate / rate) + padding, mpeg1 ? 1152u : 576u};
}

// Works from the frame number instead of adding up rounded shares, so rounding never accumulates:
// 44100 Hz at 24 fps starts frames at 0, 1837, 3675. The fps must be above zero.
uint32_t shareStart(size_t frame, uint32_t rate, double fps)
{
    return static_cast<uint32_t>(std::floor(static_cast<double>(frame) * rate / fps));
}

}

std::vector<int16_t> SoundEncoder::synthesize(const Waveform& wave)
{
    std::vector<int16_t> samples;
    samples.reserve(size_t{wave.frames} * wave.channels);
    for (uint32_t i = 0; i < wave.frames; ++i) {
        // The position within the current cycle, from 0 up to 1, which the shapes below share.
        const double phase = std::fmod(wave.frequency * i / wave.rate, 1.0);
        double value = 0;
        switch (wave.kind) {
        case Waveform::Kind::Sine:
            value = std::sin(2 * std::numbers::pi * phase);
            break;
        case Waveform::Kind::Square:
            value = phase < 0.5 ? 1 : -1;
            break;
        case Waveform::Kind::Saw:
            value = 2 * phase - 1;
            break;
        case Waveform::Kind::Silence:
            break;
        }
        const auto sample = static_cast<int16_t>(std::lround(value * wave.amplitude));
        for (int c = 0; c < wave.channels; ++c)
            samples.push_back(sample);
    }
    return samples;
}

uint8_t SoundEncoder::formatByte(uint8_t codec, uint32_t rate, bool sixteenBit, bool stereo)
{
    int rateCode = 0;
    switch (rate) {
    case 5512:
    // 44100 / 8 is 5512.5, so both roundings stand for the lowest rate.
    case 5513:
        rateCode = 0;
        break;
    case 11025:
        rateCode = 1;
        break;
    case 22050:
        rateCode = 2;
        break;
    case 44100:
        rateCode = 3;
        break;
    default:
        throw std::invalid_argument("no sound rate code for " + std::to_string(rate) + " Hz");
    }
    // MP3 (2) at 44100 Hz, 16-bit stereo gives 32 | 12 | 2 | 1 = 0x2f.
    return static_cast<uint8_t>(codec << 4 | rateCode << 2 | (sixteenBit ? 2 : 0) | (stereo ? 1 : 0));
}

std::vector<uint8_t> SoundEncoder::pcm(const std::vector<int16_t>& samples, bool sixteenBit)
{
    std::vector<uint8_t> out;
    for (int16_t sample : samples) {
        if (sixteenBit) {
            out.push_back(static_cast<uint8_t>(sample));
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
        } else {
            // Keeps the high byte and moves zero to 128: -32768 becomes 0 and 32767 becomes 255.
            out.push_back(static_cast<uint8_t>((sample >> 8) + 128));
        }
    }
    return out;
}

// Drops the encoder delay; a caller that has to skip the leading samples needs mp3Encoding.
std::vector<Mp3Frame> SoundEncoder::mp3(const std::vector<int16_t>& samples, uint32_t rate, int channels, int kbps)
{
    return mp3Encoding(samples, rate, channels, kbps).frames;
}

Mp3Encoding SoundEncoder::mp3Encoding(const std::vector<int16_t>& samples, uint32_t rate, int channels, int kbps)
{
    lame_global_flags* lame = lame_init();
    if (!lame)
        throw std::runtime_error("libmp3lame cannot start");
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, static_cast<int>(rate));
    // Without an explicit output rate LAME may pick a lower one to suit the bitrate.
    lame_set_out_samplerate(lame, static_cast<int>(rate));
    lame_set_brate(lame, kbps);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    // A tag frame at the front would be counted below as a frame of audio.
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("libmp3lame refuses " + std::to_string(rate) + " Hz at " + std::to_string(kbps) + " kbit/s");
    }
    const int perChannel = static_cast<int>(samples.size() / static_cast<size_t>(channels));
    // LAME's worst case of 1.25 bytes per sample plus 7200, and another 7200 for the flush.
    std::vector<uint8_t> data(static_cast<size_t>(perChannel) * 5 / 4 + 7200 + 7200);
    int written = channels == 1
        ? lame_encode_buffer(lame, samples.data(), samples.data(), perChannel, data.data(), static_cast<int>(data.size()))
        : lame_encode_buffer_interleaved(lame, const_cast<short*>(samples.data()), perChannel, data.data(), static_cast<int>(data.size()));
    if (written >= 0) {
        const int flushed = lame_encode_flush(lame, data.data() + written, static_cast<int>(data.size()) - written);
        written = flushed < 0 ? flushed : written + flushed;
    }
    Mp3Encoding encoding;
    encoding.encoderDelay = static_cast<uint32_t>(lame_get_encoder_delay(lame));
    lame_close(lame);
    // Checked only after lame_close, so that a failed encode still releases the encoder.
    if (written < 0)
        throw std::runtime_error("libmp3lame failed with " + std::to_string(written));
    data.resize(static_cast<size_t>(written));
    std::vector<Mp3Frame>& frames = encoding.frames;
    for (size_t at = 0; at < data.size();) {
        const std::optional<Mp3Header> header = mp3FrameAt(data, at);
        if (!header || at + header->length > data.size())
            throw std::runtime_error("libmp3lame wrote something other than whole frames");
        frames.push_back(Mp3Frame{std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                                       data.begin() + static_cast<std::ptrdiff_t>(at + header->length)),
                                  header->samples});
        at += header->length;
    }
    return encoding;
}

std::vector<StreamBlock> SoundEncoder::pcmBlocks(const std::vector<int16_t>& samples, int channels, uint32_t rate, bool sixteenBit,
                                                 double fps)
{
    std::vector<StreamBlock> blocks;
    const size_t total = samples.size() / static_cast<size_t>(channels);
    // Empty input gives no blocks, and the last block may be short.
    for (size_t frame = 0; shareStart(frame, rate, fps) < total; ++frame) {
        const size_t from = shareStart(frame, rate, fps);
        const size_t to = std::min<size_t>(shareStart(frame + 1, rate, fps), total);
        const std::vector<int16_t> share(samples.begin() + static_cast<std::ptrdiff_t>(from * channels),
                                         samples.begin() + static_cast<std::ptrdiff_t>(to * channels));
        blocks.push_back(StreamBlock{pcm(share, sixteenBit), std::nullopt});
    }
    return blocks;
}

std::vector<StreamBlock> SoundEncoder::mp3Blocks(const std::vector<Mp3Frame>& frames, uint32_t rate, double fps)
{
    std::vector<StreamBlock> blocks;
    size_t next = 0;
    uint32_t start = 0;
    for (size_t frame = 0; next < frames.size(); ++frame) {
        StreamBlock block;
        uint32_t samples = 0;
        // A frame belongs to the block in which it starts, even if it runs past the end. At 44100
        // Hz and 24 fps, frames of 1152 samples fall 2, 2, 1, 2 into the first four blocks.
        while (next < frames.size() && start < shareStart(frame + 1, rate, fps)) {
            block.data.insert(block.data.end(), frames[next].bytes.begin(), frames[next].bytes.end());
            samples += frames[next].samples;
            start += frames[next].samples;
            ++next;
        }
        // Set even when no MP3 frame starts in this share, which happens at high frame rates; the
        // empty block keeps later blocks aligned with their movie frames.
        block.mp3 = {{static_cast<uint16_t>(samples), 0}};
        blocks.push_back(std::move(block));
    }
    return blocks;
}

}
