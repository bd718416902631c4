#pragma once

// The peer-to-peer transport of one NetConnection and the host loop of its
// library instance. Its network thread alone touches the instance, the
// sockets and the relay client: it waits on the stop pipe, the IPv4, IPv6
// and relay sockets, the task pipe and the command pipe (in that order, so
// a stop wins over a datagram and datagrams over queued work), hands one
// datagram or one task per wake to the instance, then runs its timers and
// serves the interfaces that have packets queued. Other threads reach it
// through the stop pipe, the locked task queue and one synchronous command
// at a time.

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/net/p2p/RtmfpNetworkPlatform.h"
#include "player/net/p2p/StreamFlowRecord.h"
#include "player/net/rtmfp/PlatformCallbacks.h"
#include "player/net/rtmfp/TurnClient.h"
#include "player/net/rtmp/RtmfpTransport.h"

namespace coreplayer::rtmfp {
class DefaultCryptoAdapter;
class FlowListener;
class FlowSignature;
class FlowSignatureCodec;
class RandomSource;
class RecvFlow;
class Session;
class RtmfpInstance;
class SendFlow;
class Timer;
} // namespace coreplayer::rtmfp

namespace coreplayer {
class MediaMessage;
} // namespace coreplayer

namespace coreplayer::p2p {

class RelaySocketHolder;

class RtmfpConnection : public rtmfp::PlatformCallbacks, public RtmfpTransport {
public:
    enum State : int32_t { kNew = 0, kConnected = 1, kClosing = 2, kClosed = 3 };
    enum InterfaceKind : int32_t { kIPv4 = 1, kIPv6 = 2, kRelay = 3 };
    // The wait list, in its fixed order.
    enum Source : int32_t {
        kStopPipe,
        kIPv4Socket,
        kIPv6Socket,
        kRelaySocket,
        kTaskPipe,
        kOutputPipe,
        kCommandPipe,
        kSourceCount
    };

    static constexpr uint16_t kTurnPort = 3478;
    static constexpr uint32_t kNoAckLimit = 45000;
    static constexpr uint32_t kKeepalivePeriod = 20000;
    // The server's session, once its flow can take data.
    static constexpr uint32_t kServerNoAckLimit = 120000;
    // Start-up packets carry certificates and may pass 5000 bytes.
    static constexpr uint32_t kReceiveCapacity = 8192 + 4;
    // How long a caller waits for its command before it gives up.
    static constexpr uint32_t kCommandWait = 10000;
    // How long a close waits for the loop to end: the no-acknowledgement
    // limit of a session still closing, and some.
    static constexpr uint32_t kStopWait = 60000;
    static constexpr const char* kSoftwarePrefix = "Kelvane Zephyl Player; ";
    static constexpr uint32_t kNetworkChangeDelay = 5000;
    static constexpr int32_t kDefaultMaxPeerConnections = 8;

    // Makes the pipes, the crypto adapter over the platform's secure
    // generator and the signature codec; both must outlive the connection.
    RtmfpConnection(RtmfpNetworkPlatform* platform, RtmfpConnectionOwner* owner);
    ~RtmfpConnection() override;
    RtmfpConnection(const RtmfpConnection&) = delete;
    RtmfpConnection& operator=(const RtmfpConnection&) = delete;

    // On the network thread, which then calls run. True at once while
    // connected; false, the state unchanged, when the instance cannot be
    // made or the flow to a named server cannot be opened.
    bool connect(const std::string& hostName, int32_t port, const std::string& url) override;
    // The loop, until the connection is closed: -1 after a failed wait,
    // else 0. Everything is torn down before it returns.
    int32_t run() override;

