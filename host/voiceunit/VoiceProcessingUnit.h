#pragma once

// A voice-processing I/O unit: what it plays and what it captures pass
// through one unit, so that the echo canceller knows the far end's sound
// and takes it out of the near end's. Each I/O cycle pulls one I/O buffer
// to play from the render callback, hands it to the played observer (the
// loudspeaker), reads as much from the capture source, cancels the echo of
// what was played and evens the level, then tells the input callback that
// frames are ready; the callback renders them, in the capture format,
// while it runs. Cycles are due on the host clock (MachClock); a unit with
// a thread of its own runs them as they come, one without is driven by its
// client's pump.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/audioqueue/AudioQueueStatus.h"
#include "host/audioqueue/AudioStreamFormat.h"

struct SpeexEchoState_;
struct SpeexPreprocessState_;

namespace host {

class AudioInputSource;

struct AudioBuffer {
    uint32_t channels = 1;
    uint32_t byteSize = 0;
    uint8_t* data = nullptr;
};

class VoiceProcessingUnit {
public:
    // Fills count frames of the unit format to play; false plays silence.
    using RenderCallback = bool (*)(void* ref, int16_t* frames, uint32_t count);
    // frames of capture are ready for render.
    using InputCallback = void (*)(void* ref, VoiceProcessingUnit* unit, uint32_t frames);
    using PlayedObserver = std::function<void(const int16_t* frames, uint32_t count)>;

    static constexpr int32_t kPollMs = 5;
    // How far back the echo canceller looks for what was played.
    static constexpr int32_t kEchoTailMs = 128;

    // The capture source, when there is one, outlives the unit and gives
    // mono 16-bit sound at the unit's rate.
    VoiceProcessingUnit(double sampleRate, uint32_t framesPerIoBuffer, AudioInputSource* capture, bool ownThread);
    ~VoiceProcessingUnit();
    VoiceProcessingUnit(const VoiceProcessingUnit&) = delete;
    VoiceProcessingUnit& operator=(const VoiceProcessingUnit&) = delete;

    // Mono 16-bit at the unit's rate: what the render callback fills.
    AudioStreamFormat unitFormat() const { return AudioStreamFormat::linearPcm(m_sampleRate, 1, 16); }
    uint32_t framesPerIoBuffer() const { return m_framesPerIo; }

    // The set-up calls answer kAudioQueueInvalidParameter once initialised.
    AudioQueueStatus enableIO(bool input, bool output);
    AudioQueueStatus setRenderCallback(RenderCallback callback, void* ref);
    AudioQueueStatus setInputCallback(InputCallback callback, void* ref);
    // The unit's rate, one or two channels, 8 or 16 bits.
    AudioQueueStatus setCaptureFormat(const AudioStreamFormat& format);
    AudioStreamFormat captureFormat() const { return m_captureFormat; }
    AudioQueueStatus setBypassVoiceProcessing(bool bypass);
    AudioQueueStatus setAutomaticGain(bool on);
    void setPlayedObserver(PlayedObserver observer);

    AudioQueueStatus initialize();
    AudioQueueStatus start();
    AudioQueueStatus stop();
    void uninitialize();
    bool isRunning() const;

    // Inside the input callback: the cycle's frames into each buffer, in
    // the capture format. A buffer too small for them is refused
    // (kAudioQueueInvalidBuffer) and nothing is written.
    AudioQueueStatus render(uint32_t frames, AudioBuffer* buffers, uint32_t count);

    // Runs the cycles that are due; false when none was.
    bool pump();

private:
    void runCycle();
    void run();

    double m_sampleRate;
    uint32_t m_framesPerIo;
    AudioInputSource* m_capture;
    AudioStreamFormat m_captureFormat;

    bool m_inputOn = true;
    bool m_outputOn = true;
    bool m_bypass = false;
    bool m_agc = false;
    RenderCallback m_render = nullptr;
    void* m_renderRef = nullptr;
    InputCallback m_input = nullptr;
    void* m_inputRef = nullptr;
    PlayedObserver m_played;

    SpeexEchoState_* m_echo = nullptr;
    SpeexPreprocessState_* m_preprocess = nullptr;
    std::vector<int16_t> m_playBuffer;
    std::vector<int16_t> m_captureRaw;
    std::vector<int16_t> m_captureDone;
    // Frames of m_captureDone the running input callback may render.
    uint32_t m_renderable = 0;

    mutable std::mutex m_lock;
    bool m_initialized = false;
    bool m_running = false;
    uint64_t m_startMs = 0;
    uint64_t m_cyclesDone = 0;

    // Serialises pumps: the own thread's and a client's.
    std::mutex m_pumpLock;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace host
