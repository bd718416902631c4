#pragma once

// Plays one live audio stream: a NetStream's audio messages or the
// microphone messages a movie plays back itself. Messages are decoded into
// buffers for the platform output, which keeps the queued audio near the
// latency a JitterEstimator derives from their arrival; too much queued
// audio is played faster, past the maximum it is dropped. Speex and G.711
// go through speexdsp's jitter buffer instead, which the output pulls from
// one frame at a time, lost packets concealed.
//
// push runs on the thread that delivers the messages, under the output
// lock; the output's callbacks run on its audio thread and take the queue
// or the jitter lock, never both. The output is paused, resumed and fed
// with neither of them held.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <speex/speex_jitter.h>

#include "player/media/SoundXform.h"
#include "player/media/SpeakerOutputBuffer.h"
#include "player/media/live/JitterEstimator.h"
#include "player/media/live/LiveTranscoder.h"
#include "player/media/live/SpeedupFilter.h"
#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

class MediaMessage;
class PlatformSoundDecoders;

class StreamSpeaker final : public SpeakerOutputOwner {
public:
    using OutputFactory = std::function<std::unique_ptr<SpeakerOutput>(SpeakerOutputOwner& owner)>;

    static constexpr int32_t kBufferSlackBytes = 2960;
    static constexpr int32_t kJitterPacketBytes = 4096;
    static constexpr int32_t kMaxConcealed = 4;
    // The microphone's own messages carry their sound transform in 20
    // bytes at the end, marked by this stream id.
    static constexpr uint32_t kMicrophoneStreamId = 0xFFFFFF;
    static constexpr int32_t kTransformTrailerBytes = 20;

    // convert8kAnd16k is the settings file's switch: live audio of the 8
    // and 16 kHz codecs is turned into PCM before it plays.
    StreamSpeaker(OutputFactory outputFactory, bool convert8kAnd16k, PlatformSoundDecoders* platformDecoders);
    ~StreamSpeaker();
    StreamSpeaker(const StreamSpeaker&) = delete;
    StreamSpeaker& operator=(const StreamSpeaker&) = delete;

    // Plays one message, taking it. transform is the sound transform of
    // the stream's movie (null: no movie to play for, none applied);
    // streamTransform the playing stream's own, which takes the place of a
    // microphone message's trailer. Answers the milliseconds decoded, or
    // the message's length in frames at 44 kHz when nothing was.
    int32_t push(MediaMessage* message, const SoundXform* transform, const SoundXform* streamTransform = nullptr);

    int32_t time();
    bool hasQueuedAudio();
    bool usesJitterBuffer() const;
    int32_t messageDurationMs(const MediaMessage* message);
    // Stops the output; with drop, its buffers go too.
    void flush(bool drop);
    // The output goes and comes back (from the factory) for a change of
    // the platform's audio mode.
    void suspendOutput();
    void resumeOutput();
    bool ended();

    // ---- SpeakerOutputOwner (audio thread) ----
    int32_t outputSampleRate() const override;
    int32_t streamFormat() const override;
    SpeakerOutputBuffer* getBuffer(int32_t bytes) override;
    int32_t fillFromJitter(SpeakerOutputBuffer* buffer) override;
    void bufferDone(SpeakerOutputBuffer* buffer) override;

    // The interval of the speed-up for q ms queued at an estimate of e:
    // 0 (none) up to 1.2 x e, else 128, 64, 32 or 16 as q passes e + 0,
    // 300, 600 and 1200.
    static int32_t speedupInterval(int32_t queuedMs, int32_t estimateMs);

    // For tests and the stream's statistics.
    int32_t queuedMs();
    bool prebuffering();
    int32_t dropMs() const { return m_dropMs; }
    JitterEstimator& estimator() { return m_estimator; }
    const SoundData& format() const { return m_format; }

private:
    int32_t formatRate() const;
    bool isJitterCodec() const;
    int32_t decodeBuffer(MediaMessage* message, int32_t& outMs, const SoundXform* transform);
    void applyTransform(SpeakerOutputBuffer* buffer, int32_t frames, const SoundXform* transform);
    void jitterPut(MediaMessage* message);
    void makeJitterBuffer(int32_t step);
    void setConcealmentSize(int32_t frameMs);
    void deleteBuffers();
    bool ensureDecoder();

    OutputFactory m_outputFactory;
    PlatformSoundDecoders* m_platformDecoders;

    std::mutex m_queueLock;
    int32_t m_queuedMs = 0;
    bool m_prebuffering = true;
    bool m_ended = true;
    JitterEstimator m_estimator;
    int32_t m_lastBufferTime = 0;
    int32_t m_reportedTime = 0;
    int32_t m_lastBufferRealTime = 0;
    std::vector<std::unique_ptr<SpeakerOutputBuffer>> m_buffers;

    std::recursive_mutex m_outputLock;
    bool m_outputEnabled = true;
    std::unique_ptr<SpeakerOutput> m_output;

    SoundData m_format;
    std::unique_ptr<SoundDecoder> m_decoder;
    int32_t m_dropMs = 0;
    LiveTranscoder m_transcoder;
    bool m_transcodeOff;
    std::unique_ptr<SpeedupFilter> m_speedup;
    // The microphone transform cut off the message in play.
    SoundXform m_trailerTransform;
    bool m_hasTrailer = false;

    std::mutex m_jitterLock;
    JitterBuffer* m_jitter = nullptr;
    uint8_t m_jitterPacket[kJitterPacketBytes];
    int32_t m_packetTime = 0;
    int32_t m_span = 40;
    int32_t m_decodedMs = 0;
    int32_t m_insertionLeft = 0;
    int32_t m_insertionTime = 0;
    int32_t m_concealed = 0;
    SoundXform m_streamTransform;
    bool m_hasStreamTransform = false;
};

} // namespace coreplayer
