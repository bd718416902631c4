#pragma once

// A live stream's audio through a voice-processing unit whose input side is
// off, so that the enhanced microphone's echo canceller hears what plays.
// The unit pulls at the session's rate: a paused output feeds it silence;
// a stream of G.711 or Speex packets is decoded from the speaker's jitter
// buffer as the unit asks; any other stream plays the buffers its speaker
// enqueued, oldest first, and silence when there is none.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/voiceunit/VoiceProcessingUnit.h"
#include "platform/ios/media/VoiceProcessingMicrophoneInput.h"
#include "player/media/SpeakerOutputBuffer.h"

namespace coreplayer {

class EnhancedMicrophoneManager;

class VoiceProcessingStreamOutput : public SpeakerOutput {
public:
    // Frames the pull buffer holds.
    static constexpr int32_t kPullFrames = 1024;

    // A null manager: the platform has none, and the output plays nothing.
    VoiceProcessingStreamOutput(SpeakerOutputOwner& owner, EnhancedMicrophoneManager* manager,
                                VoiceProcessingMicrophoneInput::UnitFactory makeUnit, VoiceSessionFormat session);
    ~VoiceProcessingStreamOutput() override;

    bool open() override;
    void stop() override;
    void close() override;
    void pause() override;
    void resume() override;
    bool isPaused() const override;
    void enqueue(SpeakerOutputBuffer* buffer) override;
    void registerBuffer(SpeakerOutputBuffer*) override {}
    void unregisterBuffer(SpeakerOutputBuffer*) override {}

    bool stopped() const;
    // For tests.
    host::VoiceProcessingUnit* unit() const { return m_unit.get(); }
    // The bytes of the stream's format that the unit's next pull of that
    // many stream frames takes: what the converter is fed.
    const std::vector<uint8_t>& feed(int32_t frames);

private:
    static bool render(void* self, int16_t* frames, uint32_t count);
    bool renderFrames(int16_t* frames, uint32_t count);
    bool pullMode() const;

    SpeakerOutputOwner& m_owner;
    EnhancedMicrophoneManager* m_manager;
    VoiceProcessingMicrophoneInput::UnitFactory m_makeUnit;
    VoiceSessionFormat m_session;

    mutable std::mutex m_lock;
    bool m_stopped = true;
    bool m_paused = false;
    std::vector<SpeakerOutputBuffer*> m_queue;

    std::unique_ptr<host::VoiceProcessingUnit> m_unit;
    SpeexResamplerState_* m_converter = nullptr;
    std::unique_ptr<SpeakerOutputBuffer> m_pullBuffer;
    int32_t m_format = 0;
    int32_t m_bytesPerFrame = 1;
    double m_streamRate = 0;
    std::vector<uint8_t> m_conversionBuffer;
    std::vector<int16_t> m_mono;
    std::vector<int16_t> m_resampled;
};

} // namespace coreplayer
