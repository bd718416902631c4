#pragma once

// The enhanced microphone's input: capture through a voice-processing unit
// whose output side is off, so that the echo of what the process plays is
// taken out and the level evened. Each callback of the unit becomes
// chunks of the session's rate; a read converts them to the microphone's
// rate and hands over one packet once somewhat more than a packet's worth
// (packet x rate ratio + 128 bytes) is buffered, so that the conversion
// never waits long. A chunk longer than a read needs is used over several.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "host/voiceunit/VoiceProcessingUnit.h"
#include "player/media/microphone/PlatformMicrophone.h"

struct SpeexResamplerState_;

namespace coreplayer {

class EnhancedMicrophoneManager;

// What the unit runs at, as the audio session says.
struct VoiceSessionFormat {
    double sampleRate = 16000;
    double ioBufferSeconds = 0.02;
};

class VoiceProcessingMicrophoneInput : public PlatformMicrophone {
public:
    static constexpr int32_t kFullScale = 4096;
    // Bytes beyond the packet's worth that a read waits for.
    static constexpr int32_t kReadMargin = 128;
    static constexpr int32_t kShortWaitMs = 1;
    static constexpr int32_t kChunkWaitMs = 5;
    static constexpr uint32_t kDefaultToSpeaker = 8;

    using UnitFactory = std::function<std::unique_ptr<host::VoiceProcessingUnit>(double rate, uint32_t framesPerIo)>;
    // Waits while nothing is buffered; the default sleeps.
    using IdleWait = std::function<void(int32_t milliseconds)>;
    // Whether the capture thread was asked to stop.
    using StopRequested = std::function<bool()>;

    // A null manager: the platform has none, and open refuses.
    VoiceProcessingMicrophoneInput(EnhancedMicrophoneManager* manager, UnitFactory makeUnit,
                                   VoiceSessionFormat session, IdleWait wait = nullptr);
    ~VoiceProcessingMicrophoneInput() override;

    bool open(const MicrophoneInputFormat& format) override;
    void close() override;
    bool read(uint8_t* buffer, bool& gotPacket) override;
    int32_t fullScaleLevel() const override { return kFullScale; }
    bool isVoiceProcessing() const override { return true; }
    void watchStopRequest(StopRequested stopRequested) override { m_stopRequested = std::move(stopRequested); }

    // For tests.
    host::VoiceProcessingUnit* unit() const { return m_unit.get(); }
    size_t bufferedBytes();
    uint32_t framesPerIoBuffer() const { return m_framesPerIo; }
    float rateRatio() const { return m_rateRatio; }

private:
    struct Chunk {
        std::vector<uint8_t> data;
        size_t consumed = 0;
    };

    static void onInput(void* self, host::VoiceProcessingUnit* unit, uint32_t frames);
    void capture(host::VoiceProcessingUnit* unit, uint32_t frames);
    bool stopRequested() const { return m_stopRequested && m_stopRequested(); }
    // Fills the staging buffer with bytes of the captured chunks; false when
    // the capture was asked to stop before they came.
    bool pull(size_t bytes);
    bool convertPacket();

    EnhancedMicrophoneManager* m_manager;
    UnitFactory m_makeUnit;
    VoiceSessionFormat m_session;
    IdleWait m_wait;
    StopRequested m_stopRequested;

    std::unique_ptr<host::VoiceProcessingUnit> m_unit;
    SpeexResamplerState_* m_converter = nullptr;
    uint32_t m_framesPerIo = 0;
    int32_t m_blockBytes = 0;
    float m_rateRatio = 1;
    int32_t m_bytesPerFrame = 0;
    int32_t m_channels = 1;
    bool m_eightBits = false;

    // What the unit renders into.
    std::vector<std::vector<uint8_t>> m_renderStorage;
    std::vector<host::AudioBuffer> m_renderBuffers;
    // One packet at the microphone's rate.
    std::vector<uint8_t> m_readBuffer;
    std::vector<uint8_t> m_staging;
    // Converted frames beyond the last packet, for the next.
    std::vector<int16_t> m_converted;

    // Guards the captured and free chunks.
    std::mutex m_lock;
    std::deque<std::unique_ptr<Chunk>> m_captured;
    std::vector<std::unique_ptr<Chunk>> m_free;
    std::unique_ptr<Chunk> m_current;
};

} // namespace coreplayer
