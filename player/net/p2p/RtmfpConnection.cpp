/*
 * Runs one RTMFP connection, to a server or directly to peers, on a network loop. connect opens
 * the sockets, the instance and, with a server, the first flow; run then waits on sockets and wake
 * pipes, feeds datagrams to the instance, services timers and sending, and tears everything down
 * once the state is kClosed. Other work enters through the task queue, the single command slot or
 * the stop pipe. Flow callbacks arrive through the Listener and find their stream by the record
 * pointer carried as user context, where the address of m_ownRecord marks the connection's own
 * flow.
 */
#include "player/net/p2p/RtmfpConnection.h"

#include <netinet/in.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "player/net/p2p/FlowKinds.h"
#include "player/net/p2p/FlowMessage.h"
#include "player/net/p2p/RelaySocketHolder.h"
#include "player/net/rtmfp/EndpointDiscriminator.h"
#include "player/net/rtmfp/FlowSignature.h"
#include "player/net/rtmfp/RecvFlow.h"
#include "player/net/rtmfp/SendFlow.h"
#include "player/net/rtmfp/Session.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/FlowSignatureCodec.h"
#include "player/net/rtmfp/FlowSyncTable.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/SyncedFlow.h"
#include "player/net/p2p/ClibSupport.h"
#include "player/net/rtmfp/base/RandomSource.h"
#include "player/net/rtmfp/base/SocketAddress.h"
#include "player/net/rtmfp/base/Timer.h"

