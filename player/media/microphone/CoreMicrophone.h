#pragma once

// One microphone device, shared by every player and script object that uses
// it: its capture settings, the platform input it opens, the capture thread
// that reads the input, scales it by the gain, tells activity from silence
// and encodes each packet (Nellymoser, Speex or G.711), the raw samples kept
// for script sample delivery, and the consumers it hands messages to.
//
// Two threads meet here. The capture thread alone reads the input, encodes
// and runs the activity detector; the player thread changes settings. The
// format and the codec options are shared under the settings lock, the
// Nellymoser encoder under its own, the raw samples under theirs and the
// consumers under the consumer lock, which a delivery holds while it hands
// a message to each. The plain levels the capture thread reads on every
// packet (gain factor, silence level and timeout, echo suppression) are
// atomics.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <speex/speex_bits.h>

#include "host/thread/TSafeThread.h"
#include "player/media/microphone/PlatformMicrophone.h"
#include "player/media/sound/SoundData.h"

struct SpeexPreprocessState_;

namespace coreplayer {

class MediaMessage;
class NellymoserKitEncoder;

// What a device hands its messages to: a microphone instance of a player.
class MicrophoneConsumer {
public:
    virtual ~MicrophoneConsumer() = default;
    // How much the consumer needs the device's messages (0: not at all),
    // and whether it wants the raw samples (0 or 1).
    virtual int32_t demand() const = 0;
    virtual int32_t sampleDataDemand() const { return 0; }
    bool hasDemand() const { return demand() > 0; }
    virtual void markActivityChanged() = 0;
    // Takes the message, stamped with the device's time in milliseconds.
    virtual void deliverMessage(MediaMessage* message, int32_t timestamp) = 0;
};

class CoreMicrophone {
public:
    // Makes the platform input the device opens when capture starts; null
    // when there is none.
    using InputFactory = std::function<std::unique_ptr<PlatformMicrophone>()>;
    // Whether something plays on the device's speaker, which echo
    // suppression halves the capture for.
    using OutputBusyProbe = std::function<bool()>;

    static constexpr int32_t kNoiseFillSamples = 320;
    static constexpr int32_t kSampleDataLimit = 2048000;
    static constexpr uint32_t kStopWaitMs = 2000;
    static constexpr int32_t kCaptureThreadKind = 13;

    CoreMicrophone(int32_t index, std::string name, int32_t gainSetting, bool echoSetting, InputFactory inputFactory);
    ~CoreMicrophone();
    CoreMicrophone(const CoreMicrophone&) = delete;
    CoreMicrophone& operator=(const CoreMicrophone&) = delete;

    // ---- Settings (player thread) ----
    void setRate(int32_t kHz);
    // False (unknown) for a text other than speex, nellymoser, pcma and
    // pcmu in any case of letters; nothing changes then.
    bool setCodec(const std::string& text);
    void setFramesPerPacket(int32_t frames);
    void setEncodeQuality(int32_t quality);
    void setNoiseSuppressionLevel(int32_t level);
    void setEnableVAD(int32_t enable);
    void setGain(double gain);
    void setSilenceLevel(double level, int32_t timeoutMs);
    void setUseEchoSuppression(bool use);
    void setOutputBusyProbe(OutputBusyProbe probe);

    int32_t index() const { return m_index.load(); }
    void setIndex(int32_t index) { m_index.store(index); }
    const std::string& name() const { return m_name; }
    std::string codec() const;
    int32_t rateKHz() const;
    int32_t pendingFormat() const;
    int32_t lastGoodFormat() const;
    // The format byte and samples per packet of the format in use.
    SoundData format() const;
    int32_t framesPerPacket() const;
    int32_t encodeQuality() const;
    int32_t noiseSuppressionLevel() const;
    int32_t enableVAD() const;
    double gain() const { return m_gain.load(); }
    float gainFactor() const { return m_gainFactor.load(); }
    double silenceLevel() const { return m_silenceLevel.load(); }
    int32_t silenceTimeout() const { return m_silenceTimeout.load(); }
    bool useEchoSuppression() const { return m_useEchoSuppression.load(); }
    bool silent() const { return m_silent.load(); }
    // The timestamp of the last message sent.
    int32_t timestamp() const { return m_timestamp.load(); }
    float measuredLevel() const { return m_measuredLevel.load(); }
    // -1 while nothing captures, else 0 to 100.
    int32_t activityLevel() const;
    int32_t sampleRateHz() const;
    const int16_t* noiseFill() const { return m_noiseFill; }

