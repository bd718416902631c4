#pragma once

// The player's side of one connection of a script NetConnection: the
// connect command and the calls it sends over RTMP, the replies, status
// messages and server calls it takes from the command queue once a frame,
// and the status events it raises for its client. It owns the connection's
// I/O until it closes, when the I/O goes to the closing list, which reaps
// it once its threads are done; nothing here waits for a thread but a
// peer-to-peer one, whose library allocates from the collector's heap: the
// connection's end waits for it, bounded.
//
// One status event at a time: while one is being dispatched (the status
// guard) no other is raised, close and connect do nothing, and the status
// codes the network thread queued wait for the guard to clear.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/net/connection/ResponderList.h"
#include "player/net/remoting/RemotingConnection.h"
#include "player/net/rtmp/ConnectCommandSlot.h"
#include "player/net/rtmp/NetConnectionIO.h"
#include "player/net/rtmp/RtmpConnectionCore.h"
#include "player/net/rtmp/RtmpMessageQueue.h"
#include "vm/core/Atom.h"

namespace razuvez {
class String;
class VmCore;
class VmObject;
}

namespace coreplayer {

class NetConnectionClient;
class NetStreamCore;
struct NetConnectionStatus;
class PlayerToplevel;
class RemotingPoster;
class ScriptAmfWriter;

class NetConnection final : public RtmpConnectionCore, private RemotingConnection::Owner {
public:
    // The connect command's fixed capabilities and codec masks.
    static constexpr double kCapabilities = 232;
    static constexpr double kAudioCodecs = 2551;
    static constexpr double kVideoCodecs = 124;
    static constexpr double kVideoFunction = 1;
    // Commands and server calls handled in one frame, and the values read
    // of each.
    static constexpr int32_t kCommandsPerFrame = 16;
    static constexpr int32_t kSharedObjectMessagesPerFrame = 16;
    static constexpr int32_t kValuesPerCommand = 64;
    static constexpr int32_t kFirstTransactionId = 1;
    // The command queue's chunk stream in the writer.
    static constexpr uint32_t kCommandWeight = 10;
    static constexpr int32_t kCommandSourceIndex = 2;
    // How long the connection's end waits for a peer-to-peer thread.
    static constexpr uint32_t kPeerCloseWaitMs = 5000;

    // Where a connection runs: the clock of its messages and its I/O, the
    // connector its transports come from (the platform's when null), the
    // list its closed I/O goes to, the default ports of its attempts, and
    // what posts a remoting gateway's packets (none: they fail).
    struct Environment {
        std::shared_ptr<RtmpClock> clock;
        RtmpConnector* connector = nullptr;
        RemotingPoster* remotingPoster = nullptr;
        RtmpClosingList* closing = nullptr;
        NetConnectionIO::DefaultPorts ports;
    };

    enum class ConnectResult { Started, Refused, Busy };

    NetConnection(NetConnectionClient& client, Environment environment);
    ~NetConnection() override;
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    // url null: a connection without a server, connected at once. Busy
    // during a status event of this connection. Refused after announcing
    // "NetConnection.Connect.Failed", or without a word for a second
    // remoting gateway. An HTTP URL makes the remoting gateway, which
    // connects nothing: its calls go out once a frame as one packet.
    ConnectResult connect(const std::string* url, const razuvez::Atom* arguments, int32_t count);
    // Nothing without a connection or for one without a server. A responder
    // (an object) takes the next transaction id; without one the call
    // carries 0 and waits for no answer. A remoting call's answer comes to
    // the response URI "/" and that id.
    void call(razuvez::String* command, razuvez::Atom responder, const razuvez::Atom* arguments, int32_t count);
    // A header of the remoting packets from now on, replacing one of the
    // same name in any letter case; undefined removes it. Nothing without
    // an open remoting gateway.
    void addHeader(razuvez::String* name, bool mustUnderstand, razuvez::Atom value);
    // Null but for a remoting connection.
    RemotingConnection* remotingGateway() const { return m_gateway.get(); }
    // The same call on a queue of the connection's (a stream's channel).
    void sendCall(razuvez::Atom command, razuvez::Atom responder, const razuvez::Atom* arguments, int32_t count,
                  RtmpMessageQueue& queue);
    // A server's number as an integer: truncated, NaN 0, saturated past the
    // 32-bit range.
    static int32_t integerOf(razuvez::VmCore* core, razuvez::Atom value);
    // A shared-object message (type 19 or 16) to the server, behind the
    // connect command like every call. Nothing without a transport.
    void sendSharedObjectMessage(uint8_t type, const uint8_t* body, uint32_t length, uint32_t timestamp);
    // A status of the connection that its shared objects' listeners did not
    // hear.
    void reportObjectStatus(const char* code, const char* level) { reportStatus(code, level); }
    // "NetConnection.Connect.Closed", then the transport is told to close.
    // Nothing during a status event of this connection.
    void close();
    // The frame's work: received commands, queued status codes, a
    // transport that ended. True when anything was done.
    bool service();