namespace coreplayer::p2p {

using namespace coreplayer::rtmfp;

namespace {

// The crypto adapter's keys and nonces come from the platform's secure
// generator.
class PlatformRandomSource : public RandomSource {
public:
    explicit PlatformRandomSource(RtmfpNetworkPlatform* platform) : m_platform(platform) {}
    bool fill(uint8_t* buffer, uint32_t length) override { return m_platform->secureRandom(buffer, length); }

private:
    RtmfpNetworkPlatform* m_platform;
};

// The pointer is taken by reference and nulled after the release, so a second teardown, as when
// the destructor follows run, finds nothing left to let go.
template <typename T>
void dropObject(T*& object)
{
    releaseIfSet(object);
    object = nullptr;
}

} // namespace

// Passes the end of the network change delay to the connection. It holds a plain pointer, which is
// why teardown cancels a timer that is still pending.
class RtmfpConnection::NetworkChangeTimer : public Timer {
public:
    explicit NetworkChangeTimer(RtmfpConnection* connection) : m_connection(connection) {}
    void onFire(uint32_t) override { m_connection->networkChangeTimerFired(); }

private:
    RtmfpConnection* m_connection;
};

// A receive flow as a Flow Sync barrier holds it.
class ReceiveFlowSync : public SyncedFlow {
public:
    // The barrier holds its own reference, so a flow waiting there outlives the stream's reference
    // to it.
    explicit ReceiveFlowSync(RecvFlow* flow) : m_flow(flow) { m_flow->retain(); }
    ~ReceiveFlowSync() override { m_flow->release(); }
    int32_t deliveryMode() const override { return m_flow->mode(); }
    bool setDeliveryMode(int32_t mode) override { return m_flow->setMode(mode); }

private:
    RecvFlow* m_flow;
};

// The connection's side of its flows: flows the far end opens, messages
// that arrive, flows that end, and send flows that can take data or that
// the far end or the session's loss ended.
class RtmfpConnection::Listener : public FlowListener {
public:
    explicit Listener(RtmfpConnection* connection) : m_connection(connection) {}
    void onIncomingFlow(Flow* flow) override { m_connection->onIncomingFlow(static_cast<RecvFlow*>(flow)); }
    void onMessage(Flow* flow, uintptr_t userContext, const uint8_t* bytes, uint32_t length, uint64_t,
                   uint32_t) override
    {
        // Messages arrive on receive flows alone, whose signatures the
        // instance's codec made.
        auto* receiving = static_cast<RecvFlow*>(flow);
        const auto* signature = static_cast<const FlowSignature*>(receiving->signature());
        m_connection->receiveFlowMessage(userContext, signature, bytes, length, receiving);
    }
    void onFlowFinished(Flow* flow, uintptr_t userContext, bool) override
    {
        m_connection->onFlowFinished(static_cast<RecvFlow*>(flow), userContext);
    }
    // Only send flows report exceptions: the far end refused the flow, or
    // its session went.
    void onFlowException(Flow* flow, uintptr_t userContext, uint64_t) override
    {
        m_connection->onSendFlowClosed(static_cast<SendFlow*>(flow), userContext);
    }
    bool onWritable(Flow* flow, uintptr_t userContext) override
    {
        return m_connection->onFlowWritable(static_cast<SendFlow*>(flow), userContext);
    }

private:
    RtmfpConnection* m_connection;
};

RtmfpConnection::RtmfpConnection(RtmfpNetworkPlatform* platform, RtmfpConnectionOwner* owner)
    : m_platform(platform), m_owner(owner)
{
    // The pipes are opened here but checked in connect, so a pipe that could not be had shows up
    // as connect answering false.
    m_stopPipe = m_platform->openWakePipe();
    m_taskPipe = m_platform->openWakePipe();
    m_outputPipe = m_platform->openWakePipe();
    m_commandPipe = m_platform->openWakePipe();
    // The random source is made before the crypto adapter that draws from it.
    m_random = new PlatformRandomSource(m_platform);
    m_crypto = new DefaultCryptoAdapter(false, nullptr, m_random);
    setNearId(m_crypto->peerIdText());
    m_codec = new FlowSignatureCodec;
    m_codec->groupsEnabled = true;
}

RtmfpConnection::~RtmfpConnection()
{
    finishCommands();
    teardown();
    // The random source goes last, because the crypto adapter keeps a pointer to it until teardown
    // has dropped the adapter.
    dropObject(m_random);
}

bool RtmfpConnection::connect(const std::string& hostName, int32_t port, const std::string& url)
{
    if (m_state == kConnected)
        return true;
    m_hostName = hostName;
    m_port = port;
    if (!m_stopPipe || !m_taskPipe || !m_outputPipe || !m_commandPipe || !m_crypto)
        return false;
    m_serverless = strcasecmp(url.c_str(), "rtmfp:") == 0;
    // A family whose socket cannot be opened does not fail the connect; sendPacket and localPort
    // test for the missing socket.
    m_ipv4 = m_platform->openDatagramSocket(SocketAddress::kFamilyIPv4);
    m_ipv6 = m_platform->openDatagramSocket(SocketAddress::kFamilyIPv6);
    readClock();
    if (!m_instance) {
        if (!m_listener)
            m_listener = new Listener(this);
        m_instance = new RtmfpInstance(this, m_listener, m_crypto, m_codec);
    }
    setNearId(m_crypto->peerIdText());
    m_interfaces[kIPv4] = m_instance->addInterface(kIPv4);
    m_interfaces[kIPv6] = m_instance->addInterface(kIPv6);
    // The relay client is built on the instance, so this has to follow its creation.
    startRelay();
    m_instance->setNoAckLimit(m_noAckLimit);
    m_instance->setKeepalivePeriod(m_keepalivePeriod);
    if (m_serverless) {
        m_readyForOutput = true;
        announceNow();
        m_owner->postStatus("NetConnection.Connect.Success", "status");
    } else {
        // The server answers the connect command that goes on this flow.
        SendFlow* serverFlow = nullptr;
        // The url is used in this call alone, where it goes into the discriminator that names the
        // server. A true answer can still come with a null flow, so both are tested.
        if (!openStreamFlow(0, kDataChannel, nullptr, url, &serverFlow) || !serverFlow)
            return false;
        // The connect command goes once the session is up.
        serverFlow->requestWritableNotification();
    }
    // The state changes only after the server's flow was opened. Until then sendPacket sends
    // nothing and runCommand refuses its callers.
    m_state = kConnected;
    return true;
}

void RtmfpConnection::startRelay()
{
    const std::string proxy = m_owner->turnProxyHost();
    std::vector<sockaddr_storage> servers;
    // No proxy, a failed lookup or an empty answer means a connection without a relay, not a
    // failed connect.
    if (proxy.empty() || !m_platform->resolve(proxy, kTurnPort, servers) || servers.empty())
        return;
    m_relay = new RelaySocketHolder(this, std::move(servers));
    m_turn = new TurnClient(m_instance, m_relay, reinterpret_cast<uintptr_t>(this));
    const std::string software = kSoftwarePrefix + m_owner->playerDescription();
    m_turn->setSoftware(software.c_str());
    openRelaySocket();
    // The relay gets an interface only if its socket opened; run asks for an interface number
    // above 0 before it services one.
    if (m_relay->socket)
        m_interfaces[kRelay] = m_instance->addInterface(kRelay);
}

void RtmfpConnection::openRelaySocket()
{
    m_relay->socket.reset();
    // The socket must be in place before the client starts, since the client's bytes leave through
    // sendToServer, which drops them when there is none.
    m_relay->socket = m_platform->openDatagramSocket(m_relay->currentFamily());
    if (!m_relay->socket)
        return;
    // The client asks for a relay of the server's own family.
    m_turn->start(reinterpret_cast<const sockaddr*>(&m_relay->currentServer()), m_relay->currentFamily());
}

void RtmfpConnection::relayAllocatedNow()
{
    // A relayed address adds to what peerInfoAddresses returns, so it is reported to the owner by
    // way of a network change.
    m_relayAllocated = true;
    networkChangeStep();
}

void RtmfpConnection::networkChangeStep()
{
    if (m_networkChangeTimer)
        return;
    // Timers and pings belong to the instance, so the work runs as a task on the network loop. The
    // timer test is repeated inside: two calls made before the first task runs both pass the outer
    // test, and the second task then finds the timer set. Changes that come close together thus
    // lead to one notice.
    queueTask([this] {
        if (m_networkChangeTimer || !m_instance)
            return;
        auto* timer = new NetworkChangeTimer(this);
        // The member is set only when scheduling worked, so a failure leaves the next change free
        // to try again. The creating reference is given back in either case.
        if (schedule(m_instance->timers(), timer, kNetworkChangeDelay))
            m_networkChangeTimer = timer;
        timer->release();
        m_instance->pingAllOpenSessions();
    });
}

void RtmfpConnection::networkChangeTimerFired()
{
    // Cleared before the owner is told, so a change reported from within the callback can start a
    // new delay.
    m_networkChangeTimer = nullptr;
    m_owner->networkChanged();
}

void RtmfpConnection::relayFailed()
{
    // The list wraps, so with three servers the tries go 0, 1, 2 and then 0 again for as long as
    // allocations fail.
    m_relay->moveToNextServer();
    openRelaySocket();
}

int32_t RtmfpConnection::run()
{
    {
        // From here on stopRtmfpThread and runCommand count on the loop to answer them; before
        // this both return at once.
        std::lock_guard<std::mutex> lock(m_commandLock);
        m_loopRunning = true;
    }
    int32_t result = 0;
    while (m_state != kClosed) {
        const bool sending = m_wantsToSend[kIPv4] || m_wantsToSend[kIPv6] || m_wantsToSend[kRelay];
        // With something left to send the wait is zero, so the loop polls its sources between send
        // rounds instead of sleeping until the next timer.
        const uint32_t wait = sending || !m_instance ? 0 : m_instance->timeUntilNextTimer(false);
        // The order must match the constants in the switch below, which name a source by its place
        // here. The array is rebuilt on each pass because a relay failure can replace the relay's
        // socket.
        RtmfpWaitable* sources[kSourceCount] = {m_stopPipe.get(), m_ipv4.get(),     m_ipv6.get(),
                                                m_relay ? m_relay->socket.get() : nullptr,
                                                m_taskPipe.get(), m_outputPipe.get(), m_commandPipe.get()};
        const int32_t ready = m_platform->wait(sources, kSourceCount, wait);
        readClock();
        // One source is handled in a pass and then timers and interfaces get their turn, so a busy
        // socket cannot hold them up.
        switch (ready) {
        case RtmfpNetworkPlatform::kWaitFailed:
            // A failed wait closes in the same way as a requested stop; the loop goes on until the
            // state is kClosed, and just the result differs.
            beginClosing();
            result = -1;
            break;
        case kStopPipe:
            beginClosing();
            break;
        case kIPv4Socket:
            readDatagram(m_ipv4.get(), kIPv4);
            break;
        case kIPv6Socket:
            readDatagram(m_ipv6.get(), kIPv6);
            break;
        case kRelaySocket:
            readDatagram(m_relay->socket.get(), kRelay);
            break;
        case kTaskPipe:
            runOneTask();
            break;
        case kOutputPipe:
            serviceWritableFlows();
            break;
        case kCommandPipe:
            runPendingCommand();
            break;
        default:
            break;
        }
        if (!m_instance)
            continue;
        m_instance->serviceTimers();
        for (int32_t kind = kIPv4; kind <= kRelay; ++kind) {
            // The answer of serviceInterface replaces the flag: true brings the interface back in
            // the next round, false leaves it idle until interfaceWantsToSend sets the flag again.
            if (m_wantsToSend[kind])
                m_wantsToSend[kind] = m_interfaces[kind] > 0 && m_instance->serviceInterface(m_interfaces[kind]);
        }
    }
    // Commands are ended before teardown, so no caller is kept waiting on a connection that is
    // being taken apart.
    finishCommands();
    teardown();
    {
        std::lock_guard<std::mutex> lock(m_commandLock);
        // Set after teardown, so a stop that succeeds on this flag finds the flows, the relay and
        // the instance gone.
        m_exited = true;
    }
    m_commandDone.notify_all();
    return result;
}

void RtmfpConnection::readDatagram(RtmfpDatagramSocket* socket, int32_t kind)
{
    uint8_t buffer[kReceiveCapacity];
    sockaddr_storage source{};
    socklen_t sourceLength = sizeof source;
    const int32_t length = socket->receiveFrom(buffer, sizeof buffer, &source, &sourceLength);
    // A failed or empty receive is passed over, and the loop simply waits again.
    if (length <= 0 || !m_instance)
        return;
    const auto* from = reinterpret_cast<const sockaddr*>(&source);
    // The relay's socket carries the TURN server's own replies as well as relayed data, so its
    // datagrams go to the relay client rather than straight to the instance.
    if (kind == kRelay && m_turn)
        m_turn->receive(buffer, uint32_t(length), from, sourceLength, m_interfaces[kRelay], 0);
    else
        m_instance->receivePacket(buffer, uint32_t(length), from, sourceLength, m_interfaces[kind]);
}

bool RtmfpConnection::queueTask(std::function<void()> task)
{
    {
        // The task is in the queue before the pipe is signalled, so the woken loop finds it. A
        // false answer means that the signal failed; the task stays queued even then.
        std::lock_guard<std::mutex> lock(m_taskLock);
        m_tasks.push_back({0, nullptr, std::move(task)});
    }
    return m_taskPipe && m_taskPipe->signal();
}

void RtmfpConnection::postEvent(int32_t code, RefObject* object, uintptr_t)
{
    {
        std::lock_guard<std::mutex> lock(m_taskLock);
        // Library events share the queue with tasks and so keep their order among them. The empty
        // function is what tells an event from a task in runOneTask.
        m_tasks.push_back({code, object, nullptr});
    }
    if (m_taskPipe)
        m_taskPipe->signal();
}

void RtmfpConnection::runOneTask()
{
    Task task;
    {
        std::lock_guard<std::mutex> lock(m_taskLock);
        if (m_tasks.empty())
            return;
        // The task is moved out and the lock dropped before it runs, so it may queue further tasks
        // without blocking on the lock.
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    if (task.call)
        task.call();
    else if (m_instance)
        m_instance->deliverEvent(task.code, task.object);
}

uint16_t RtmfpConnection::localPort(int32_t kind) const
{
    const RtmfpDatagramSocket* socket = kind == kIPv4 ? m_ipv4.get() : kind == kIPv6 ? m_ipv6.get() : nullptr;
    // The relay's kind and a socket that is not open both answer 0, which peerInfoAddresses takes
    // as a family to skip.
    return socket ? socket->localPort() : 0;
}

void RtmfpConnection::outputQueued()
{
    // This only wakes the loop; serviceWritableFlows then takes the messages from the owner on the
    // network thread.
    if (m_outputPipe)
        m_outputPipe->signal();
}

void RtmfpConnection::announcePeerInfo()
{
    // The address list reads the sockets and the relay client, which the network loop works with,
    // so the announcement is made there.
    queueTask([this] { announceNow(); });
}

void RtmfpConnection::announceNow()
{
    m_peerInfoAnnounced = true;
    m_owner->peerInfoReady(peerInfoAddresses());
}

namespace {

bool unusableByPeers(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        const uint32_t host = ntohl(reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr);
        return (host >> 24) == 127 || (host >> 16) == 0xA9FE;
    }
    // Whatever is not AF_INET is read as sockaddr_in6, so the caller may pass addresses of these
    // two families alone.
    const in6_addr& host = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&host) || IN6_IS_ADDR_LINKLOCAL(&host);
}

void appendText(const sockaddr* address, std::vector<std::string>& texts)
{
    SocketAddress parsed;
    char text[SocketAddress::kTextCapacity];
    if (parsed.setFromSockaddr(address) && parsed.toText(text, 0))
        texts.emplace_back(text);
}

} // namespace

