#pragma once

// The audio decoder of a stream: takes its FLV audio messages one at a
// time, decodes them with the sound decoder of their codec and hands out PCM
// in the output format it answered at open. Speech codecs come out
// stretched to 11,025 or 22,050 Hz, AAC always as 44,100 Hz 16-bit stereo,
// and AAC data count only from their sequence header on.

#include <cstdint>
#include <memory>

#include "player/media/StreamDecoder.h"
#include "player/media/sound/AudioFormatRecord.h"
#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundDecoderCache.h"

namespace coreplayer {

class StreamAudioDecoder final : public StreamDecoder {
public:
    static constexpr int32_t kPcmCapacity = 8192;

    // platform: the player's own sound decoders, asked first; may be null.
    explicit StreamAudioDecoder(PlatformSoundDecoders* platform);

    int32_t query(int32_t pair[2]) override { return 1; }
    // format and output: AudioFormatRecords; output is required.
    int32_t open(const StreamFormatRecord& format, StreamFormatRecord* output) override;
    int32_t feed(StreamSample* message) override;
    void requestData() override;
    int32_t checkFormat(const StreamFormatRecord& format, StreamFormatRecord* output) override;
    void flush() override;
    // destination: a SampleDestination.
    int32_t readSamples(void* destination) override;

private:
    ~StreamAudioDecoder() override;

    void setUpCodec();
    void load(StreamSample* message);
    void releasePending();
    bool codecReadsPending() const;
    int32_t readBlockSamples(SampleDestination& destination);
    int32_t readStreamSamples(SampleDestination& destination);
    int32_t deliveredMilliseconds() const;
    int32_t inputCode() const { return m_input.codec; }

    SoundDecoderCache m_cache;
    SoundDecoder* m_codec = nullptr;
    SoundData m_sound;
    bool m_restartPending = true;
    AudioFormatRecord m_input;
    AudioFormatRecord m_output;
    StreamSample* m_pending = nullptr;
    bool m_busy = false;
    bool m_aacHeaderSeen = false;
    int32_t m_bytesPerFrame = 4;
    std::unique_ptr<int16_t[]> m_pcm;
    int32_t m_pcmCapacity = 0;
    int32_t m_decodedBytes = 0;
    int32_t m_deliveredBytes = 0;
};

} // namespace coreplayer
