#pragma once

// Turns live audio of the 8 and 16 kHz codecs (Nellymoser 16 and 8 kHz,
// G.711, Speex) into 16-bit PCM at 11025 or 22050 Hz, for outputs that do
// not run at those rates. Other codecs pass unchanged.

#include <cstdint>
#include <memory>

#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

class MediaMessage;
class PlatformSoundDecoders;

class LiveTranscoder {
public:
    static constexpr int32_t kMaxSpeexSamples = 3528;

    explicit LiveTranscoder(PlatformSoundDecoders* platform) : m_platform(platform) {}

    // The message, or a new one in its place (the old one released).
    MediaMessage* transcode(MediaMessage* message);

    // Stretches decoded samples in place to output samples by linear
    // interpolation; samples holds room for output.
    static void stretch(int16_t* samples, int32_t decoded, int32_t output);
    // The samples decoded samples of a codec become; -1 for a codec that
    // passes unchanged.
    static int32_t outputCount(int32_t codecNumber, int32_t decoded);

private:
    PlatformSoundDecoders* m_platform;
    std::unique_ptr<SoundDecoder> m_decoder;
    int32_t m_decoderCodec = -1;
    SoundData m_format;
};

} // namespace coreplayer