std::vector<std::string> RtmfpConnection::peerInfoAddresses()
{
    std::vector<std::string> texts;
    const std::pair<int32_t, int32_t> families[] = {{SocketAddress::kFamilyIPv4, kIPv4},
                                                    {SocketAddress::kFamilyIPv6, kIPv6}};
    for (const auto& [family, kind] : families) {
        const uint16_t port = localPort(kind);
        std::vector<sockaddr_storage> addresses;
        if (!port || !m_platform->localAddresses(family, port, addresses))
            continue;
        for (const sockaddr_storage& address : addresses) {
            if (!unusableByPeers(address))
                appendText(reinterpret_cast<const sockaddr*>(&address), texts);
        }
    }
    sockaddr_storage relayed{};
    socklen_t relayedLength = sizeof relayed;
    // The relayed address comes last, after the IPv4 and IPv6 ones, and is added only when the
    // relay client has one.
    if (m_turn && m_turn->relayedAddress(reinterpret_cast<sockaddr*>(&relayed), &relayedLength))
        appendText(reinterpret_cast<const sockaddr*>(&relayed), texts);
    return texts;
}

void RtmfpConnection::serviceWritableFlows()
{
    // A message may open a flow or close one: the pass goes over the
    // flows as they were, each held for it.
    std::vector<SendFlow*> flows(m_flows.begin(), m_flows.end());
    for (SendFlow* flow : flows)
        flow->retain();
    bool anyWritable = false;
    for (SendFlow* flow : flows) {
        if (!flow->isWritable()) {
            // Told once it binds or drains below its limit.
            flow->requestWritableNotification();
            continue;
        }
        anyWritable = true;
        // onFlowWritable answers false once the owner has no message left, so the loop ends with
        // an empty queue or a full flow. The writable flow is just the occasion to pump: a message
        // taken here goes out on the flow of its own channel.
        while (flow->isWritable() && onFlowWritable(flow, flow->userContext())) {
        }
    }
    for (SendFlow* flow : flows)
        flow->release();
    // A connection without a server has no flow of its own: what it sends
    // finds its flow, or is dropped, in the pump.
    if (!anyWritable && m_serverless)
        runSendPump();
}

