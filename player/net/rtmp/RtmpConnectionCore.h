#pragma once

// What the connection layer needs of the player-side connection core and of
// its streams. The core and the stream cores implement these; tests use
// small fakes.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>


namespace coreplayer {

class ConnectCommandSlot;
class IPAddress;
class MediaMessage;
class NetConnectionIO;
class RtmpMessageQueue;

// The states of a stream's media clock notice.
enum RtmpMediaClockState : int32_t {
    kMediaClockPausing = 0,
    kMediaClockResumed = 1,
};

// A stream of a connection, as routing and user control events reach it.
class RtmpStreamEndpoint {
public:
    virtual ~RtmpStreamEndpoint() = default;

    virtual uint32_t streamId() const = 0;
    virtual bool peerFlag() const = 0;
    virtual bool discardFlag() const = 0;
    virtual bool eventMuted() const = 0;
    virtual bool playbackBufferMode() const = 0;
    // The stream's message channel of a MediaMessageKind.
    virtual RtmpMessageQueue& channel(int32_t kind) = 0;
    virtual void countReceived(uint32_t size, uint8_t type) = 0;
    virtual void countSent(uint32_t size, uint8_t type) = 0;

    // Each takes the message over.
    virtual void playbackBufferInput(MediaMessage* message) = 0;
    virtual void dataInput(MediaMessage* message) = 0;
    virtual void audioInput(MediaMessage* message) = 0;
    virtual void videoInput(MediaMessage* message) = 0;

    // User control events: begin (1) or recorded (0), end of data, the
    // buffer-state events 31 and 32, and the position events.
    virtual void streamBegin(int32_t argument) = 0;
    virtual void endOfData() = 0;
    // Sets the recorded flag under the stream's lock; true when the buffer
    // time must then be applied again.
    virtual bool markRecorded() = 0;
    virtual void reapplyBufferTime() = 0;
    virtual void bufferState(int32_t event) = 0;
    virtual void positionNotify(uint32_t value, int32_t argument) = 0;
    virtual void clearPositionFlag() = 0;
    virtual void storePosition(uint32_t value) = 0;
    virtual void clearPendingPosition() = 0;
    // The media clock's notice that the network is pausing (0) or resumed
    // (1) while the connection's read thread is suspended.
    virtual void mediaClockNotice(int32_t state) = 0;
};

// A value of the connection's script object, as the connect procedure reads it.
struct RtmpSetting {
    enum class Kind { Absent, String, Number, Boolean };
    Kind kind = Kind::Absent;
    std::string text;
    double number = 0;
    bool boolean = false;
};

class RtmpConnectionCore {
public:
    virtual ~RtmpConnectionCore() = default;

    virtual RtmpMessageQueue& commandQueue() = 0;
    virtual ConnectCommandSlot& connectCommand() = 0;
    // Null once the connection let go of its I/O.
    virtual NetConnectionIO* io() = 0;

    // Held while a message is routed or a user control event finds its
    // stream, so streams cannot go meanwhile.
    virtual std::recursive_mutex& streamListLock() = 0;
    // Under the stream-list lock: the first stream of the id (whose event
    // mute flag is clear, when asked), or null.
    virtual RtmpStreamEndpoint* findStream(uint32_t id, bool unmutedOnly) = 0;
    // Under the stream-list lock: each stream of the connection in turn.
    virtual void forEachStream(const std::function<void(RtmpStreamEndpoint&)>& visit) = 0;
    // Runs the work on the calling thread inside the player's entry guard.
    // False when it did not run to its end: the player was torn down (the
    // core has then performed the teardown) or its heap refused the thread.
    virtual bool runInPlayer(const std::function<void()>& work) = 0;

    virtual RtmpSetting setting(const char* name) = 0;
    // The SWF version that governs the script now; on the player thread.
    virtual int32_t contentVersion() { return 0; }
    virtual int32_t proxyType() const = 0;
    virtual void setProxyType(int32_t type) = 0;
    // Posts a status code (level "error") for the player thread.
    virtual void queueStatusCode(const char* code) = 0;
    // Posts a status a transport reports itself (a peer-to-peer connection
    // without a server announces its own success).
    virtual void queueTransportStatus(const char* code, const char* level) = 0;
    // A peer-to-peer transport's addresses, for the player thread to send
    // as "setPeerInfo".
    virtual void queuePeerInfo(const std::vector<std::string>& addresses) = 0;
    // Raises "NetConnection.Connect.NetworkChange" in the player.
    virtual void raiseNetworkChange() = 0;
    // Whether user control event 44 reaches the streams.
    virtual bool allowsPositionEvents() = 0;
    // The network monitor's answer whether a local address (or none) is
    // still usable.
    virtual bool localAddressUsable(const IPAddress* address) = 0;
};

} // namespace coreplayer
