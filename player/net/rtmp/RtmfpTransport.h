#pragma once

// The peer-to-peer transport of a connection's I/O, and the I/O as that
// transport sees it. The transport is made by the platform's connector (its
// sockets live in the shell) and driven here: connect and then run on the
// connection's own thread, a stop from any thread, and a wake-up when output
// waits. The I/O hands the transport its queued messages one at a time and
// takes what arrives as messages of the connection or of its streams.

#include <cstdint>
#include <string>
#include <vector>

#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

class RtmpStreamEndpoint;

namespace p2p {
class StreamFlowRecord;
}

// The NetConnection's side, as the transport sees it.
class RtmfpConnectionOwner {
public:
    virtual ~RtmfpConnectionOwner() = default;

    virtual void postStatus(const char* code, const char* level) = 0;
    // The administrator's "RTMFPTURNProxy" host; empty for none.
    virtual std::string turnProxyHost() = 0;
    // Appended to the relay client's software text; empty for none.
    virtual std::string playerDescription() { return {}; }
    // The closing connection's loop has ended.
    virtual void connectionClosed() {}
    // The server's flow went (its session was lost or it refused the
    // flow): the connection is lost.
    virtual void connectionLost() {}
    // Five seconds after the way to the network changed (a relay came up):
    // the connection's network-change mark.
    virtual void networkChanged() {}
    // Network thread: a message from a flow, for the stream of the record
    // (the connection's own record, or none for a flow no stream took
    // yet). The owner takes the message.
    virtual void messageReceived(MediaMessage* message, p2p::StreamFlowRecord*) { message->release(); }
    // Network thread: the addresses this end announces to its server, as
    // "address:port" texts; the owner sends them as "setPeerInfo".
    virtual void peerInfoReady(const std::vector<std::string>&) {}
    // Network thread: the next message waiting to go out and the stream it
    // belongs to (null for the connection's own); null when none waits. The
    // caller takes the message.
    virtual MediaMessage* takeOutgoing(RtmpStreamEndpoint*& stream)
    {
        stream = nullptr;
        return nullptr;
    }
};

class RtmfpTransport {
public:
    virtual ~RtmfpTransport() = default;

    // On the connection's thread, which then calls run: true once connected.
    virtual bool connect(const std::string& hostName, int32_t port, const std::string& url) = 0;
    // Until the transport is closed: -1 after a failure of its wait, else 0.
    virtual int32_t run() = 0;
    // Any thread: the transport begins closing; run then returns.
    virtual bool requestStop() = 0;
    // Any thread: this end's peer id; empty before connect and once stopped.
    virtual std::string nearId() const = 0;
    // Any thread: the server's peer id and the nonces of the session with
    // it, in lower-case hexadecimal; empty until known.
    virtual std::string farId() const = 0;
    virtual std::string nearNonce() const = 0;
    virtual std::string farNonce() const = 0;
    // Any thread: the connection is established; the transport gathers
    // the addresses it is reached at and hands them to its owner.
    virtual void announcePeerInfo() = 0;
    // Any thread: output waits in the owner's queues.
    virtual void outputQueued() = 0;
};

} // namespace coreplayer