namespace {

// The far end's receive window a flow of ours is accepted with.
constexpr uint32_t kReceiveWindow = 0xFFFC00;

std::string hexOf(const uint8_t* bytes, uint32_t length) { return bytesToHex(bytes, length).text(); }

} // namespace

// Sorts a flow the far end opened by what it answers: a stream's send flow, the connection's own
// flow, or nothing, which makes it a peer's new stream. Where this returns early, the flow has not
// been accepted.
void RtmfpConnection::onIncomingFlow(RecvFlow* flow)
{
    const auto* signature = static_cast<const FlowSignature*>(flow->signature());
    uint64_t streamId = 0;
    if (!signature || signature->kind() != FlowSignature::kStream || !signature->streamId(&streamId))
        return;
    // Bit 0 of the signature's flag is used as the delivery mode of the flow.
    const int32_t mode = signature->flag() & 1;
    if (SendFlow* answered = flow->associatedSendFlow()) {
        auto* record = reinterpret_cast<StreamFlowRecord*>(answered->userContext());
        if (record && record != &m_ownRecord) {
            // The stream's list holds a reference of its own, which onFlowFinished gives back when
            // the flow ends.
            flow->retain();
            record->incoming.push_back(flow);
        } else if (answered != m_serverFlow || m_serverReturnFlow || streamId != 0) {
            // Only the server answers the connection's own flow.
            return;
        } else {
            // Reached for the first return flow on stream 0 alone; a second one is turned away
            // above.
            flow->retain();
            m_serverReturnFlow = flow;
        }
        // The record becomes the user context, so later messages and the end of the flow lead back
        // to the stream, or to m_ownRecord for the server's return flow.
        flow->accept(kReceiveWindow, reinterpret_cast<uintptr_t>(record), mode);
        return;
    }
    // A peer opened a stream towards this end: the player decides. The
    // list is the far ends' to grow, so it is bounded.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    // A limit of 0 refuses every peer stream, since even an empty list has reached it.
    if (int32_t(m_pendingPeers.size()) >= m_maxPeerConnections.load())
        return;
    // The flow is accepted on hold and without a record; decidePeerStream supplies the record and
    // the real mode later.
    if (!flow->accept(kReceiveWindow, 0, SyncedFlow::kHold))
        return;
    // This reference belongs to the list entry, and decidePeerStream or releasePendingPeers gives
    // it back. New entries go in front, so firstPendingPeer answers with the newest.
    flow->retain();
    m_pendingPeers.push_front({streamId, flow, false});
}

void RtmfpConnection::onFlowFinished(RecvFlow* flow, uintptr_t userContext)
{
    auto* record = reinterpret_cast<StreamFlowRecord*>(userContext);
    if (record && record != &m_ownRecord) {
        // The flow is released only if the list still has it, so each reference is given back
        // once.
        auto held = std::find(record->incoming.begin(), record->incoming.end(), flow);
        if (held != record->incoming.end()) {
            record->incoming.erase(held);
            // openPeerFlow answers on the session of this flow, so the pointer must not outlast
            // it.
            if (record->targetFlow == flow)
                record->targetFlow = nullptr;
            // A record with no open channel left is marked closed, and openStreamFlow refuses it
            // from then on.
            if (!record->openChannelCount())
                record->closed = true;
            flow->release();
        }
    } else if (flow == m_serverReturnFlow) {
        m_serverReturnFlow = nullptr;
        flow->release();
    }
    // A stream the player has not decided on yet is refused later, once.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    for (PendingPeer& pending : m_pendingPeers) {
        // The entry is flagged but not removed: it still owns its reference, and the later
        // decision must not accept or close a flow that has already ended.
        if (pending.flow == flow)
            pending.closedBeforeDecision = true;
    }
}

void RtmfpConnection::forgetFlow(SendFlow* flow)
{
    auto listed = std::find(m_flows.begin(), m_flows.end(), flow);
    // A flow that is not listed was let go before, so a second call does no harm.
    if (listed == m_flows.end())
        return;
    m_flows.erase(listed);
    flow->release();
}

void RtmfpConnection::onSendFlowClosed(SendFlow* flow, uintptr_t userContext)
{
    // A flow missing from the list has been dealt with already, for example as a media flow closed
    // along with its stream's data flow.
    if (std::find(m_flows.begin(), m_flows.end(), flow) == m_flows.end())
        return;
    auto* record = reinterpret_cast<StreamFlowRecord*>(userContext);
    if (record && record != &m_ownRecord) {
        if (record->channelFlows[kDataChannel] == flow) {
            // The stream goes with its data: its media flows close too.
            for (int32_t channel = 0; channel < StreamFlowRecord::kChannelCount; ++channel) {
                SendFlow* other = record->channelFlows[channel];
                if (channel == kDataChannel || !other)
                    continue;
                // The slot is emptied before the close, so nothing can reach a closing flow
                // through the record.
                record->channelFlows[channel] = nullptr;
                other->close();
                forgetFlow(other);
            }
        }
        // A lost media flow clears its own slot only. The record stays usable while another
        // channel is open, and openStreamFlow can then open the lost one anew.
        for (SendFlow*& channel : record->channelFlows) {
            if (channel == flow)
                channel = nullptr;
        }
        if (!record->openChannelCount())
            record->closed = true;
    } else if (flow == m_serverFlow) {
        m_serverFlow = nullptr;
        {
            // The far id is cleared before the owner is told, so farId already answers with empty
            // text inside connectionLost.
            std::lock_guard<std::mutex> lock(m_nearIdLock);
            m_farId.clear();
        }
        m_owner->connectionLost();
    }
    // The release comes last, since the flow is compared with the slots and m_serverFlow above,
    // none of which holds a reference.
    forgetFlow(flow);
}

