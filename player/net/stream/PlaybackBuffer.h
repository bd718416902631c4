#pragma once

// The store of a buffered stream's media between their arrival and the
// decoders: one list per channel (audio, video, data, type 23) in arrival
// order. It decides which arriving messages it takes, measures the buffer
// length the script sees, and knows when it has filled, run dry or reached
// the end of the stream. What it must know of its stream it asks the
// stream, through the owner interface, so that it stays testable alone.
//
// Every list operation takes the buffer's lock; it is taken after the
// stream's media and direct-queue locks.

#include <cstdint>
#include <mutex>

#include "player/net/stream/MediaChannels.h"

namespace coreplayer {

class MediaMessage;

class PlaybackBufferOwner {
public:
    // Incoming media are held back (after a discarding reset that kept the
    // stream's hold): only the last key video time passes.
    virtual bool holdIncoming() const = 0;
    virtual void setHoldIncoming(bool on) = 0;
    virtual bool progressiveDownload() const = 0;
    virtual bool inBufferSeekPossible() const = 0;
    // The stream plays no sound: its audio is not kept.
    virtual bool noSound() const = 0;
    virtual bool soundFormatSupported(int32_t code) const = 0;
    virtual bool playStopped() const = 0;
    virtual bool zeroBufferMode() const = 0;
    virtual bool paused() const = 0;
    // Whether a sound channel paces the stream.
    virtual bool hasSound() const = 0;
    // The timestamps of the last audio and video handed to the decoders.
    virtual uint32_t lastAudioFed() const = 0;
    virtual uint32_t lastVideoFed() const = 0;
    // The stream's current time in ms (its override time when valid);
    // 0xffffffff for none.
    virtual uint32_t currentTimeMs() const = 0;
    // The override time becomes the current time and is valid.
    virtual void holdCurrentTime() = 0;
    virtual void validateOverrideTime() = 0;
    // The stream's own buffer-time change, which stores it here too.
    virtual void raiseBufferTime(uint32_t ms) = 0;
    // Movies before SWF 15 keep the AVC configuration a discarding reset
    // meets on the video channel; the stream takes it over.
    virtual bool keepsAvcConfiguration() const = 0;
    virtual void keepAvcConfiguration(MediaMessage* header) = 0;
    // The mixer's audio output is made sure to run.
    virtual void startAudioOutput() = 0;
    // The player's clock, in ms.
    virtual uint32_t nowMs() const = 0;
    // The stream's current time in ms, without its override time.
    virtual uint32_t streamClockMs() const = 0;
    virtual bool generatesData() const = 0;
    // The buffer length the stream's clock catches up to stay within; 0
    // for none.
    virtual uint32_t bufferTimeLimitMs() const = 0;

protected:
    ~PlaybackBufferOwner() = default;
};

class PlaybackBuffer {
public:
    // The buffer notifications one poll takes.
    struct StatusDue {
        bool empty = false;
        bool full = false;
        // The buffer ran dry before it filled (else it filled first).
        bool emptyFirst = false;
        bool flush = false;
        // A seek inside the buffer to seekTime, and the play start after it.
        bool seek = false;
        uint32_t seekTime = 0;
        bool playStart = false;
        // The server said the play stopped (read, never cleared, by a poll).
        bool serverStopped = false;
    };

    static constexpr int32_t kChannels = 4;
    static constexpr uint32_t kNone = 0xffffffffu;
    // An empty audio message with this much buffered fills a buffer that
    // has not been played yet.
    static constexpr uint32_t kEmptyAudioFill = 40;
    static constexpr uint32_t kStatusPollMs = 100;
    static constexpr uint32_t kFirstRebufferMs = 5000;
    static constexpr uint32_t kLaterRebufferMs = 10000;

    explicit PlaybackBuffer(PlaybackBufferOwner& owner);
    ~PlaybackBuffer();
    PlaybackBuffer(const PlaybackBuffer&) = delete;
    PlaybackBuffer& operator=(const PlaybackBuffer&) = delete;

