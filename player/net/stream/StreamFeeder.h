#pragma once

// What moves a playing stream's received audio and video into its decode
// pipeline: it decides the codecs before the pipeline opens, turns each
// channel head into a sample and pushes it, switches codecs in the middle
// of the stream, replays the AAC and AVC configurations a restarted
// pipeline needs, keeps the pushed samples for a rebuild, and runs the
// decode thread's pass that interleaves the channels in time order, picks
// the restart point after a seek or a resynchronisation, notices the end
// of the data and drops to video only when audio stops coming.
//
// The pipeline never blocks a push: a refused sample stays where it is and
// is offered again on a later pass, so the pass can hold the stream's
// locks without waiting on a pull that needs one of them.
//
// Everything here runs under the stream's media lock (the decode thread's
// pass, and the player thread's opening and replays).

#include <array>
#include <cstdint>
#include <vector>

#include "player/media/PcmFormat.h"
#include "player/net/stream/SampleStore.h"

namespace coreplayer {

class MediaMessage;
class StreamSample;

// The codec lists a pipeline accepts: video codec ids and audio formats
// (the sound format in the high nibble, 0 for uncompressed audio).
struct FeedCodecLists {
    static constexpr int32_t kCapacity = 16;
    std::array<int32_t, kCapacity> video{};
    int32_t videoCount = 0;
    std::array<int32_t, kCapacity> audio{};
    int32_t audioCount = 0;
};

class FeedPipeline {
public:
    // True when taken: the pipeline then holds a reference of its own.
    // Never blocks; a refusal is the back-pressure.
    virtual bool pushSample(StreamSample* sample) = 0;
    virtual void flushFrom(uint32_t timeMs) = 0;
    virtual void signalEnd() = 0;
    virtual void codecLists(FeedCodecLists& lists) = 0;
    virtual bool acceptsFormatChange(int32_t videoCodec, int32_t audioFormat) = 0;
    // False when the pipeline cannot play the codecs. latencyMs: the
    // jitter it may hold (pipelineLatencyMs of the buffer time).
    virtual bool startPipeline(int32_t videoCodec, int32_t audioFormat, const PcmFormat& descriptor,
                               uint32_t latencyMs) = 0;
    // Holds its output at the time until the stream plays.
    virtual void pauseAt(uint32_t timeMs) = 0;

protected:
    ~FeedPipeline() = default;
};

// The heads of the stream's audio (0), video (1) and data (2) channels,
// from the playback buffer or the direct queue, whichever holds them now.
// A head's successors follow its next links.
class FeedChannels {
public:
    virtual const MediaMessage* head(int32_t channel) = 0;
    // The head, unlinked and the caller's.
    virtual MediaMessage* take(int32_t channel) = 0;

protected:
    ~FeedChannels() = default;
};

// What the feeding asks of the stream it feeds.
class FeedOwner {
public:
    virtual bool progressiveSource() const = 0;
    virtual bool dataGeneration() const = 0;
    virtual bool paused() const = 0;
    virtual bool directQueueMode() const = 0;
    virtual uint32_t bufferTimeMs() const = 0;
    virtual bool buffering() = 0;
    virtual bool endOfStream() = 0;
    // With the played part.
    virtual uint32_t bufferLengthMs() = 0;
    virtual void enterBuffering() = 0;
    virtual uint32_t playheadMs() = 0;
    // The server said the play stopped after it started.
    virtual bool stopSeenAfterStart() const = 0;
    // The pump holds a data message it has not delivered yet.
    virtual bool dataHeldByPump() const = 0;
    // A sound channel of the stream plays.
    virtual bool soundActive() const = 0;
    // A data message taken before the pipeline opens, the callee's.
    virtual void deliverData(MediaMessage* message) = 0;
    // The pushed payload bytes, for the playback byte meter.
    virtual void countPlayed(uint32_t bytes) = 0;
    // "NetStream.Play.Start" was seen.
    virtual bool playStartSeen() const = 0;
    // The larger of the audio and the video milliseconds held (direct
    // queue or buffer).
    virtual uint32_t heldMs() = 0;
    // Milliseconds since the last push into the direct queue.
    virtual uint32_t sinceLastPush() = 0;
    // The end of the data: the buffer's for progressive and generated
    // streams, else the server's stop after the start.
    virtual bool dataEnded() = 0;
    // The clock of a stream with data alone, from now at the data time.
    virtual bool dataClockStarted() = 0;
    virtual void startDataClock(uint32_t dataTimeMs) = 0;
    virtual void raiseStatus(const char* code, const char* level) = 0;

protected:
    ~FeedOwner() = default;
};

class StreamFeeder {
public:
    static constexpr int32_t kNoTrack = 2048;
    static constexpr uint32_t kNone = 0xffffffffu;
    // An empty audio head with no video and nothing else probes as MP3,
    // 44 kHz, 16-bit stereo.
    static constexpr int32_t kDefaultSoundByte = 47;
    static constexpr uint32_t kAudioAfterVideoLimitMs = 300;
    static constexpr uint32_t kSeekRestartLeadMs = 500;
    // A progressive video-only stream whose next frame lies further from
    // the playhead restarts at it.
    static constexpr uint32_t kVideoJumpMs = 10000;
    static constexpr uint32_t kVideoOnlyLeadMs = 100;
    static constexpr uint32_t kRebufferLengthMs = 79;
    static constexpr int32_t kSoftwarePath = 2;