// Settles a peer's waiting stream: a record accepts it, null refuses it. The answer is also false
// for a flow that is not pending, one that ended before the decision, or a connection that is not
// in kConnected.
bool RtmfpConnection::decidePeerStream(RecvFlow* flow, StreamFlowRecord* record)
{
    bool held = false;
    bool closedBefore = false;
    {
        // The entry is taken out under the lock and settled after it, because onFlowFinished takes
        // the same lock and could not be entered from the calls below while it is held.
        std::lock_guard<std::mutex> lock(m_pendingLock);
        for (auto pending = m_pendingPeers.begin(); pending != m_pendingPeers.end(); ++pending) {
            if (pending->flow == flow) {
                held = true;
                closedBefore = pending->closedBeforeDecision;
                m_pendingPeers.erase(pending);
                break;
            }
        }
    }
    if (!held)
        return false;
    bool accepted = false;
    if (record && !closedBefore && m_state == kConnected) {
        // The stream's list takes its own reference before the entry's is dropped at the end, so
        // the flow stays alive in between.
        flow->retain();
        record->incoming.push_back(flow);
        record->targetFlow = flow;
        // Its flows are let go with the others at teardown.
        if (std::find(m_records.begin(), m_records.end(), record) == m_records.end())
            m_records.push_back(record);
        record->accepted = true;
        record->peer = true;
        // The record is set before the hold is lifted by setMode, so messages let through by the
        // new mode find their stream.
        flow->setUserContext(reinterpret_cast<uintptr_t>(record));
        const auto* signature = static_cast<const FlowSignature*>(flow->signature());
        flow->setMode(signature ? signature->flag() & 1 : 0);
        accepted = true;
    } else if (!closedBefore) {
        flow->close();
    }
    // The entry's one reference, whatever was decided.
    flow->release();
    return accepted;
}

RecvFlow* RtmfpConnection::firstPendingPeer()
{
    std::lock_guard<std::mutex> lock(m_pendingLock);
    // No reference is added: the pointer is good for as long as the entry keeps its place in the
    // list.
    return m_pendingPeers.empty() ? nullptr : m_pendingPeers.front().flow;
}

std::string RtmfpConnection::farId() const
{
    // One lock guards both ids and both nonces, and the text is copied while it is held.
    std::lock_guard<std::mutex> lock(m_nearIdLock);
    return m_farId;
}

std::string RtmfpConnection::nearNonce() const
{
    std::lock_guard<std::mutex> lock(m_nearIdLock);
    return m_nearNonce;
}

std::string RtmfpConnection::farNonce() const
{
    std::lock_guard<std::mutex> lock(m_nearIdLock);
    return m_farNonce;
}

size_t RtmfpConnection::pendingPeerCount()
{
    std::lock_guard<std::mutex> lock(m_pendingLock);
    return m_pendingPeers.size();
}

void RtmfpConnection::releasePendingPeers()
{
    std::deque<PendingPeer> pending;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        // The list is swapped out so that the flows are closed and released without the lock.
        pending.swap(m_pendingPeers);
    }
    for (PendingPeer& entry : pending) {
        if (!entry.closedBeforeDecision)
            entry.flow->close();
        entry.flow->release();
    }
}

void RtmfpConnection::noteSession(const Session* session, bool server)
{
    if (!session || !m_instance)
        return;
    CryptoAdapter* crypto = m_instance->crypto();
    uint8_t nonce[256];
    const uint32_t nearLength = crypto->copyNearNonce(nonce, sizeof nonce, session->crypto());
    // The length is capped at the buffer's size before the bytes are read, so at most 256 bytes,
    // or 512 digits, are kept.
    const std::string nearNonce = hexOf(nonce, std::min<uint32_t>(nearLength, sizeof nonce));
    const uint32_t farLength = crypto->copyFarNonce(nonce, sizeof nonce, session->crypto());
    const std::string farNonce = hexOf(nonce, std::min<uint32_t>(farLength, sizeof nonce));
    std::string farId;
    EndpointDiscriminator identity;
    // Without a usable certificate the server's id is stored as empty text. For a session that is
    // not the server's, the stored far id is left alone.
    if (server && identity.setFromCertificate(session->farCertificate()) && identity.peerIdText())
        farId = identity.peerIdText();
    std::lock_guard<std::mutex> lock(m_nearIdLock);
    m_nearNonce = nearNonce;
    m_farNonce = farNonce;
    if (server)
        m_farId = farId;
}

bool RtmfpConnection::onFlowWritable(SendFlow* flow, uintptr_t userContext)
{
    m_readyForOutput = true;
    Session* session = flow->session();
    // The server's id and the nonces are noted once, at the first call that finds the server's
    // flow bound to a session.
    if (flow == m_serverFlow && session && !m_serverNoted) {
        m_serverNoted = true;
        noteSession(session, true);
    }
    auto* record = reinterpret_cast<StreamFlowRecord*>(userContext);
    if ((!record || record == &m_ownRecord) && session) {
        // These are applied again whenever the connection's own flow can take data, so a period
        // the server set in the meantime holds for the session in use.
        session->setKeepalivePeriod(m_serverKeepalive);
        session->setNoAckLimit(m_serverNoAckLimit);
    }
    return runSendPump();
}

bool RtmfpConnection::runSendPump()
{
    RtmpStreamEndpoint* stream = nullptr;
    MediaMessage* message = m_owner->takeOutgoing(stream);
    // False means that the owner's queue is empty. A message that was taken counts as progress
    // even if it found no flow, so the callers' loops go on to the next one.
    if (!message)
        return false;
    // Streams' records join with the peer streams; a message of a stream
    // without one has no flow to go on yet.
    if (!stream)
        sendMediaMessage(*message, nullptr);
    message->release();
    return true;
}

// This only signals; the loop itself starts the closing, on the network thread.
bool RtmfpConnection::requestStop() { return m_stopPipe && m_stopPipe->signal(); }

std::string RtmfpConnection::nearId() const
{
    std::lock_guard<std::mutex> lock(m_nearIdLock);
    return m_nearId;
}