    // Takes the message over: queued, or released when refused. forced
    // passes the buffer-time, hold and last-video tests. True when queued.
    bool push(MediaMessage* message, bool forced);
    // A script data message (type 18), queued without a test.
    void pushData(MediaMessage* message);
    // The channel's first message, unlinked; null when it has none.
    MediaMessage* popHead(int32_t channel);
    // The channel's first message, left in place. Its next links may be
    // followed only by a reader that every appender excludes (the stream's
    // media lock).
    const MediaMessage* head(int32_t channel);

    // keepStreamHold: the stream's hold on incoming media is what it was;
    // keepData: the queued media stay (a resynchronisation), else they go.
    void reset(bool keepStreamHold, bool keepData);

    // Milliseconds from the earliest head to the latest tail; with the
    // playhead, measured from where the stream plays and to what it fed.
    uint32_t bufferLength(bool includePlayhead);
    double channelBytes(int32_t channel);
    double channelDuration(int32_t channel);
    // The later of the last queued audio and video timestamps (0 for none).
    uint32_t lastBufferedTime();

    void setBufferTime(uint32_t ms);
    uint32_t bufferTime();
    // The stream was played: an empty audio message no longer fills it.
    void setPlayCalled() { m_playCalled = true; }
    // The buffer has run dry: it waits to fill again, with a buffer time
    // of at least 5 s the first time and 10 s every later one.
    void enterBuffering();
    // The end of the data: the buffer is full, and a flush is due.
    void markEndOfStream();
    // New data came after the end.
    void clearEndOfStream();
    // At most once per 100 ms: takes and clears the due notifications
    // (false, taking nothing, between polls). A Full taken makes a later
    // run-dry an Empty.
    bool takeStatus(StatusDue& due);
    // A seek inside the buffer: its notification and a play start are due.
    void raiseSeek(uint32_t time);
    // The server's "NetStream.Play.Stop" sets it, its "NetStream.Play.Start" clears it.
    void setServerStopped(bool stopped);

    // The clock of a stream without sound: from the player time of its
    // start, the advance it started at plus the time since.
    void startClock(uint32_t advance);
    uint32_t timeSinceClockStart();
    bool clockStarted();
    // The stream's time in ms; a clock past the buffer limit first catches
    // up by 1 ms, at most once per catch-up interval.
    uint32_t streamTime();
    // 0, or the ms between one-millisecond advances: 16, 32 or 64 the
    // further the buffer runs past the limit.
    uint32_t catchUpInterval();

    bool buffering();
    bool endOfStream();
    bool pendingFlush();
    bool waitForKeyframe();
    uint32_t emptyTime();
    uint32_t fullTime();
    uint32_t lastVideoTimestamp();
    uint32_t lastVideoKeyTimestamp();

private:
    bool accepts(const MediaMessage& message, bool forced);
    bool full(const MediaMessage& pushed);
    uint32_t lengthLocked(bool includePlayhead) const;
    uint32_t catchUpIntervalLocked() const;
    uint32_t sinceClockStartLocked() const;
    void releaseChannels(bool keepAvc);

    PlaybackBufferOwner& m_owner;
    std::mutex m_lock;
    MediaChannels m_forward;

    bool m_fullAnnounced = false;
    bool m_playCalled = false;
    bool m_buffering = true;
    bool m_endOfStream = false;
    bool m_pendingFlush = false;
    bool m_pendingSeek = false;
    bool m_pendingPlayStart = false;
    bool m_serverStopped = false;
    uint32_t m_seekTime = 0;
    // A new buffer waits for a keyframe, as after a discarding reset.
    bool m_waitForKeyframe = true;
    uint32_t m_lastVideoTimestamp = kNone;
    uint32_t m_lastVideoKeyTimestamp = kNone;
    uint32_t m_emptyTime = kNone;
    uint32_t m_fullTime = kNone;
    uint32_t m_bufferTime = 0;
    uint32_t m_lastStatusPoll;
    uint32_t m_clockStart = kNone;
    uint32_t m_clockAdvance = 0;
    uint32_t m_catchUpTime = 0;
    int32_t m_rebuffers = 0;
};

} // namespace coreplayer
