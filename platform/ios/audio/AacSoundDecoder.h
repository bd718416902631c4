#pragma once

// AAC sound of streams (codec 0xa0) over libavcodec. Each record holds one
// FLV AAC packet: its type byte, then the AudioSpecificConfig of a sequence
// header or one raw frame. Frames come out as 44,100 Hz 16-bit stereo,
// whatever the stream's own layout.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ios/media/AvCodecSession.h"
#include "player/media/sound/SoundDecoder.h"

struct SwrContext;

namespace vyr {

class AacSoundDecoder final : public coreplayer::SoundDecoder {
public:
    static constexpr int32_t kOutputRate = 44100;
    static constexpr int32_t kOutputChannels = 2;

    AacSoundDecoder() = default;
    ~AacSoundDecoder() override;
    AacSoundDecoder(const AacSoundDecoder&) = delete;
    AacSoundDecoder& operator=(const AacSoundDecoder&) = delete;

    int32_t decode(void* destination, int32_t frames, int32_t flags) override;

protected:
    // Decodes the record's packet whole; a reset forgets the configuration
    // and what was decoded.
    void initFromRecord(coreplayer::SoundData* record, bool reset) override;

private:
    void close();
    void configure(const uint8_t* config, int32_t length);
    void decodePacket(const uint8_t* data, int32_t length);
    void appendFrame(const AVFrame& frame);
    bool prepareResampler(const AVFrame& frame);

    coreplayer::AvCodecSession m_session;
    SwrContext* m_resampler = nullptr;
    int32_t m_resamplerRate = 0;
    int32_t m_resamplerFormat = -1;
    int32_t m_resamplerChannels = 0;
    // Interleaved stereo frames not yet handed out, from m_readFrame on.
    std::vector<int16_t> m_pcm;
    size_t m_readFrame = 0;
};

} // namespace vyr