    // Before connect: the no-acknowledgement limit and keepalive period of
    // every session, the server's included (which otherwise keeps 120 s and
    // the server's own period), in place of 45 s and 20 s. Tests shorten
    // them to see a vanished far end close its session.
    void setSessionLimits(uint32_t noAckLimit, uint32_t keepalivePeriod)
    {
        m_noAckLimit = m_serverNoAckLimit = noAckLimit;
        m_keepalivePeriod = m_serverKeepalive = keepalivePeriod;
    }
    // Any thread: the loop begins closing at its next wake.
    bool requestStop() override;
    // The NetConnection's close: only while connected, the stop is asked,
    // the near id cleared, and the caller waits for the loop to end. The
    // wait is bounded: a thread that never ends it is logged and the
    // answer is false. True at once when the loop has ended already (after
    // a failed wait too) or never ran.
    bool stopRtmfpThread(uint32_t waitMs = kStopWait);
    // Any thread: the task runs on the network thread, one per wake.
    bool queueTask(std::function<void()> task);
    // Any thread: the command runs on the network thread while the caller
    // waits; false, without running it, when the loop is not running or
    // ends first, or when the network thread did not take it within the
    // wait (which is logged). One caller at a time.
    bool runCommand(const std::function<void()>& command, uint32_t waitMs = kCommandWait);

    int32_t state() const { return m_state.load(); }
    bool isServerless() const { return m_serverless; }
    // The peer id of this end: 64 lower-case hexadecimal digits; empty
    // once stopped.
    std::string nearId() const override;
    // Any thread: the loop serves the writable flows at its next wake.
    void outputQueued() override;
    // Any thread: on the network thread the peer information is announced
    // (announceNow).
    void announcePeerInfo() override;
    // Network thread: marks the peer information announced and hands the
    // owner peerInfoAddresses.
    void announceNow();
    bool peerInfoAnnounced() const { return m_peerInfoAnnounced; }
    // Network thread: the device's IPv4 addresses with the IPv4 socket's
    // port, its IPv6 ones with the IPv6 socket's, then the relay's address
    // when it has one; loopback and link-local addresses are left out (no
    // peer could use them).
    std::vector<std::string> peerInfoAddresses();
    int32_t interfaceHandle(int32_t kind) const { return kind >= 1 && kind <= 3 ? m_interfaces[kind] : -1; }
    // The port the socket of kind 1 or 2 is bound to; 0 without one.
    uint16_t localPort(int32_t kind) const;
    rtmfp::RtmfpInstance* instance() const { return m_instance; }
    rtmfp::TurnClient* turnClient() const { return m_turn; }

    // Network thread: the flow a message of the channel travels on. No
    // record is the connection's own traffic, which goes to the server
    // (named by the url's discriminator and the connect host's addresses);
    // with a record, its channel flow, opened on first use. True with no
    // flow while the connection closes. False for a closed or group
    // target (groups are not carried), a serverless connection's own
    // traffic, and a flow the library refuses.
    bool openStreamFlow(uint64_t streamId, int32_t channel, StreamFlowRecord* record, const std::string& url,
                        rtmfp::SendFlow** flow);
    // With two or more channel flows, a Flow Sync of the next id on each,
    // in channel order.
    void sendFlowSync(StreamFlowRecord* record);
    rtmfp::SendFlow* serverFlow() const { return m_serverFlow; }
    // Network thread: the output pipe's service. Each writable flow takes
    // the owner's queued messages while it stays writable; a flow that is
    // not asks to be told when it is. A connection without a server, with
    // no writable flow, still takes one message.
    void serviceWritableFlows();
    // The library's notice that the flow can take data: one message of the
    // owner's goes out; whether one did.
    bool onFlowWritable(rtmfp::SendFlow* flow, uintptr_t userContext);
    bool readyForOutput() const { return m_readyForOutput; }
    // Newest first; each holds one reference.
    const std::deque<rtmfp::SendFlow*>& flows() const { return m_flows; }
    // The record of the connection's own flows.
    StreamFlowRecord* ownFlowRecord() { return &m_ownRecord; }