void RtmfpConnection::setNearId(const char* text)
{
    std::lock_guard<std::mutex> lock(m_nearIdLock);
    m_nearId = text ? text : "";
}

// Asks the loop to end and waits for run to finish its teardown. True also covers having nothing
// to stop: a state other than kConnected, a loop that did not start or one that has exited. Called
// from the network thread it would wait for itself until the time is up.
bool RtmfpConnection::stopRtmfpThread(uint32_t waitMs)
{
    if (m_state != kConnected)
        return true;
    std::unique_lock<std::mutex> lock(m_commandLock);
    if (!m_loopRunning || m_exited)
        return true;
    // The lock is free while the loop is signalled. The wait tests m_exited before it sleeps, so
    // an exit in this gap is not missed.
    lock.unlock();
    if (!requestStop())
        return false;
    setNearId(nullptr);
    lock.lock();
    if (m_commandDone.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_exited; }))
        return true;
    std::fprintf(stderr, "error: the peer-to-peer network thread did not end within %u ms of its stop\n", waitMs);
    return false;
}

// Runs a command on the network thread while the caller waits, one caller at a time because there
// is a single slot. False means that the command did not run. A call from the network thread
// itself cannot be served and ends at the time limit.
bool RtmfpConnection::runCommand(const std::function<void()>& command, uint32_t waitMs)
{
    std::lock_guard<std::mutex> caller(m_commandCaller);
    std::unique_lock<std::mutex> lock(m_commandLock);
    if (!m_loopRunning || m_loopEnded || m_state != kConnected)
        return false;
    // The slot points at the caller's function and not at a copy, so this method must not return
    // while the command may still run.
    m_pendingCommand = &command;
    m_commandTaken = false;
    // The lock is held across the signal, so the woken loop cannot look into the slot until the
    // wait below lets go of the lock.
    if (!m_commandPipe->signal()) {
        m_pendingCommand = nullptr;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // The empty slot is the sign of completion. A wake-up that finds it still filled goes back to
    // waiting for the same deadline.
    while (m_pendingCommand) {
        if (m_commandDone.wait_until(lock, deadline) != std::cv_status::timeout)
            continue;
        // The command may have ended just as the time ran out, so the slot is looked at once more.
        // The limit applies to a command that was not taken; one that is running is waited for
        // without a limit.
        if (!m_pendingCommand)
            break;
        if (!m_commandTaken) {
            // Withdrawn before the network thread reached it: the caller
            // answers its default and nothing runs later on its stack.
            m_pendingCommand = nullptr;
            std::fprintf(stderr, "error: the peer-to-peer network thread took no command for %u ms\n", waitMs);
            return false;
        }
        // Running: it ends on the network thread, which is not waiting on us.
        m_commandDone.wait(lock, [this] { return !m_pendingCommand; });
    }
    // The slot is also emptied by finishCommands, which leaves this flag false, so a withdrawn
    // command is not reported as run.
    return m_commandTaken;
}

void RtmfpConnection::runPendingCommand()
{
    const std::function<void()>* command = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_commandLock);
        command = m_pendingCommand;
        // Marked under the lock: from here on the caller can no longer withdraw the command. A
        // slot already emptied gives null, and nothing runs.
        m_commandTaken = command != nullptr;
    }
    if (command)
        (*command)();
    {
        std::lock_guard<std::mutex> lock(m_commandLock);
        // Emptied after the command has returned, since this is what frees the caller and, with
        // it, the stack the command uses.
        m_pendingCommand = nullptr;
    }
    m_commandDone.notify_all();
}

void RtmfpConnection::finishCommands()
{
    {
        std::lock_guard<std::mutex> lock(m_commandLock);
        // Later calls of runCommand see this and return false at once. A command already running
        // keeps its slot and is finished by runPendingCommand.
        m_loopEnded = true;
        // A command the loop never took is answered with its default.
        if (m_pendingCommand && !m_commandTaken)
            m_pendingCommand = nullptr;
    }
    m_commandDone.notify_all();
}

void RtmfpConnection::interfaceWantsToSend(int32_t kind)
{
    if (kind >= kIPv4 && kind <= kRelay)
        m_wantsToSend[kind] = true;
}

void RtmfpConnection::sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address,
                                 socklen_t addressLength, int32_t kind)
{
    const int32_t state = m_state;
    // Sending stays possible during kClosing, so that the instance can still reach the far ends
    // while it closes. For the two plain sockets the address family must match the interface: an
    // IPv6 address on the IPv4 interface sends nothing.
    if ((state != kConnected && state != kClosing) || !address)
        return;
    if (kind == kIPv4 && address->sa_family == AF_INET && m_ipv4)
        m_ipv4->sendTo(bytes, length, address, addressLength);
    else if (kind == kIPv6 && address->sa_family == AF_INET6 && m_ipv6)
        m_ipv6->sendTo(bytes, length, address, addressLength);
    else if (kind == kRelay && m_turn && m_relay && m_relay->socket)
        m_turn->send(bytes, length, address);
}

void RtmfpConnection::beginClosing()
{
    const int32_t state = m_state;
    // Closing starts once; a further stop or failed wait during kClosing or after it changes
    // nothing.
    if (state != kNew && state != kConnected)
        return;
    m_state = kClosing;
    // Every stream still waiting for the player's decision is refused,
    // each flow let go once.
    releasePendingPeers();
    // Without an instance nothing is left to close.
    if (!m_instance) {
        m_state = kClosed;
        return;
    }
    // The state stays kClosing until closed is called, and run goes on serving sockets and timers
    // until then.
    m_instance->close();
}

void RtmfpConnection::closed()
{
    if (m_state != kClosing)
        return;
    // The state moves on before the owner is told, so a repeated call does not report the end
    // twice.
    m_state = kClosed;
    m_owner->connectionClosed();
}

namespace {

// The server's candidates: at most this many of each family, in the
// resolver's order.
constexpr size_t kCandidatesPerFamily = 6;

SendFlow* openFlowTowards(RtmfpInstance* instance, const std::vector<const sockaddr*>& candidates,
                          const ByteBuffer& discriminator, uint64_t streamId, int32_t channel, bool connectionFlow,
                          uintptr_t userContext)
{
    FlowSignature* signature = FlowSignature::makeStreamSignature(0, streamId);
    const FlowKindProfile profile = flowKindProfile(channel, connectionFlow);
    SendFlow* flow = instance->openFlowWithDiscriminator(
        candidates.data(), uint32_t(candidates.size()), 0, discriminator.data(), discriminator.length(), signature,
        profile.sendBufferLimit, profile.priority, userContext);
    // The creating reference on the signature is given back whether or not the flow opened.
    signature->release();
    return flow;
}

} // namespace