    bool isConnected() const { return m_connected; }
    bool isLocal() const { return m_local; }
    bool isRemoting() const { return m_remoting; }
    // During a status event of the connection, or while its streams or a
    // remoting reply are served (their script must not replace the core
    // under them).
    bool statusGuard() const { return m_statusGuard || m_servicingStreams || m_readingReply; }
    // The URL as passed to connect, empty once cleared.
    const std::string& uri() const { return m_uri; }
    int32_t serverCapabilities() const { return m_capabilities; }
    int32_t transactionCounter() const { return m_transactions; }
    size_t pendingResponders() const { return m_responders.size(); }
    // The transport's protocol name, tunnel mode and security, for a
    // connected connection.
    const char* protocolName() const;
    int32_t tunnelMode() const;
    bool usingTls() const;
    // The client's encoding while it is attached, the one it had at
    // detach afterwards.
    uint32_t objectEncoding() const;
    // The client forgets the core: no more events or calls reach it; the
    // core keeps the client's encoding.
    void detachClient();
    // Connected, and to a server rather than to null or a remoting gateway.
    bool isServerConnection() const { return m_connected && !m_local && !m_remoting && m_io; }
    // The connection's millisecond clock, which its streams share.
    const std::shared_ptr<RtmpClock>& clock() const { return m_environment.clock; }

    // ---- Streams ----------------------------------------------------------------------

    // A stream joins the list (at its construction) or leaves it (at its
    // destruction); one the connection outlives no more is detached.
    void addStream(NetStreamCore& stream);
    void removeStream(NetStreamCore& stream);
    size_t streamCount();
    // Asks the server for a stream id ("createStream"): its answer goes to
    // the stream. Nothing without a transport.
    void requestStreamId(NetStreamCore& stream);
    // The answer of a stream's call, as the connection's own.
    void answerCall(int32_t id, bool isResult, razuvez::Atom info) { handleAnswer(id, isResult, info); }
    // The number of the next peer or group stream.
    uint32_t takePeerStreamNumber() { return m_peerStreams++; }

    // ---- RtmpConnectionCore ----------------------------------------------------------

    RtmpMessageQueue& commandQueue() override { return m_commands; }
    ConnectCommandSlot& connectCommand() override { return m_connectSlot; }
    NetConnectionIO* io() override { return m_io.get(); }
    std::recursive_mutex& streamListLock() override { return m_streamLock; }
    RtmpStreamEndpoint* findStream(uint32_t id, bool unmutedOnly) override;
    void forEachStream(const std::function<void(RtmpStreamEndpoint&)>& visit) override;
    bool runInPlayer(const std::function<void()>& work) override;
    RtmpSetting setting(const char* name) override;
    int32_t contentVersion() override;
    int32_t proxyType() const override { return m_proxyType; }
    void setProxyType(int32_t type) override { m_proxyType = type; }
    void queueStatusCode(const char* code) override;
    void queueTransportStatus(const char* code, const char* level) override;
    void queuePeerInfo(const std::vector<std::string>& addresses) override;
    // This end's peer id on a peer-to-peer connection, the server's, and
    // the nonces of the session with it; empty otherwise.
    std::string rtmfpText(NetConnectionIO::RtmfpText which) const;
    void raiseNetworkChange() override;
    bool allowsPositionEvents() override { return true; }
    bool localAddressUsable(const IPAddress*) override { return true; }

private:
    // ---- Status (NetConnection.cpp) --------------------------------------------------