    // Network thread: a message on its way, on the flow of its channel, a
    // Flow Sync first when a stream switches between data and media. It
    // goes with a lifetime when the stream does not want it reliable
    // (see sendsWithLifetime). False when it has no flow to go on or the
    // flow refuses it.
    bool sendMediaMessage(const MediaMessage& message, StreamFlowRecord* stream);
    // Network thread: a message that came on a flow whose user data is the
    // record (0 for none) and whose signature names its stream. The
    // connection keeps the keepalive and Flow Sync controls; the rest goes
    // to the owner.
    void receiveFlowMessage(uintptr_t userContext, const rtmfp::FlowSignature* signature, const uint8_t* bytes,
                            uint32_t length, rtmfp::RecvFlow* flow = nullptr);

    // Network thread, the library's flow notices. A stream flow of the far
    // end that answers one of ours joins the stream of that flow, or, the
    // first of stream 0 answering the server flow, becomes the server's
    // return flow; one that answers none waits for the player's decision
    // as a pending peer connection (at most maxPeerConnections of them;
    // beyond, it is refused). Others are left alone.
    void onIncomingFlow(rtmfp::RecvFlow* flow);
    // A receive flow ended: its stream lets it go, a pending one is marked.
    void onFlowFinished(rtmfp::RecvFlow* flow, uintptr_t userContext);
    // A send flow the far end refused or whose session went: it leaves the
    // list; a stream's data flow takes its media flows with it, and the
    // server flow's loss loses the connection.
    void onSendFlowClosed(rtmfp::SendFlow* flow, uintptr_t userContext);
    // Network thread: the player's decision on a pending peer connection:
    // with a record it becomes that stream's flow, without one it is
    // refused. The entry goes and its flow is let go once either way;
    // true when the stream took it.
    bool decidePeerStream(rtmfp::RecvFlow* flow, StreamFlowRecord* record);
    size_t pendingPeerCount();
    // The first pending flow (newest first), or null; network thread.
    rtmfp::RecvFlow* firstPendingPeer();
    void setMaxPeerConnections(int32_t count) { m_maxPeerConnections = count; }
    rtmfp::RecvFlow* serverReturnFlow() const { return m_serverReturnFlow; }
    // Any thread: the server's peer id (unverified: whatever certificate it
    // showed) and the nonces of its session, 64 hexadecimal digits each
    // once known; empty before.
    std::string farId() const override;
    std::string nearNonce() const override;
    std::string farNonce() const override;
    // What the server asked of its sessions' keepalive, in milliseconds.
    uint32_t serverKeepalivePeriod() const { return m_serverKeepalive; }
    static constexpr uint32_t kDefaultServerKeepalive = 90000;
    bool relayAllocated() const { return m_relayAllocated; }

    // PlatformCallbacks.
    uint32_t now() override { return m_clock; }
    void postEvent(int32_t code, rtmfp::RefObject* object, uintptr_t data) override;
    void interfaceWantsToSend(int32_t kind) override;
    void sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                    int32_t kind) override;
    void closed() override;

private:
    friend class RelaySocketHolder;

    struct Task {
        // A posted library event, or a marshalled call.
        int32_t code = 0;
        rtmfp::RefObject* object = nullptr;
        std::function<void()> call;
    };

    void readClock() { m_clock = m_platform->milliseconds(); }
    rtmfp::SendFlow* openServerFlow(const std::string& url);
    rtmfp::SendFlow* openPeerFlow(StreamFlowRecord* record, int32_t channel);
    void releaseFlows();
    bool runSendPump();
    void forgetFlow(rtmfp::SendFlow* flow);
    void releasePendingPeers();
    // The nonces of the session, and with server its peer id.
    void noteSession(const rtmfp::Session* session, bool server);
    void holdAtBarrier(StreamFlowRecord* record, rtmfp::RecvFlow* flow, uint32_t syncId, uint32_t count);
    class Listener;
    void setNearId(const char* text);
    void startRelay();
    // Opens the relay socket for the current server entry and starts the
    // client towards it.
    void openRelaySocket();
    void readDatagram(RtmfpDatagramSocket* socket, int32_t kind);
    void runOneTask();
    void runPendingCommand();
    void beginClosing();
    void finishCommands();
    void teardown();
    // Relay events.
    void relayAllocatedNow();
    void relayFailed();
    // Open sessions are pinged at once, over the way they may have lost,
    // and the owner hears of the change 5 s later; nothing while a change
    // is pending.
    void networkChangeStep();
    void networkChangeTimerFired();
    class NetworkChangeTimer;

