#pragma once

// The player's side of one script NetStream: a one-way channel of audio,
// video and data messages over a connection core. It owns four message
// channels in the connection's chunk writer (audio, video, data and
// commands, a fourth), learns its stream id from the server's answer to
// "createStream", sends the script's commands through its command handler
// and takes, once a frame, the server's commands, data messages and media
// of its id. Media go to the playback engine when one is attached (the
// decoders' side); without one the stream plays in direct mode and its
// media are counted and let go.
//
// The script object owns the core; the connection lists it while both
// live and detaches it when the connection goes first.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "player/media/SoundXform.h"
#include "player/net/rtmp/RtmpConnectionCore.h"
#include "player/net/rtmp/RtmpMessageQueue.h"
#include "player/net/stream/AppendBytesParser.h"
#include "player/net/stream/ByteRateMeter.h"
#include "player/media/pipeline/SoftwareDecoderMaker.h"
#include "player/net/stream/DirectQueue.h"
#include "player/net/stream/FrameRateRing.h"
#include "player/net/stream/PlaybackBuffer.h"
#include "player/net/stream/StreamDecodeThread.h"
#include "player/net/stream/StreamFeeder.h"
#include "vm/core/Atom.h"

namespace razuvez {
class String;
}

namespace coreplayer {

class DecodePipelineLink;
class NetConnection;
class NetStreamClient;
class PlayerToplevel;
class RemoteStreamHandler;
class RtmpClock;
class StreamPlaybackEngine;
struct NetConnectionStatus;

class NetStreamCore final : public RtmpStreamEndpoint,
                            private PlaybackBufferOwner,
                            private AppendBytesListener,
                            private DirectQueueOwner,
                            private FeedOwner,
                            private FeedChannels {
public:
    // The selectors of the script class's invoke.
    enum Selector : uint32_t {
        kClose = 0,
        kAttachAudio = 1,
        kAttachVideo = 2,
        kSend = 3,
        kSetBufferTime = 4,
        kGetCheckPolicyFile = 5,
        kSetCheckPolicyFile = 6,
        kSetStreamId = 201,
        kCall = 202,
        kGetTime = 300,
        kGetCurrentFps = 301,
        kGetBufferTime = 302,
        kGetBufferLength = 303,
        kGetLiveDelay = 304,
        kGetBytesLoaded = 305,
        kGetBytesTotal = 306,
        kGetTotalFrames = 307,
        kSetTotalFrames = 308,
        kGetVideoCodecID = 311,
        kSetVideoCodecID = 312,
        kGetAudioCodecID = 313,
        kSetAudioCodecID = 314,
        kGetFarID = 340,
        kGetNearNonce = 341,
        kGetFarNonce = 342,
        kGetInfo = 343,
        kGetMulticastInfo = 344,
        kAttach = 345,
        kGetMaxPauseBufferTime = 400,
        kSetMaxPauseBufferTime = 401,
        kGetBufferTimeMax = 410,
        kSetBufferTimeMax = 411,
        kGetBackBufferTime = 450,
        kSetBackBufferTime = 451,
        kGetBackBufferLength = 452,
        kStep = 453,
        kGetInBufferSeek = 454,
        kSetInBufferSeek = 455,
    };

    enum PlayState : int32_t { kIdle = 0, kPublishing = 1, kPlaying = 2 };

    // The meters by role.
    enum Meter : int32_t {
        kReceivedVideo = 0,
        kReceivedAudio,
        kReceivedData,
        kReceivedAll,
        kReceivedVideoFrames,
        kEncodedVideo,
        kEncodedAudio,
        kRenderedVideo,
        kMeterCount,
    };

    static constexpr uint32_t kNoTrack = 2048;
    static constexpr uint32_t kDefaultMaxPauseBufferMs = 600000;
    static constexpr uint32_t kDefaultBackBufferMs = 3000;
    static constexpr uint32_t kDefaultMinProgressiveBufferMs = 2000;
    static constexpr int32_t kChannels = 4;
    static constexpr std::array<uint32_t, kChannels> kChannelWeights = {100, 1, 10, 10};
    static constexpr int32_t kAudioQueueLimit = 1000;
    static constexpr int32_t kAudioQueueDrop = 500;
    // Commands and data messages taken in one frame, and the values read of each.
    static constexpr int32_t kMessagesPerFrame = 16;
    static constexpr int32_t kValuesPerMessage = 64;
    // Data events and the status codes of seeks and pauses are for content
    // of this SWF version and later.
    static constexpr int32_t kDataEventVersion = 12;

    // The peer argument of the constructor: null for a server stream.
    NetStreamCore(NetConnection& connection, NetStreamClient& client, const std::string* peerArgument);
    ~NetStreamCore() override;
    NetStreamCore(const NetStreamCore&) = delete;
    NetStreamCore& operator=(const NetStreamCore&) = delete;

    // Null once the connection went.
    NetConnection* connection() const { return m_connection; }
    // The connection goes: the stream lets go of its channels and of it.
    void detachConnection();
    // The script object goes: nothing more reaches it.
    void detachClient() { m_client = nullptr; }
    void attachEngine(StreamPlaybackEngine* engine) { m_engine = engine; }

    // ---- Selectors --------------------------------------------------------------------

    // ---- Data generation ----------------------------------------------------------------

    // A play with a null name on a connection to null: the script feeds
    // the stream FLV bytes.
    bool dataGeneration() const override { return m_dataGeneration; }
    enum class AppendAction { ResetBegin, ResetSeek, EndSequence };
    // The bytes are copied before they are read, since a seek point's
    // handler may change them; a copy that cannot be made fails the parser.
    void appendBytes(const uint8_t* bytes, size_t length);
    void appendBytesAction(AppendAction action);
    PlaybackBuffer& playbackBuffer() { return m_playbackBuffer; }
    DirectQueue& directQueue() { return m_directQueue; }
    // Unbuffered play: the media wait in the direct queue until due.
    bool directQueueMode() const override { return m_directQueueMode; }
    // The head of channel 0 (audio), 1 (video) or 2 (data), taken from
    // where the stream keeps its media now; the caller's.
    MediaMessage* takeChannel(int32_t channel);
    // The decoders a playing stream opens its pipeline with; the stream
    // keeps its own software ones until another is given.
    void setDecoderMaker(StreamDecoderMaker& maker) { m_decoderMaker = &maker; }
    // The feeding of the pipeline a playing stream opened, and the thread
    // that runs it; null while none is open.
    const StreamFeeder& feeder() const { return *m_feeder; }
    const StreamDecodeThread* decodeThread() const { return m_decodeThread.get(); }

    // The server's stream id (selector 201).
    void setStreamId(uint32_t id);
    // The named command (selector 202): play2, loadMetadata, play, seek,
    // pause and publish through the handler, anything else (and what the
    // handler declines) to the server. arguments are the command's own.
    void call(razuvez::String* name, razuvez::Atom responder, const razuvez::Atom* arguments, int32_t count);
    // A data message (selector 3) while publishing.
    void send(const razuvez::Atom* arguments, int32_t count);
    // Selector 0: the unpublish of a publisher, then the close, deferred
    // while the stream is calling script.
    void requestClose();
    // What the script's dispose does: a reset, then a close.
    void closeAndReset();

    void setBufferTime(double seconds);
    void setMaxPauseBufferTime(double seconds);
    void setBackBufferTime(double seconds);
    void setBufferTimeMax(double seconds);
    void setInBufferSeek(bool on) { m_inBufferSeek = on; }
    // In-buffer seeking is active when asked for and the engine keeps
    // what it played.
    bool inBufferSeekActive() const;
    // The transform the playback engine applies to the stream's sound.
    void setSoundTransform(const SoundXform& transform) { m_soundTransform = transform; }
    const SoundXform& soundTransform() const { return m_soundTransform; }
    void setCheckPolicyFile(bool on) { m_checkPolicyFile = on; }

    uint32_t bufferTimeMs() const override { return m_bufferTimeMs; }
    uint32_t maxPauseBufferTimeMs() const { return m_maxPauseBufferTimeMs; }
    uint32_t backBufferTimeMs() const { return m_backBufferTimeMs; }
    uint32_t bufferTimeMaxMs() const { return m_bufferTimeMaxMs; }
    uint32_t bufferLengthMs() override;
    bool inBufferSeek() const { return m_inBufferSeek; }
    bool checkPolicyFile() const { return m_checkPolicyFile; }
    double timeSeconds() const;
    uint32_t videoCodecId() const { return m_videoCodec; }
    uint32_t audioCodecId() const { return m_audioFormat >> 4; }
    uint32_t decodedFrames();
    double currentFps();

    // ---- State ------------------------------------------------------------------------

    uint32_t streamId() const override { return m_streamId; }
    int32_t playState() const { return m_playState; }
    bool paused() const override { return m_paused; }
    bool playRequested() const { return m_playRequested; }
    bool closePending() const { return m_closePending; }
    bool inScriptCall() const { return m_inScriptCall; }
    bool playStartSeen() const override { return m_playStartSeen; }
    bool stopSeenAfterStart() const override { return m_stopSeenAfterStart; }
    bool directPublisher() const { return m_directPublisher; }
    bool groupStream() const { return m_groupStream; }
    bool peerSubscriber() const { return m_peerSubscriber; }
    const std::string& peerSpec() const { return m_peerSpec; }
    const std::string& playingName() const { return m_playingName; }
    bool audioSampleAccess() const { return m_audioSampleAccess; }
    bool videoSampleAccess() const { return m_videoSampleAccess; }
    int32_t pictureWidth() const { return m_width; }
    int32_t pictureHeight() const { return m_height; }
    double metadataFrameRate() const { return m_frameRate; }
    bool holdsPlayComplete() const { return m_heldComplete != nullptr; }
    bool useHardwareDecoder() const { return m_useHardwareDecoder; }
    bool hardwareDecoderSwitchable() const { return m_hardwareDecoderSwitchable; }
    void setUseHardwareDecoder(bool on) { m_useHardwareDecoder = on; }
    // The reliability settings a publisher shares with its subscribers:
    // mask 1 audio, 2 video, 4 data. A setting the script made is marked,
    // so that a publisher's no longer replaces it.
    bool reliable(int32_t mask) const { return (m_reliable & mask) != 0; }
    void setReliable(int32_t mask, bool on)
    {
        m_reliable = on ? m_reliable | mask : m_reliable & ~mask;
        m_reliableMarks |= mask;
    }
    // The buffer-hold of a stream held in its pause buffer.
    bool held() const { return false; }
    RtmpMessageQueue* channelQueue(int32_t index) { return m_channels[size_t(index)].get(); }

    // The connection clock and the clock of outgoing data and commands.
    uint32_t connectionClockMs() const;
    uint32_t sendClockMs();

    // The frame's work: the server's commands, data messages and media
    // that arrived for the stream. True when anything was done.
    bool service();

    // ---- Statistics -------------------------------------------------------------------

    // The twenty figures of the info object.
    struct InfoFigures {
        double currentBytesPerSecond = 0;
        double byteCount = 0;
        double maxBytesPerSecond = 0;
        double audioBytesPerSecond = 0;
        double audioByteCount = 0;
        double videoBytesPerSecond = 0;
        double videoByteCount = 0;
        double dataBytesPerSecond = 0;
        double dataByteCount = 0;
        double droppedFrames = 0;
        double playbackBytesPerSecond = 0;
        double audioBufferByteLength = 0;
        double videoBufferByteLength = 0;
        double dataBufferByteLength = 0;
        double audioBufferLength = 0;
        double videoBufferLength = 0;
        double dataBufferLength = 0;
        double srtt = 0;
        double audioLossRate = 0;
        double videoLossRate = 0;
    };
    InfoFigures infoFigures();
    // A shown frame (withFrame), or a turn that showed none.
    void countFrame(bool withFrame);
    std::string statisticsLine();
    const ByteRateMeter& meter(Meter role) const { return m_meters[size_t(role)]; }

    // ---- Data messages ----------------------------------------------------------------

    // The second value of the kept "onMetaData" / "onXMPData" message, or null.
    razuvez::Atom keptMetadata();
    razuvez::Atom keptXmpData();
    // The end of playback: "onPlayStatus" with the completion object and,
    // for newer content, its data event.
    void notePlayComplete();

    // ---- For the command handler ------------------------------------------------------

    // A status event; a close asked during it waits until it returns.
    void sendStatus(const char* code, const char* level, const char* description = nullptr);
    // An AMF command on the data channel with the responder's transaction
    // id, or 0 without one.
    void sendCommand(const char* name, razuvez::Atom responder, const razuvez::Atom* arguments, int32_t count);
    // Where a command written without the VM goes: the stream's data
    // channel, the connection's channel (stream id 0), or the connection's
    // channel with the stream's id.
    enum class PlainRoute { Stream, Connection, StreamOnConnection };
    // A command of a name, a transaction id and null (and the stream id),
    // written without the VM.
    void sendPlainCommand(const char* name, int32_t transaction, bool withStreamId, PlainRoute route);
    // The named command as the dispatcher sends it.
    void sendScriptCommand(razuvez::String* name, razuvez::Atom responder, const razuvez::Atom* arguments,
                           int32_t count);
    void close(bool final);
    void reset(bool full);
    void setPlayState(int32_t state) { m_playState = state; }
    void setPaused(bool paused) { m_paused = paused; }
    void setPlayRequested(bool requested) { m_playRequested = requested; }
    // The common start of a publish (on) or an unpublish.
    void startPublishing(bool on);
    void lockHardwareDecoder() { m_hardwareDecoderSwitchable = false; }
    void setTimeSeconds(double seconds);
    // The stream time from the connection clock and the publish start.
    void updateTime(bool withFrame);
    void setPlayingName(const std::string& name) { m_playingName = name; }
    // The later of the last audio and video timestamps the stream took.
    uint32_t lastMediaTimestamp() const;
    int32_t contentVersion();
    StreamPlaybackEngine* engine() const { return m_engine; }
    RemoteStreamHandler* handler() const { return m_handler.get(); }
    PlayerToplevel* liveToplevel() const;

    // ---- RtmpStreamEndpoint (the read thread) -------------------------------------------

    bool peerFlag() const override { return m_groupStream || m_peerSubscriber || m_directPublisher; }
    bool discardFlag() const override { return false; }
    bool eventMuted() const override { return false; }
    bool playbackBufferMode() const override { return false; }
    RtmpMessageQueue& channel(int32_t kind) override { return *m_channels[size_t(kind)]; }
    void countReceived(uint32_t size, uint8_t type) override;
    void countSent(uint32_t, uint8_t) override {}
    void playbackBufferInput(MediaMessage* message) override;
    void dataInput(MediaMessage* message) override;
    void audioInput(MediaMessage* message) override;
    void videoInput(MediaMessage* message) override;
    void streamBegin(int32_t) override {}
    void endOfData() override {}
    bool markRecorded() override { return false; }
    void reapplyBufferTime() override {}
    void bufferState(int32_t) override {}
    void positionNotify(uint32_t, int32_t) override {}
    void clearPositionFlag() override {}
    void storePosition(uint32_t) override {}
    void clearPendingPosition() override {}
    void mediaClockNotice(int32_t) override {}

    // The connection's writer goes: the chunk streams are marked closed.
    void retireChannels();

private:
    void setUpChannels();
    void ensureHandler();
    void queueCommand(razuvez::Atom name, razuvez::Atom responder, const razuvez::Atom* arguments, int32_t count,
                      RtmpMessageQueue& channel);
    // mediaLocked: the caller holds the media lock (a raise from a push).
    void applyBufferTime(uint32_t ms, bool flush, bool mediaLocked = false);
    // A playing stream's media move between the buffer and the direct
    // queue as it leaves or enters buffered play.
    void moveForBufferTime(uint32_t old, uint32_t ms);
    // The SetBufferLength user control of the stream's buffer time.
    void sendBufferLength();
    void resetMeters();
    void releaseTexts();
    bool encodingIsAmf3() const;
    void startDataGeneration();
    // The buffer's notifications, in their fixed order, once per 100 ms.
    void postBufferedStatus();

    // ---- PlaybackBufferOwner ----------------------------------------------------------

    bool holdIncoming() const override { return m_holdIncoming; }
    void setHoldIncoming(bool on) override { m_holdIncoming = on; }
    bool progressiveDownload() const override;
    bool inBufferSeekPossible() const override { return inBufferSeekActive(); }
    bool noSound() const override;
    bool soundFormatSupported(int32_t code) const override;
    bool playStopped() const override;
    bool zeroBufferMode() const override;
    bool hasSound() const override;
    uint32_t lastAudioFed() const override;
    uint32_t lastVideoFed() const override;
    uint32_t currentTimeMs() const override;
    void holdCurrentTime() override;
    void validateOverrideTime() override;
    // Only a push raises it, and every push holds the media lock.
    void raiseBufferTime(uint32_t ms) override { applyBufferTime(ms, false, true); }
    bool keepsAvcConfiguration() const override;
    void keepAvcConfiguration(MediaMessage* header) override;
    void startAudioOutput() override;
    uint32_t nowMs() const override { return connectionClockMs(); }
    uint32_t streamClockMs() const override { return uint32_t(timeSeconds() * 1000); }
    bool generatesData() const override { return m_dataGeneration; }
    uint32_t bufferTimeLimitMs() const override { return m_bufferTimeMaxMs; }

    // ---- DirectQueueOwner -------------------------------------------------------------

    bool refusesIncoming() const override;
    uint32_t queueClockMs() const override { return connectionClockMs(); }

    // ---- AppendBytesListener ----------------------------------------------------------

    void pushAppended(MediaMessage* message) override;
    uint32_t appendedStreamId() const override { return m_streamId; }
    void endOfAppendedData() override { m_playbackBuffer.markEndOfStream(); }
    void seekPoint(uint32_t timestamp, int64_t offset) override;

    // ---- The decoding of a playing stream (NetStreamDecoding.cpp) ----------------
    // The frame's part: the pipeline opens once the stream holds enough,
    // and its thread starts.
    void pumpDecoding();
    // The decode thread ends before the pipeline goes; the feeding starts
    // again for the next play.
    void stopDecoding();
    // What the feeding raised while it opened, told now that it returned.
    void tellHeldFeedEvents();
    MediaMessage* takeChannelLocked(int32_t channel);
    // ---- FeedOwner --------------------------------------------------------------------
    bool progressiveSource() const override { return progressiveDownload(); }
    bool buffering() override { return m_playbackBuffer.buffering(); }
    bool endOfStream() override { return m_playbackBuffer.endOfStream(); }
    void enterBuffering() override { m_playbackBuffer.enterBuffering(); }
    uint32_t playheadMs() override { return currentTimeMs(); }
    bool dataHeldByPump() const override { return m_pendingData != nullptr; }
    bool soundActive() const override { return hasSound(); }
    void deliverData(MediaMessage* message) override { m_heldFeedData.push_back(message); }
    void countPlayed(uint32_t) override {}
    uint32_t heldMs() override;
    uint32_t sinceLastPush() override { return m_directQueue.sinceLastPush(); }
    bool dataEnded() override;
    bool dataClockStarted() override { return m_playbackBuffer.clockStarted(); }
    void startDataClock(uint32_t dataTimeMs) override { m_playbackBuffer.startClock(dataTimeMs); }
    void raiseStatus(const char* code, const char* level) override { m_heldFeedStatus.emplace_back(code, level); }
    // ---- FeedChannels (under the media lock) --------------------------------------------
    const MediaMessage* head(int32_t channel) override;
    MediaMessage* take(int32_t channel) override { return takeChannelLocked(channel); }
    // ---- Received messages (NetStreamReceiver.cpp) -----------------------------------

    bool receiveCommands();
    bool receiveMedia();
    bool receiveData();
    // The time data messages are released against.
    uint32_t playClockMs() const;
    void advanceTime();
    void processCommand(PlayerToplevel* toplevel, const MediaMessage& message);
    void deliverReceivedData(MediaMessage* message);
    void dispatchData(const uint8_t* body, uint32_t length, uint32_t timestamp);
    void examineMetadata(PlayerToplevel* toplevel, const razuvez::Atom* values, int32_t count);
    razuvez::Atom keptValue(const std::vector<uint8_t>& kept, const char* handler);
    // The client method, with the stream marked as calling script.
    bool callClient(razuvez::String* name, const razuvez::Atom* arguments, int32_t count);
    bool dispatchStatus(const NetConnectionStatus& status);
    void runPendingClose();

    NetConnection* m_connection;
    NetStreamClient* m_client;
    // The connection's: the meters and the read thread use it after the
    // connection may be gone.
    std::shared_ptr<RtmpClock> m_clock;
    StreamPlaybackEngine* m_engine = nullptr;
    std::unique_ptr<RemoteStreamHandler> m_handler;
    std::array<std::unique_ptr<RtmpMessageQueue>, kChannels> m_channels;
    bool m_channelsRegistered = false;

    uint32_t m_streamId = 0;
    int32_t m_playState = kIdle;
    bool m_paused = false;
    bool m_playRequested = false;
    bool m_closePending = false;
    bool m_inScriptCall = false;
    bool m_checkPolicyFile = false;
    bool m_useHardwareDecoder = true;
    // Audio is reliable at construction.
    int32_t m_reliable = 1;
    int32_t m_reliableMarks = 0;
    bool m_hardwareDecoderSwitchable = true;
    bool m_directPublisher = false;
    bool m_groupStream = false;
    bool m_peerSubscriber = false;
    std::string m_peerSpec;
    std::string m_playingName;

    mutable std::mutex m_timeLock;
    double m_timeSeconds = 0;
    double m_publishBaseSeconds = 0;

    uint32_t m_bufferTimeMs = 0;
    uint32_t m_maxPauseBufferTimeMs = kDefaultMaxPauseBufferMs;
    uint32_t m_bufferTimeMaxMs = 0;
    uint32_t m_backBufferTimeMs = kDefaultBackBufferMs;
    uint32_t m_minProgressiveBufferMs = kDefaultMinProgressiveBufferMs;
    bool m_inBufferSeek = false;
    SoundXform m_soundTransform;

    std::mutex m_sendClockLock;
    int64_t m_heldValue = -1;
    uint32_t m_heldAt = 0;
    int64_t m_baseValue = -1;
    int64_t m_baseClock = -1;

    std::mutex m_meterLock;
    std::array<ByteRateMeter, kMeterCount> m_meters;
    std::mutex m_frameLock;
    FrameRateRing m_frames;
    int32_t m_droppedFrames = 0;
    double m_audioLossRate = 0;
    double m_videoLossRate = 0;

    uint32_t m_videoCodec = kNoTrack;
    uint32_t m_audioFormat = kNoTrack;
    uint32_t m_lastAudioTimestamp = 0;
    uint32_t m_lastVideoTimestamp = 0;
    uint32_t m_lastReleasedPlayTime = 0;
    uint32_t m_lastAudioArrival = 0;

    std::vector<uint8_t> m_keptMetadata;
    std::vector<uint8_t> m_keptXmpData;
    MediaMessage* m_heldComplete = nullptr;
    // A data message taken before it was due.
    MediaMessage* m_pendingData = nullptr;
    bool m_audioSampleAccess = false;
    bool m_videoSampleAccess = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    double m_frameRate = 0;

    bool m_dataGeneration = false;
    bool m_holdIncoming = false;
    // The time the stream reports while it buffers without sound.
    uint32_t m_overrideTimeMs = 0;
    bool m_overrideTimeValid = false;
    // The AVC configuration a discarding reset kept, for older movies.
    MediaMessage* m_avcConfiguration = nullptr;
    bool m_directQueueMode = false;
    // The play started (its notification was posted), and the server had
    // stopped it by then: the stream drains and ends.
    bool m_playStartSeen = false;
    bool m_stopSeenAfterStart = false;
    PlaybackBuffer m_playbackBuffer{*this};
    DirectQueue m_directQueue{*this};
    AppendBytesParser m_appendParser{*this};

    // Taken by the decode thread's pass and by every change of the buffer
    // and the queue, so the pass can follow a head's next links while the
    // player appends; never held while script runs.
    std::mutex m_mediaLock;
    SoftwareDecoderMaker m_softwareDecoders{nullptr};
    StreamDecoderMaker* m_decoderMaker = &m_softwareDecoders;
    std::unique_ptr<StreamFeeder> m_feeder =
        std::make_unique<StreamFeeder>(static_cast<FeedOwner&>(*this), static_cast<FeedChannels&>(*this));
    std::unique_ptr<DecodePipelineLink> m_pipelineLink;
    std::unique_ptr<StreamDecodeThread> m_decodeThread;
    // The data messages and statuses the feeding gave while it opened.
    std::vector<MediaMessage*> m_heldFeedData;
    std::vector<std::pair<const char*, const char*>> m_heldFeedStatus;
};

} // namespace coreplayer
