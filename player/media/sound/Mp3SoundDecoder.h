#pragma once

// MP3 sound (codec 0x20): an embedded sound, a streaming-sound block or a
// sound file still arriving, decoded through an Mp3Decoder and delivered at
// the rate and channel count the record's format word declares. The record's
// seekSamples are dropped at the start, and long skips jump over whole MP3
// frames, decoding only enough before the target to prime the decoder.

#include <cstdint>
#include <memory>

#include "player/media/sound/Mp3Decoder.h"
#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

enum Mp3SoundStatus : int32_t {
    kMp3SoundOk = 0,
    kMp3SoundNoDecoder = 3,  // a fatal decode error deleted the decoder: silence from now on
};

class Mp3SoundDecoder : public SoundDecoder {
public:
    // Decoded frames before a skip's target that prime the decoder.
    static constexpr int32_t kPrimingFrames = 4608;

    Mp3SoundDecoder();
    ~Mp3SoundDecoder() override;

    void open(SoundData* record, bool reset, bool scan) override;
    void reopen(SoundData* record) override { open(record, true, false); }
    // A null destination defers the skip to the next call with one.
    int32_t decode(void* destination, int32_t frames, int32_t flags) override;
    int32_t status() const override { return m_status; }
    bool containsRange(const void* start, uint32_t length) const override;

    double decodedRate() const { return m_decodedRate; }
    int32_t decodedChannels() const { return m_decodedChannels; }
    // Frames the MP3 decoder synthesised since this object was made: how
    // much work a skip really did.
    int64_t synthesisedFrames() const { return m_synthesisedFrames; }

protected:
    void initFromRecord(SoundData* record, bool reset) override;

private:
    static constexpr int32_t kPcmBytes = 10240;
    static constexpr int32_t kHistory = 32;

    struct HistoryFrame {
        float left = 0;
        float right = 0;
    };

    int32_t produce(int16_t* destination, int32_t frames);
    void followMovedData();
    int32_t skipWholeFrames(int32_t frames);
    int32_t findHeaderFrom(int32_t position, int32_t length) const;
    bool feedDecoder();
    int32_t deliver(int16_t* destination, int32_t frames);
    int32_t deliverUnconverted(int16_t* destination, int32_t frames);
    int32_t deliverConverted(int16_t* destination, int32_t frames);
    void scanHeaders(bool countAll);
    void clearHistory();
    double recordRate() const;
    int32_t recordChannels() const;
    int32_t outputFrameBytes() const { return 2 * recordChannels(); }

    std::unique_ptr<Mp3Decoder> m_decoder;
    int32_t m_consumed = 0;
    int32_t m_pcmBytes = 0;
    const uint8_t* m_inputStart = nullptr;
    double m_decodedRate = 44100.0;
    int32_t m_decodedChannels = 2;
    int32_t m_dataLength = 0;
    int32_t m_status = kMp3SoundOk;
    int64_t m_pendingSkip = 0;
    double m_phase = 0;
    HistoryFrame m_history[kHistory];
    int64_t m_historyCount = 0;
    bool m_tailFed = false;
    bool m_scanRequested = false;
    int64_t m_synthesisedFrames = 0;
    int16_t m_pcm[kPcmBytes / 2] = {};
};

} // namespace coreplayer