    StreamFeeder(FeedOwner& owner, FeedChannels& channels);
    ~StreamFeeder();
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    // Null while no pipeline is open.
    void setPipeline(FeedPipeline* pipeline) { m_pipeline = pipeline; }

    enum class OpenResult { kOpened, kStopped, kFailed };
    static constexpr uint32_t kReadyBufferMs = 2000;
    static constexpr uint32_t kReadyDirectMs = 50;
    static constexpr uint32_t kDirectQuietMs = 249;

    // Decides the codecs from the channel heads; data messages stamped
    // 9 ms or earlier reach the script first.
    void probeFormats();
    // Whether the stream holds enough to open its pipeline. A stream with
    // nothing held starts the clock of its data instead.
    bool ready();
    // Opens the stream on the made pipeline (null when none could be
    // made): probes unless the store holds samples, starts it and queues
    // what a new pipeline needs. Without codecs the play stops
    // (Play.Stop); a pipeline that refuses them or fails to start fails the
    // play (Play.Failed at level "error", then Play.Stop). The caller owns
    // the made pipeline and lets it go unless it opened.
    OpenResult openPipeline(FeedPipeline* made);
    // The decode thread's pass: pushes channel heads in time order until
    // the pipeline refuses or nothing is due.
    void feedPass();
    // The message must wait: a codec change holds it back.
    bool switchFormatIfNeeded(int32_t channel);
    // The channel's head was taken into the pipeline.
    bool pushMessage(int32_t channel);
    // The cached configurations go onto the present list (time < 0: at the
    // audio head's time).
    void replayAudioConfig(int64_t time);
    void replayVideoConfig();
    // Audio before the last entry at or before the time, the oldest
    // keyframe group once the time reached the second keyframe, and
    // disposable frames older than it leave the store.
    void trimSampleStore(uint32_t time);
    void replaySampleStore();

    // ---- State the pump and the tests read and set ---------------------------------

