#pragma once

// The I/O object of one RTMP connection: its transport, the chunk reader
// and writer, a read buffer and a write buffer, and two threads. The connect
// thread establishes the transport and then runs the write pump, which
// paces the output by the peer's bandwidth; the read thread runs the
// reader and routes every whole message to the connection core, to one of
// its streams, or to a pending list until its stream appears. The player
// thread never waits on the network: it queues, wakes the pump and reaps.
//
// The object is shared: the core holds it until it retires it into the
// closing list, and each running thread holds it too, so the last of them
// to let go destroys it, whichever thread that is. Nothing is ever
// cancelled; the threads look at the close reason at least every 50 ms.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/core/net/NetworkHandlerList.h"
#include "player/net/rtmp/MediaMessageList.h"
#include "player/net/rtmp/RtmpChunkReader.h"
#include "player/net/rtmp/RtmpChunkWriter.h"
#include "player/net/rtmp/RtmfpTransport.h"
#include "player/net/rtmp/RtmpTransport.h"
#include "player/net/rtmp/WakeEvent.h"

namespace coreplayer {

class RtmpConnectionCore;
class RtmpStreamEndpoint;

// Transport kinds, chosen from the URL scheme.
enum RtmpTransportKind : int32_t {
    kTransportRtmp = 1,
    kTransportHttp = 2,
    kTransportRtmpt = 3,
    kTransportRtmps = 4,
    kTransportNone5 = 5,
    kTransportNone6 = 6,
    kTransportRtmfp = 7,
};

enum RtmpProxyType : int32_t {
    kProxyNone = 0,
    kProxyHttp = 1,
    kProxyConnect = 2,
    kProxyBest = 3,
    kProxyConnectOnly = 4,
};

// Bytes to write now: the time since the last flush or the average send
// interval, whichever is longer, at the peer's rate. The average follows
// the intervals between 2 and 79 ms.
struct PumpBudget {
    uint64_t bytes = 0;
    uint32_t averageMs = 0;
};
PumpBudget computePumpBudget(uint32_t now, uint32_t lastFlush, uint32_t averageMs, uint32_t rate);

int32_t proxyTypeCode(const std::string& text);

class NetConnectionIO final : public RtmpReaderSink,
                              public RtmfpConnectionOwner,
                              public std::enable_shared_from_this<NetConnectionIO> {
public:
    static constexpr int32_t kReadBufferSize = 4096;
    static constexpr int32_t kWriteBufferSize = 8192;
    static constexpr int32_t kSocketChunkLimit = 4096;
    static constexpr int32_t kTunnelChunkLimit = 8192;
    static constexpr uint32_t kMinimumBudget = 65;
    static constexpr uint32_t kShortWaitMs = 25;
    // The longest the pump waits without looking at the close reason.
    static constexpr uint32_t kLongestWaitMs = 50;
    static constexpr uint32_t kStepMs = 20;
    // The pending list keeps at most this much for streams not yet there.
    static constexpr int32_t kMaxPendingMessages = 256;
    static constexpr uint64_t kMaxPendingBytes = 4u << 20;

    // The ports the attempts use when the URL gives none; tests move them
    // off the well-known ones.
    struct DefaultPorts {
        int32_t rtmp = 1935;
        int32_t https = 443;
        int32_t http = 80;
    };

    // The object holds the clock, as its threads may outlive the player;
    // the core stays until it detaches.
    static std::shared_ptr<NetConnectionIO> create(RtmpConnectionCore& core, std::shared_ptr<RtmpClock> clock);
    ~NetConnectionIO() override;
    NetConnectionIO(const NetConnectionIO&) = delete;
    NetConnectionIO& operator=(const NetConnectionIO&) = delete;

    RtmpChunkReader& reader() { return m_reader; }
    RtmpChunkWriter& writer() { return m_writer; }
    void setConnector(RtmpConnector* connector) { m_connector = connector; }
    void setDefaultPorts(const DefaultPorts& ports) { m_ports = ports; }
    // The two prepared connect commands: the one for a discovered proxy and
    // the plain one; ownership passes.
    void setConnectCommands(MediaMessage* plain, MediaMessage* discovered);

    // Reads the connection's settings and starts the connect thread.
    int32_t startConnection(const std::string& host, int32_t port, int32_t kind);
    // What startConnection does before it starts the thread.
    void prepareConnection(const std::string& host, int32_t port, int32_t kind);
    int32_t discoveryWaitMs() const { return m_parameters.waitMs; }
    // The connect procedure itself, on the calling thread (the connect
    // thread's body; tests run it directly). True when the pump may run.
    bool connectProcedure();
    // The write pump until the close reason is set.
    void writePump();
    // One pass of the pump at the time: writes within the byte budget and
    // flushes; the milliseconds to wait for a wake-up after it, 0 for none.
    uint32_t pumpPass(uint32_t now);

    void requestClose(uint8_t reason);
    // The core lets go: from now on the threads touch it no more.
    void detachCore();
    bool isOpen();
    bool isIdle() const { return !m_readRunning.load() && !m_connectRunning.load(); }
    // Asks the connection to close and waits at most waitMs for both its
    // threads to end; false when one still runs then.
    bool closeAndWait(uint32_t waitMs);
    // A peer-to-peer connection: its transport's library takes its memory
    // from the collector's heap, so its thread must end before that heap
    // goes. Known once the connection is prepared.
    bool isPeerToPeer() const { return m_parameters.kind == kTransportRtmfp; }
    uint8_t closeReason();
    const char* protocolName() const;
    int32_t tunnelMode() const { return m_tunnelMode; }
    bool secure() const { return m_secure; }
    const std::string& tunnelContentType() const { return m_contentType; }
    bool combinePackets() const { return m_combine; }
    const DiscoveredProxy* discoveredProxy() const { return m_hasProxy ? &m_proxy : nullptr; }

    // The player's suspension of the read thread: at its next pass the
    // thread tells every stream the network is pausing and waits, looking at
    // the close reason every 50 ms, until resumed; it then tells them the
    // network resumed. Neither call waits.
    void suspendReading();
    void resumeReading();
    bool readingSuspended() const { return m_readSuspended.load(); }

    void wake();
    // Consumes a wake-up given within the time; for the pump's observers.
    bool takeWake(uint32_t timeoutMs) { return m_wake.wait(timeoutMs); }
    void onNetworkChange();

    // Runs the reader over the bytes (as the read thread does with each
    // buffer it reads) and routes what it completes.
    void deliverBytes(const uint8_t* bytes, int32_t count);
    // Routes one message another transport received; control messages go
    // to the reader.
    void deliverMessage(MediaMessage* message, RtmpStreamEndpoint* target);
    MediaMessage* takePendingForStream(uint32_t streamId);
    int32_t pendingCount();
    // The peer-to-peer transport's notice that a stream has data.
    void rtmfpStreamHasData(RtmpStreamEndpoint& stream);
    // The peer-to-peer transport's texts; empty without one.
    enum class RtmfpText { NearId, FarId, NearNonce, FarNonce };
    std::string rtmfpText(RtmfpText which);
    // The peer-to-peer transport's loop, on the connect thread, until it
    // is closed; the connection has then ended.
    void runRtmfp();

    // RtmfpConnectionOwner, on the peer-to-peer transport's thread.
    void postStatus(const char* code, const char* level) override;
    std::string turnProxyHost() override { return m_parameters.turnProxy; }
    void networkChanged() override;
    void connectionLost() override { requestClose(1); }
    void peerInfoReady(const std::vector<std::string>& addresses) override;
    // The server accepted the connect: the peer-to-peer transport
    // announces this end's addresses.
    void announceRtmfpPeerInfo();
    void messageReceived(MediaMessage* message, p2p::StreamFlowRecord* record) override;
    MediaMessage* takeOutgoing(RtmpStreamEndpoint*& stream) override;

    // Installed on the reader and the writer.
    static int32_t readerSource(void* io, uint8_t* destination, int32_t count, bool& more);
    static int32_t writerSink(void* io, const uint8_t* bytes, int32_t count);
    void onReaderEvent(const RtmpReaderEvent& event) override;

    // The write buffer, as the pump fills it.
    int64_t bufferedBytes() const { return m_buffered; }

private:
    // A thread's last step: its running flag clears and waiters hear of it.
    void threadEnded(std::atomic<bool>& running);
    NetConnectionIO(RtmpConnectionCore& core, std::shared_ptr<RtmpClock> clock);

    struct ConnectParameters {
        std::string host;
        int32_t port = -1;
        int32_t kind = kTransportRtmp;
        int32_t discoveryPort = 67;
        std::string uri;
        int32_t zone = -1;
        bool discoveryOnly = false;
        int32_t waitMs = 100;
        // The movie's, read on the player thread; it shapes a CONNECT request.
        int32_t swfVersion = 0;
        // The administrator's relay for peer-to-peer traffic.
        std::string turnProxy;
    };

    void readSettings();
    bool tryTransports(const std::string& host, int32_t port, int32_t requestedPort, int32_t kind);
    bool connectTransport(const std::string& host, int32_t port, int32_t kind, bool tlsSocket, bool throughConnect);
    bool connectTls(const std::string& host, int32_t port, bool throughConnect);
    // A proxy's 401 posts "NetConnection.Connect.ProxyAuthFailed".
    std::unique_ptr<RtmpTransport> proxyTunnel(const std::string& host, int32_t port, bool secure);
    void handOverConnectCommand();
    void adoptTransport(std::unique_ptr<RtmpTransport> transport);
    void startReadThread();
    void readThreadMain();
    // False when the read thread must end.
    bool honourSuspension();
    bool noticeStreams(int32_t state);
    void waitWhileSuspended();
    void deliverBuffer();
    void route(MediaMessage* message, RtmpStreamEndpoint* target);
    void routeToStream(RtmpStreamEndpoint& stream, MediaMessage* message);
    void addPending(MediaMessage* message);
    void handleUserControl(const MediaMessage& message);
    void streamUserControl(int32_t type, const uint8_t* payload, bool hasValue);
    bool flushWriteBuffer();
    int32_t transportRead(uint8_t* destination, int32_t count);
    int32_t transportWrite(const uint8_t* bytes, int32_t count);
    void setCloseReason(uint8_t reason);
    int32_t proxyType();

    RtmpConnectionCore* m_core;
    // Held while a read buffer is processed and while the core detaches.
    std::recursive_mutex m_readLock;
    // Before the reader and the writer, which keep a reference to it.
    const std::shared_ptr<RtmpClock> m_clockHold;
    RtmpClock& m_clock;
    RtmpConnector* m_connector = nullptr;
    DefaultPorts m_ports;
    RtmpChunkReader m_reader;
    RtmpChunkWriter m_writer;

    std::mutex m_transportLock;
    std::unique_ptr<RtmpTransport> m_transport;
    // Made on the first peer-to-peer connect and kept for the I/O's life.
    std::unique_ptr<RtmfpTransport> m_peer;
    // Set by the connect thread, read by the player's.
    std::atomic<bool> m_secure{false};
    std::atomic<int32_t> m_tunnelMode{0};
    std::atomic<bool> m_rtmfp{false};
    // The tunnel's poll is due: the pump asks it when it has nothing to send.
    std::atomic<bool> m_pollDue{false};

    std::atomic<bool> m_readRunning{false};
    std::atomic<bool> m_connectRunning{false};
    // Told when either thread ends.
    std::mutex m_threadEndLock;
    std::condition_variable m_threadEnded;
    WakeEvent m_wake;

    std::atomic<bool> m_readSuspended{false};
    std::mutex m_suspendLock;
    std::condition_variable m_suspendChanged;

    // Guards the close reason and the pending list.
    std::mutex m_closeLock;
    uint8_t m_closeReason = 0;
    MediaMessageList m_pending;

    uint8_t m_readBuffer[kReadBufferSize];
    int32_t m_readPosition = 0;
    int32_t m_readFill = 0;
    const uint8_t* m_readSource = m_readBuffer;

    uint8_t m_writeBuffer[kWriteBufferSize];
    int64_t m_buffered = 0;
    uint32_t m_lastFlush = 0;
    uint32_t m_averageInterval = 40;
    bool m_wroteData = false;
    bool m_combine = false;
    int32_t m_chunkLimit = kSocketChunkLimit;

    ConnectParameters m_parameters;
    std::string m_contentType;
    // The proxy is written once, before the flag that publishes it.
    std::atomic<bool> m_hasProxy{false};
    DiscoveredProxy m_proxy;
    MediaMessage* m_plainCommand = nullptr;
    MediaMessage* m_discoveryCommand = nullptr;
};

// The player's closing connections: each stays until both its threads have
// ended; at shutdown every one is told to close and let go at once, its
// threads dropping the last references themselves. As one of the player's
// network handlers it reaps once a tick.
class RtmpClosingList final : public NetworkHandler {
public:
    ~RtmpClosingList() override { reap(true); }
    bool poll() override
    {
        reap(false);
        return false;
    }
    void notifyFirst() override {}
    void notifySecond() override {}

    void retire(std::shared_ptr<NetConnectionIO> io);
    // One pass; with shutdown the list empties and nothing waits.
    void reap(bool shutdown);
    bool empty() const { return m_closing.empty(); }
    size_t size() const { return m_closing.size(); }

private:
    std::vector<std::shared_ptr<NetConnectionIO>> m_closing;
};

} // namespace coreplayer