    bool dispatchStatus(const NetConnectionStatus& status);
    void reportStatus(const char* code, const char* level, const char* description = nullptr);
    void reportConnectResult(bool ok);
    void reportClosed();
    void reportEnded();
    void dispatchQueuedStatus();
    PlayerToplevel* liveToplevel() const;
    void retireIo();
    // Waits, within its bound, for the peer-to-peer I/O this connection
    // closed to end its thread, and lets it go.
    void finishClosingPeer();
    bool serviceStreams();

    // ---- Connect and calls (NetConnectionCommands.cpp) ----------------------------------

    ConnectResult refuse();
    bool buildConnectCommands(PlayerToplevel* toplevel, const std::string& completed, const razuvez::Atom* arguments,
                              int32_t count);
    MediaMessage* connectCommandMessage(PlayerToplevel* toplevel, const std::string& completed, bool discovery,
                                        const razuvez::Atom* arguments, int32_t count);
    void sendCommand(ScriptAmfWriter& writer, bool amf3);

    // ---- Remoting calls (NetConnectionCommands.cpp) and replies (NetConnectionReceiver.cpp)

    void remotingCall(PlayerToplevel* toplevel, razuvez::String* command, razuvez::Atom responder,
                      const razuvez::Atom* arguments, int32_t count);
    void flushRemoting();
    bool dispatchRemoting(const std::string& target, razuvez::Atom value, bool forced,
                          std::vector<int32_t>& answered);
    bool remotingLive() override;
    int64_t remotingMessage(const uint8_t* bytes, size_t length, const std::string& target, bool forced, bool& ran,
                            std::vector<int32_t>& answered) override;
    void remotingStatus(const char* level, const char* code, const std::string& description) override;
    void remotingAnswered(int32_t id) override { m_responders.remove(id); }

    // ---- Received commands (NetConnectionReceiver.cpp) ---------------------------------

    bool receiveCommands();
    bool receiveSharedObjectMessages();
    // False when the message is malformed: it is dropped and ends the frame's commands.
    bool processCommand(PlayerToplevel* toplevel, const MediaMessage& message);
    bool handleConnectResult(const razuvez::Atom* values, int32_t count, bool isError);
    void handleAnswer(int32_t id, bool isResult, razuvez::Atom info);
    void handleServerCall(PlayerToplevel* toplevel, const razuvez::Atom* values, int32_t count, int32_t id);
    void replyToServer(PlayerToplevel* toplevel, int32_t id, bool ok, razuvez::Atom result);

    NetConnectionClient* m_client;
    uint32_t m_savedObjectEncoding = 0;
    Environment m_environment;
    std::recursive_mutex m_streamLock;
    std::vector<NetStreamCore*> m_streams;
    // The "createStream" calls waiting for their answers.
    std::vector<std::pair<int32_t, NetStreamCore*>> m_streamRequests;
    // Past the direct-connection publisher's id 1.
    uint32_t m_peerStreams = 2;
    ConnectCommandSlot m_connectSlot;
    RtmpMessageQueue m_commands;
    std::shared_ptr<NetConnectionIO> m_io;
    // A closed peer-to-peer I/O, kept so that its thread, which allocates
    // from the collector's heap, has ended before this connection (and with
    // it the heap at the player's end) goes.
    std::shared_ptr<NetConnectionIO> m_closingPeer;
    // Shared with the POSTs in flight, which hold it weakly.
    std::shared_ptr<RemotingConnection> m_gateway;
    ResponderList m_responders;
    std::string m_uri;
    int32_t m_capabilities = 0;
    int32_t m_transactions = kFirstTransactionId;
    int32_t m_proxyType = kProxyNone;
    bool m_connected = false;
    bool m_local = false;
    bool m_remoting = false;
    bool m_statusGuard = false;
    bool m_servicingStreams = false;
    bool m_readingReply = false;
    bool m_endReported = false;
    std::mutex m_statusLock;
    struct QueuedStatus {
        std::string code;
        const char* level;
    };
    void queueStatus(const char* code, const char* level);
    std::deque<QueuedStatus> m_queuedStatus;
    // The addresses a peer-to-peer transport announced, waiting to go.
    std::deque<std::vector<std::string>> m_queuedPeerInfo;
    void sendQueuedPeerInfo();
};

} // namespace coreplayer
