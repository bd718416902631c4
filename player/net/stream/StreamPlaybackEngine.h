#pragma once

// What a stream core asks of its playback engine, the buffer between the
// messages it receives and the decoders: the engine takes the received
// audio and video, reports how much it holds and where it plays, and
// positions itself inside what it holds. A stream without one plays in
// direct mode: its media go to the media sink, or nowhere.

#include <cstdint>

namespace coreplayer {

class MediaMessage;

class StreamPlaybackEngine {
public:
    virtual ~StreamPlaybackEngine() = default;

    // Takes the message over.
    virtual void takeMedia(MediaMessage* message) = 0;
    // Milliseconds of media held ahead of the play position.
    virtual uint32_t bufferLengthMs() = 0;
    // The play position in milliseconds.
    virtual uint32_t positionMs() = 0;
    // Whether the engine keeps what it played, and can go to the time
    // within what it keeps; true when it went there.
    virtual bool inBufferSeekActive() = 0;
    virtual bool seekInBuffer(uint32_t targetMs) = 0;
    // Drops what it holds and starts again (flush: the queues too).
    virtual void restart(bool flush) = 0;
};

} // namespace coreplayer