    // ---- Consumers ----
    void addConsumer(MicrophoneConsumer* consumer);
    void removeConsumer(MicrophoneConsumer* consumer);
    bool anyConsumerDemand() const;
    // The sum of the consumers' demands and raw-sample demands; wantsSamples
    // tells whether any wants raw samples.
    int32_t totalDemand(bool& wantsSamples) const;

    // ---- Capture ----
    // Starts the capture thread in the raised priority class; false when it
    // cannot be started.
    bool startCapture();
    // Stops it, waiting up to 2000 ms; false when it did not end in time.
    bool stopCapture();
    bool capturing() const { return m_thread.isRunning(); }
    // The thread's body, run until the input fails or stops: open, then
    // read, scale, detect, encode and deliver packet after packet.
    void captureLoop();

    // ---- Raw samples for script delivery ----
    // A change empties the buffer and restarts the count.
    void setSampleDataWanted(bool wanted);
    bool sampleDataWanted() const;
    // Moves the kept samples into samples and answers the samples counted
    // since delivery was switched on.
    int32_t takeSampleData(std::vector<int16_t>& samples);

private:
    static void threadEntry(host::TSafeThread& thread, void* self);

    void applyRate(int32_t kHz);
    void setFormatFrom(int32_t formatByte);
    bool openInput();
    bool tryOpen();
    void closeInput();
    bool bytesPerPacket(int32_t& bytes) const;
    void destroyNellymoser();
    void destroySpeex();
    // Scales in place and answers the mean magnitude before echo halving.
    float scalePacket(int16_t* samples, int32_t count, bool halve) const;
    void advanceClock(int32_t now, int32_t sampleCount);
    void detectActivity(float level, int32_t now);
    void keepSampleData(const uint8_t* bytes, int32_t length, int32_t sampleCount);
    MediaMessage* encodePacket(int16_t* samples);
    MediaMessage* encodeNellymoser(const int16_t* samples, int32_t formatByte, int32_t sampleCount);
    MediaMessage* encodeG711(const int16_t* samples, int32_t formatByte, int32_t sampleCount);
    MediaMessage* encodeSpeex(int16_t* samples, int32_t formatByte);
    void deliver(MediaMessage* message);
    void markActivityChanged();

    std::atomic<int32_t> m_index;
    std::string m_name;
    InputFactory m_inputFactory;

    // Guards the codec, the rate, the formats and the Speex options.
    mutable std::recursive_mutex m_settingsLock;
    std::string m_codec = "nellymoser";
    int32_t m_rateKHz = 8;
    int32_t m_pendingFormat = -1;
    int32_t m_lastGoodFormat = 0;
    SoundData m_format;
    int32_t m_framesPerPacket = 2;
    int32_t m_encodeQuality = 6;
    int32_t m_noiseSuppressionLevel = -30;
    int32_t m_enableVAD = 1;

    std::atomic<double> m_gain{0};
    std::atomic<float> m_gainFactor{0};
    std::atomic<bool> m_useEchoSuppression{false};
    std::atomic<double> m_silenceLevel{10};
    std::atomic<int32_t> m_silenceTimeout{2000};
    std::atomic<bool> m_silent{true};
    std::atomic<float> m_measuredLevel{-1};
    std::atomic<int32_t> m_fullScale{PlatformMicrophone::kAudioQueueFullScale};
    OutputBusyProbe m_outputBusy;

    // Written on the capture thread; the player reads it for a retired
    // instance's last message.
    std::atomic<int32_t> m_timestamp{0};
    // Capture thread only.
    int32_t m_clockBase = 0;
    int32_t m_samplesSinceBase = 0;
    bool m_silenceStarted = false;
    int32_t m_silenceStart = 0;
    std::unique_ptr<PlatformMicrophone> m_input;
    std::vector<uint8_t> m_captureBuffer;

    // Speex state, used under the settings lock.
    void* m_speexEncoder = nullptr;
    SpeexPreprocessState_* m_preprocessor = nullptr;
    int32_t m_speexRate = 0;
    SpeexBits m_bits;
    int16_t m_noiseFill[kNoiseFillSamples];

    mutable std::recursive_mutex m_nellymoserLock;
    std::unique_ptr<NellymoserKitEncoder> m_nellymoser;

    mutable std::recursive_mutex m_sampleDataLock;
    bool m_sampleDataWanted = false;
    std::vector<uint8_t> m_sampleData;
    uint32_t m_sampleDataUsed = 0;
    int32_t m_sampleCounter = 0;

    mutable std::recursive_mutex m_consumerLock;
    std::vector<MicrophoneConsumer*> m_consumers;

    host::TSafeThread m_thread{kCaptureThreadKind};
};

} // namespace coreplayer