    RtmfpNetworkPlatform* m_platform;
    RtmfpConnectionOwner* m_owner;
    std::atomic<int32_t> m_state{kNew};
    bool m_serverless = false;
    bool m_relayAllocated = false;
    bool m_readyForOutput = false;
    bool m_peerInfoAnnounced = false;

    rtmfp::RandomSource* m_random = nullptr;
    rtmfp::DefaultCryptoAdapter* m_crypto = nullptr;
    rtmfp::FlowSignatureCodec* m_codec = nullptr;
    rtmfp::FlowListener* m_listener = nullptr;
    rtmfp::RtmfpInstance* m_instance = nullptr;
    // Guards the ids and nonces the player thread reads.
    mutable std::mutex m_nearIdLock;
    std::string m_nearId;
    std::string m_farId;
    std::string m_nearNonce;
    std::string m_farNonce;

    int32_t m_interfaces[4] = {-1, -1, -1, -1};
    bool m_wantsToSend[4] = {};
    std::unique_ptr<RtmfpDatagramSocket> m_ipv4;
    std::unique_ptr<RtmfpDatagramSocket> m_ipv6;
    RelaySocketHolder* m_relay = nullptr;
    rtmfp::TurnClient* m_turn = nullptr;
    // Borrowed from the instance's timers while pending.
    rtmfp::Timer* m_networkChangeTimer = nullptr;

    uint32_t m_clock = 0;

    std::string m_hostName;
    int32_t m_port = 0;
    rtmfp::SendFlow* m_serverFlow = nullptr;
    // Held once; the first flow of stream 0 that answered the server flow.
    rtmfp::RecvFlow* m_serverReturnFlow = nullptr;
    bool m_serverNoted = false;
    struct PendingPeer {
        uint64_t streamId;
        // Held once by the entry.
        rtmfp::RecvFlow* flow;
        bool closedBeforeDecision;
    };
    std::mutex m_pendingLock;
    std::deque<PendingPeer> m_pendingPeers;
    std::atomic<int32_t> m_maxPeerConnections{kDefaultMaxPeerConnections};
    std::deque<rtmfp::SendFlow*> m_flows;
    StreamFlowRecord m_ownRecord;
    uint32_t m_serverKeepalive = kDefaultServerKeepalive;
    uint32_t m_noAckLimit = kNoAckLimit;
    uint32_t m_keepalivePeriod = kKeepalivePeriod;
    uint32_t m_serverNoAckLimit = kServerNoAckLimit;
    // Which channel went last: none, data, or media.
    enum LastSent : int32_t { kSentNothing, kSentData, kSentMedia };
    LastSent m_lastSent = kSentNothing;
    // Records whose channel slots borrow from m_flows, cleared with it.
    std::vector<StreamFlowRecord*> m_records;

    std::mutex m_taskLock;
    std::deque<Task> m_tasks;
    std::unique_ptr<RtmfpWakePipe> m_stopPipe;
    std::unique_ptr<RtmfpWakePipe> m_taskPipe;
    std::unique_ptr<RtmfpWakePipe> m_outputPipe;
    std::unique_ptr<RtmfpWakePipe> m_commandPipe;

    // The one command at a time: its caller holds m_commandCaller.
    std::mutex m_commandCaller;
    std::mutex m_commandLock;
    std::condition_variable m_commandDone;
    const std::function<void()>* m_pendingCommand = nullptr;
    bool m_commandTaken = false;
    bool m_loopRunning = false;
    bool m_loopEnded = false;
    // Set once the loop has torn everything down.
    bool m_exited = false;
};

} // namespace coreplayer::p2p