    int32_t videoCodec() const { return m_videoCodec; }
    int32_t audioFormat() const { return m_audioFormat; }
    int32_t probedVideoCodec() const { return m_probedVideo; }
    int32_t probedSoundByte() const { return m_probedAudio; }
    PcmFormat audioDescriptor() const { return m_audioDescriptor; }
    bool hasAudio() const { return m_audioFormat != kNoTrack; }
    bool hasVideo() const { return m_videoCodec != kNoTrack; }
    bool formatChangePending() const { return m_formatChangePending; }
    bool playStopped() const { return m_playStopped; }
    bool pipelinePaused() const { return m_pipelinePaused; }
    void clearFormatChange() { m_formatChangePending = false; }
    bool endSignalled() const { return m_endSignalled; }
    bool resyncPending() const { return m_resyncPending; }
    int64_t resyncTime() const { return m_resyncTime; }
    void requestResync(int64_t time)
    {
        m_resyncPending = true;
        m_resyncTime = time;
    }
    void resyncDone() { m_resyncPending = false; }
    void requestFlush() { m_flushPending = true; }
    bool resyncMarkerQueued() const { return m_resyncMarkerQueued; }
    void setSeekTarget(uint32_t ms) { m_seekTarget = ms; }
    uint32_t seekTarget() const { return m_seekTarget; }
    void setFeedLimit(uint32_t ms) { m_feedLimit = ms; }
    uint32_t lastAudioFed() const { return m_lastAudioFed; }
    uint32_t lastVideoFed() const { return m_lastVideoFed; }
    void setLastFrameTime(uint32_t ms) { m_lastFrameTime = ms; }
    void setAudioClockBase(uint32_t ms) { m_audioClockBase = ms; }
    uint32_t audioClockBase() const { return m_audioClockBase; }
    int32_t renderPath() const { return m_renderPath; }
    void setRenderPath(int32_t path) { m_renderPath = path; }
    bool firstFramePending() const { return m_firstFramePending; }
    void setFirstFramePending(bool on) { m_firstFramePending = on; }
    bool inSeekFrames() const { return m_inSeekFrames; }
    void setBufferSeekInProgress(bool on) { m_bufferSeekInProgress = on; }
    size_t presentCount() const { return m_present.size(); }
    const StreamSample* avcConfiguration() const { return m_avcConfiguration; }
    const StreamSample* aacConfiguration() const { return m_aacConfiguration; }
    SampleStore& sampleStore() { return m_store; }
    // Drops what the present list and the caches hold (a rebuild).
    void clearSamples();

private:
    bool generated() const { return m_owner.progressiveSource() || m_owner.dataGeneration(); }
    bool ending();
    void resynchronise(bool& mayFeed, bool ending);
    // Pushes the channel heads in time order until feeding stops.
    void interleave();
    // A chosen channel without a head: the end of the data, or a buffer
    // run dry. False when feeding stops.
    bool endOrRebuffer(int32_t chosen);
    bool pushPresentList();
    bool pushStored(StreamSample* sample);
    bool actOnCommand(const MediaMessage& message);
    bool switchVideo(const MediaMessage& message);
    bool switchAudio(const MediaMessage& message);
    bool pushFormatChange(int32_t kind, uint32_t time, int32_t codec, const PcmFormat& pcm);
    void queueMarker(uint32_t time);
    void queue(StreamSample* sample) { m_present.push_back(sample); }
    bool codecsAccepted(FeedPipeline& pipeline, int32_t videoCodec, int32_t audioFormat);
    void cache(StreamSample*& slot, StreamSample* sample);
    bool sameAsCachedAvc(const uint8_t* bytes, uint32_t size) const;

    FeedOwner& m_owner;
    FeedChannels& m_channels;
    FeedPipeline* m_pipeline = nullptr;
    SampleStore m_store;
    // Markers, replayed configurations and stored samples pushed ahead of
    // any new message; each holds a reference.
    std::vector<StreamSample*> m_present;
    StreamSample* m_avcConfiguration = nullptr;
    StreamSample* m_aacConfiguration = nullptr;

    int32_t m_videoCodec = kNoTrack;
    // The sound format in the high nibble.
    int32_t m_audioFormat = kNoTrack;
    int32_t m_probedVideo = kNoTrack;
    // The whole sound byte.
    int32_t m_probedAudio = kNoTrack;
    PcmFormat m_audioDescriptor;
    bool m_formatChangePending = false;
    bool m_playStopped = false;
    bool m_pipelinePaused = false;
    bool m_endSignalled = false;
    bool m_resyncPending = false;
    int64_t m_resyncTime = -1;
    bool m_flushPending = false;
    bool m_resyncMarkerQueued = false;
    bool m_inSeekFrames = false;
    bool m_firstFramePending = false;
    bool m_bufferSeekInProgress = false;
    uint32_t m_seekTarget = kNone;
    uint32_t m_feedLimit = kNone;
    uint32_t m_lastAudioFed = kNone;
    uint32_t m_lastVideoFed = kNone;
    uint32_t m_lastFrameTime = 0;
    uint32_t m_audioClockBase = 0;
    int32_t m_renderPath = kSoftwarePath;
    // Per pass: the pipeline refused the channel or a codec change holds it.
    std::array<bool, 2> m_blocked{};
    uint32_t m_limit = kNone;
};

// The latency a pipeline is given for a buffer time: none without one,
// the buffer time less 350 ms from 350 to 2349 ms, else 2000 ms, at
// least 100 ms.
uint32_t pipelineLatencyMs(uint32_t bufferTimeMs);

} // namespace coreplayer