// Finds or opens the send flow of a channel; a null record means the connection's own flow. The
// flow handed out carries no extra reference, since the one that keeps it alive is in m_flows.
bool RtmfpConnection::openStreamFlow(uint64_t streamId, int32_t channel, StreamFlowRecord* record,
                                     const std::string& url, SendFlow** flow)
{
    *flow = nullptr;
    // While closing the answer is true with a null flow: no failure, but nothing to write to, so
    // callers have to test the flow as well.
    if (m_state == kClosing)
        return true;
    if (!m_instance)
        return false;
    if (!record) {
        if (m_serverFlow) {
            *flow = m_serverFlow;
            return true;
        }
        SendFlow* opened = openServerFlow(url);
        if (!opened)
            return false;
        m_serverFlow = opened;
        // With this the loss of the session reaches onSendFlowClosed, which clears the pointer and
        // drops the reference that m_flows takes over here.
        opened->reportSessionLoss();
        m_flows.push_front(opened);
        *flow = opened;
        return true;
    }
    // The channel indexes channelFlows, so its range is checked before the slot is read.
    if (record->closed || channel < 0 || channel >= StreamFlowRecord::kChannelCount)
        return false;
    // Groups join through the group core, which this connection does not
    // carry yet.
    if (isGroupspecTarget(record->target))
        return false;
    if (SendFlow* existing = record->channelFlows[channel]) {
        *flow = existing;
        return true;
    }
    record->streamId = streamId;
    SendFlow* opened = openPeerFlow(record, channel);
    if (!opened)
        return false;
    record->channelFlows[channel] = opened;
    opened->reportSessionLoss();
    // The record is listed once, although each of its channels can pass here; releaseFlows goes
    // over this list.
    if (std::find(m_records.begin(), m_records.end(), record) == m_records.end())
        m_records.push_back(record);
    m_flows.push_front(opened);
    // A new channel changes the number of flows to be ordered, so the far end gets the new count
    // at once. For a stream's first channel nothing is sent.
    sendFlowSync(record);
    *flow = opened;
    return true;
}

SendFlow* RtmfpConnection::openServerFlow(const std::string& url)
{
    // Messages without a stream come here with an empty url once the server's flow is gone, so
    // they cannot open a new one; the url has to come from connect.
    if (url.empty() || m_port <= 0 || m_port > 0xFFFF)
        return nullptr;
    std::vector<sockaddr_storage> resolved;
    if (!m_platform->resolve(m_hostName, uint16_t(m_port), resolved))
        return nullptr;
    // The pointers lead into resolved, which must stay unchanged until the flow has been opened.
    std::vector<const sockaddr*> candidates;
    size_t ipv4 = 0;
    size_t ipv6 = 0;
    for (const sockaddr_storage& address : resolved) {
        size_t& taken = address.ss_family == AF_INET6 ? ipv6 : ipv4;
        // Ten IPv4 and two IPv6 addresses give eight candidates: the first six IPv4 ones and both
        // IPv6 ones.
        if (taken < kCandidatesPerFamily) {
            ++taken;
            candidates.push_back(reinterpret_cast<const sockaddr*>(&address));
        }
    }
    EndpointDiscriminator discriminator;
    ByteBuffer bytes;
    if (!discriminator.setAncillaryData(reinterpret_cast<const uint8_t*>(url.data()), uint32_t(url.size())) ||
        !discriminator.encode(&bytes))
        return nullptr;
    return openFlowTowards(m_instance, candidates, bytes, 0, kDataChannel, true,
                           reinterpret_cast<uintptr_t>(&m_ownRecord));
}

SendFlow* RtmfpConnection::openPeerFlow(StreamFlowRecord* record, int32_t channel)
{
    // A stream accepted from a peer answers on the session of the peer's
    // flow; a stream of the server rides the session of the server's
    // return flow. Both answer the flow they ride on.
    const RecvFlow* anchor = record->targetFlow ? record->targetFlow : !record->peer ? m_serverReturnFlow : nullptr;
    if (anchor || !record->peer) {
        // A stream of the server cannot open before the server's return flow has arrived and has a
        // session; until then the answer is null.
        if (!anchor || !anchor->session())
            return nullptr;
        FlowSignature* signature = FlowSignature::makeStreamSignature(0, record->streamId);
        const FlowKindProfile profile = flowKindProfile(channel, false);
        SendFlow* flow = m_instance->openFlowOnSession(anchor->session(), signature, profile.sendBufferLimit,
                                                       profile.priority, reinterpret_cast<uintptr_t>(record), anchor);
        signature->release();
        return flow;
    }
    // An accepted stream whose peer's flow went has nowhere to answer.
    if (record->accepted)
        return nullptr;
    EndpointDiscriminator discriminator;
    ByteBuffer bytes;
    // The target is read as the text of a peer's fingerprint, and one that gives none opens
    // nothing.
    if (!discriminator.setFingerprintText(record->target.c_str()) || !discriminator.fingerprint() ||
        !discriminator.encode(&bytes))
        return nullptr;
    // Through the server's address the server introduces the peer;
    // without a server the discriminator alone finds it.
    sockaddr_storage server{};
    socklen_t serverLength = sizeof server;
    std::vector<const sockaddr*> candidates;
    if (m_serverFlow && m_serverFlow->farAddress(reinterpret_cast<sockaddr*>(&server), &serverLength))
        candidates.push_back(reinterpret_cast<const sockaddr*>(&server));
    return openFlowTowards(m_instance, candidates, bytes, record->streamId, channel, false,
                           reinterpret_cast<uintptr_t>(record));
}

void RtmfpConnection::sendFlowSync(StreamFlowRecord* record)
{
    const int32_t count = record->openChannelCount();
    // A single flow keeps its own order, so there is nothing to line up.
    if (count < 2)
        return;
    uint8_t message[kFlowSyncLength];
    // The same id and count go on all of the stream's flows, and the counter moves once for the
    // whole sync. With audio and data open, both flows carry a count of 2.
    writeFlowSync(message, record->flowSyncCounter++, uint32_t(count));
    for (SendFlow* flow : record->channelFlows) {
        // A flow still finding its session takes nothing; its far end then
        // orders by the next sync.
        if (flow)
            flow->write(message, kFlowSyncLength);
    }
}

bool RtmfpConnection::sendMediaMessage(const MediaMessage& message, StreamFlowRecord* stream)
{
    // The message kind serves directly as the channel number, so the two sets of constants must
    // agree.
    const int32_t channel = message.kind();
    const bool data = channel == kDataChannel;
    // A sync marks each change between media and data, so that the far end can keep data behind
    // the media sent before it. Audio followed by video needs none, and a message on kOtherChannel
    // triggers none although it is remembered as media.
    if (stream && ((data && m_lastSent == kSentMedia) || (!data && channel != kOtherChannel && m_lastSent == kSentData)))
        sendFlowSync(stream);
    m_lastSent = data ? kSentData : kSentMedia;
    SendFlow* flow = nullptr;
    const uint64_t streamId = stream ? stream->streamId : 0;
    if (!openStreamFlow(streamId, channel, stream, {}, &flow) || !flow)
        return false;
    const StreamFlowRecord& timing = stream ? *stream : m_ownRecord;
    // An offset of 2 takes 2000 off the message's timestamp.
    const std::vector<uint8_t> bytes = flowBytesOf(message, timing.startOffset * 1000);
    int32_t lifetime = MessageLimits::kNoLimit;
    if (sendsWithLifetime(message, stream)) {
        const Session* session = flow->session();
        const uint32_t estimate = session ? session->rto() : 0;
        // An estimate of 250 gives 1000, one of 4000 stays 4000, and a flow without a session gets
        // 1000. The cap at INT32_MAX keeps the cast from turning negative.
        lifetime = int32_t(std::max(kMinMessageLifetime, std::min<uint32_t>(estimate, INT32_MAX)));
    }
    return flow->write(bytes.data(), uint32_t(bytes.size()), lifetime, lifetime);
}

void RtmfpConnection::receiveFlowMessage(uintptr_t userContext, const FlowSignature* signature,
                                         const uint8_t* bytes, uint32_t length, RecvFlow* flow)
{
    uint64_t signedStream = 0;
    // A message shorter than the header is dropped here, before its type byte is read.
    if (!signature || !signature->streamId(&signedStream) || length < kFlowMessageHeader)
        return;
    auto* record = reinterpret_cast<StreamFlowRecord*>(userContext);
    const bool ofStream = record && record != &m_ownRecord;
    // For a stream's flow the id held in the record counts, not the one in the far end's
    // signature.
    const uint64_t streamId = ofStream ? record->streamId : signedStream;
    if (ofStream && streamId == 0)
        return;
    const UserControlEvent control =
        readUserControl(bytes[0], bytes + kFlowMessageHeader, length - kFlowMessageHeader);
    switch (control.kind) {
    case UserControlEvent::kNone:
        break;
    case UserControlEvent::kSetKeepalive:
        // A stream's flow has no say over the sessions' keepalive.
        if (!ofStream) {
            // The first period is for the server's session and is stored so that onFlowWritable
            // can set it again; the second goes to the instance.
            m_serverKeepalive = control.first;
            if (flow && flow->session())
                flow->session()->setKeepalivePeriod(control.first);
            if (m_instance)
                m_instance->setKeepalivePeriod(control.second);
        }
        return;
    case UserControlEvent::kFlowSync:
        // The stream's flows wait at the barrier until as many as the
        // message names have reached it; the message itself is ours.
        if (ofStream && flow)
            holdAtBarrier(record, flow, control.first, control.second);
        return;
    case UserControlEvent::kMalformed:
        return;
    }
    MediaMessage* message = mediaMessageFromFlow(bytes, length, uint32_t(streamId));
    // There is no release here: the message's reference passes to the owner.
    if (message)
        m_owner->messageReceived(message, record);
}

void RtmfpConnection::holdAtBarrier(StreamFlowRecord* record, RecvFlow* flow, uint32_t syncId, uint32_t count)
{
    // The table is made at the first sync, so a stream that gets none does without it.
    if (!record->flowSync)
        record->flowSync = new FlowSyncTable;
    auto* synced = new ReceiveFlowSync(flow);
    // A count above INT32_MAX would turn negative in the cast and is capped instead.
    record->flowSync->syncFlow(synced, syncId, int32_t(std::min<uint32_t>(count, INT32_MAX)));
    synced->release();
}

void RtmfpConnection::releaseFlows()
{
    releasePendingPeers();
    for (StreamFlowRecord* record : m_records) {
        // The slots borrow the references in m_flows, so they are nulled without a release; the
        // send flows are released once, at the end.
        for (SendFlow*& flow : record->channelFlows)
            flow = nullptr;
        record->releaseReceiving();
    }
    m_records.clear();
    m_ownRecord.releaseReceiving();
    m_serverFlow = nullptr;
    if (m_serverReturnFlow) {
        m_serverReturnFlow->release();
        m_serverReturnFlow = nullptr;
    }
    for (SendFlow* flow : m_flows)
        flow->release();
    m_flows.clear();
}

void RtmfpConnection::teardown()
{
    // The order follows who uses whom: flows go while their instance still exists, the relay
    // client before the instance it was built on, the listener, codec and crypto adapter after
    // that instance, and the relay holder after the client that calls it.
    releaseFlows();
    if (Timer* timer = m_networkChangeTimer) {
        m_networkChangeTimer = nullptr;
        timer->cancel();
    }
    if (m_turn) {
        m_turn->close();
        dropObject(m_turn);
    }
    dropObject(m_instance);
    dropObject(m_listener);
    if (m_codec) {
        static_cast<RefObject*>(m_codec)->release();
        m_codec = nullptr;
    }
    dropObject(m_crypto);
    dropObject(m_relay);
    {
        // Library events still queued name objects that are gone now.
        std::lock_guard<std::mutex> lock(m_taskLock);
        m_tasks.clear();
    }
    // The sockets outlive the instance and the relay client, whose packets leave through them. The
    // wake pipes are not closed here.
    m_ipv4.reset();
    m_ipv6.reset();
}

} // namespace coreplayer::p2p
