#include "player/net/p2p/RtmfpConnection.h"

#include <netinet/in.h>
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "player/net/p2p/RelaySocketHolder.h"
#include "player/net/rtmfp/DefaultCryptoAdapter.h"
#include "player/net/rtmfp/FlowListener.h"
#include "player/net/rtmfp/FlowSignatureCodec.h"
#include "player/net/rtmfp/RtmfpInstance.h"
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

template <typename T>
void dropObject(T*& object)
{
    releaseIfSet(object);
    object = nullptr;
}

} // namespace

class RtmfpConnection::NetworkChangeTimer : public Timer {
public:
    explicit NetworkChangeTimer(RtmfpConnection* connection) : m_connection(connection) {}
    void onFire(uint32_t) override { m_connection->networkChangeTimerFired(); }

private:
    RtmfpConnection* m_connection;
};

RtmfpConnectionOwner::~RtmfpConnectionOwner() = default;

RtmfpConnection::RtmfpConnection(RtmfpNetworkPlatform* platform, RtmfpConnectionOwner* owner)
    : m_platform(platform), m_owner(owner)
{
    m_stopPipe = m_platform->openWakePipe();
    m_taskPipe = m_platform->openWakePipe();
    m_commandPipe = m_platform->openWakePipe();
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
    dropObject(m_random);
}

bool RtmfpConnection::connect(const std::string&, int32_t, const std::string& url)
{
    if (m_state == kConnected)
        return true;
    if (!m_stopPipe || !m_taskPipe || !m_commandPipe || !m_crypto)
        return false;
    const bool serverless = strcasecmp(url.c_str(), "rtmfp:") == 0;
    // The connection's own flow to a server comes with the flows of
    // NetConnection and NetStream; until then only serverless connects.
    if (!serverless)
        return false;
    m_serverless = serverless;
    m_ipv4 = m_platform->openDatagramSocket(SocketAddress::kFamilyIPv4);
    m_ipv6 = m_platform->openDatagramSocket(SocketAddress::kFamilyIPv6);
    readClock();
    if (!m_instance) {
        if (!m_listener)
            m_listener = new FlowListener;
        m_instance = new RtmfpInstance(this, m_listener, m_crypto, m_codec);
    }
    setNearId(m_crypto->peerIdText());
    m_interfaces[kIPv4] = m_instance->addInterface(kIPv4);
    m_interfaces[kIPv6] = m_instance->addInterface(kIPv6);
    startRelay();
    m_instance->setNoAckLimit(kNoAckLimit);
    m_instance->setKeepalivePeriod(kKeepalivePeriod);
    m_owner->postStatus("NetConnection.Connect.Success", "status");
    m_state = kConnected;
    return true;
}

void RtmfpConnection::startRelay()
{
    const std::string proxy = m_owner->turnProxyHost();
    std::vector<sockaddr_storage> servers;
    if (proxy.empty() || !m_platform->resolve(proxy, kTurnPort, servers) || servers.empty())
        return;
    m_relay = new RelaySocketHolder(this, std::move(servers));
    m_turn = new TurnClient(m_instance, m_relay, reinterpret_cast<uintptr_t>(this));
    const std::string software = kSoftwarePrefix + m_owner->playerDescription();
    m_turn->setSoftware(software.c_str());
    openRelaySocket();
    if (m_relay->socket)
        m_interfaces[kRelay] = m_instance->addInterface(kRelay);
}

void RtmfpConnection::openRelaySocket()
{
    m_relay->socket.reset();
    m_relay->socket = m_platform->openDatagramSocket(m_relay->currentFamily());
    if (!m_relay->socket)
        return;
    // The client asks for a relay of the server's own family.
    m_turn->start(reinterpret_cast<const sockaddr*>(&m_relay->currentServer()), m_relay->currentFamily());
}

void RtmfpConnection::relayAllocatedNow()
{
    m_relayAllocated = true;
    networkChangeStep();
}

void RtmfpConnection::networkChangeStep()
{
    if (m_networkChangeTimer)
        return;
    queueTask([this] {
        if (m_networkChangeTimer || !m_instance)
            return;
        auto* timer = new NetworkChangeTimer(this);
        if (schedule(m_instance->timers(), timer, kNetworkChangeDelay))
            m_networkChangeTimer = timer;
        timer->release();
        m_instance->pingAllOpenSessions();
    });
}

void RtmfpConnection::networkChangeTimerFired()
{
    m_networkChangeTimer = nullptr;
    m_owner->networkChanged();
}

void RtmfpConnection::relayFailed()
{
    m_relay->moveToNextServer();
    openRelaySocket();
}

int32_t RtmfpConnection::run()
{
    {
        std::lock_guard<std::mutex> lock(m_commandLock);
        m_loopRunning = true;
    }
    int32_t result = 0;
    while (m_state != kClosed) {
        const bool sending = m_wantsToSend[kIPv4] || m_wantsToSend[kIPv6] || m_wantsToSend[kRelay];
        const uint32_t wait = sending || !m_instance ? 0 : m_instance->timeUntilNextTimer(false);
        RtmfpWaitable* sources[kSourceCount] = {m_stopPipe.get(), m_ipv4.get(),     m_ipv6.get(),
                                                m_relay ? m_relay->socket.get() : nullptr,
                                                m_taskPipe.get(), m_commandPipe.get()};
        const int32_t ready = m_platform->wait(sources, kSourceCount, wait);
        readClock();
        switch (ready) {
        case RtmfpNetworkPlatform::kWaitFailed:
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
            if (m_wantsToSend[kind])
                m_wantsToSend[kind] = m_interfaces[kind] > 0 && m_instance->serviceInterface(m_interfaces[kind]);
        }
    }
    finishCommands();
    teardown();
    {
        std::lock_guard<std::mutex> lock(m_commandLock);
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
    if (length <= 0 || !m_instance)
        return;
    const auto* from = reinterpret_cast<const sockaddr*>(&source);
    if (kind == kRelay && m_turn)
        m_turn->receive(buffer, uint32_t(length), from, sourceLength, m_interfaces[kRelay], 0);
    else
        m_instance->receivePacket(buffer, uint32_t(length), from, sourceLength, m_interfaces[kind]);
}

bool RtmfpConnection::queueTask(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_taskLock);
        m_tasks.push_back({0, nullptr, std::move(task)});
    }
    return m_taskPipe && m_taskPipe->signal();
}

void RtmfpConnection::postEvent(int32_t code, RefObject* object, uintptr_t)
{
    {
        std::lock_guard<std::mutex> lock(m_taskLock);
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
    return socket ? socket->localPort() : 0;
}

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

bool RtmfpConnection::stopRtmfpThread(uint32_t waitMs)
{
    if (m_state != kConnected)
        return true;
    std::unique_lock<std::mutex> lock(m_commandLock);
    if (!m_loopRunning || m_exited)
        return true;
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

bool RtmfpConnection::runCommand(const std::function<void()>& command, uint32_t waitMs)
{
    std::lock_guard<std::mutex> caller(m_commandCaller);
    std::unique_lock<std::mutex> lock(m_commandLock);
    if (!m_loopRunning || m_loopEnded || m_state != kConnected)
        return false;
    m_pendingCommand = &command;
    m_commandTaken = false;
    if (!m_commandPipe->signal()) {
        m_pendingCommand = nullptr;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (m_pendingCommand) {
        if (m_commandDone.wait_until(lock, deadline) != std::cv_status::timeout)
            continue;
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
    return m_commandTaken;
}

void RtmfpConnection::runPendingCommand()
{
    const std::function<void()>* command = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_commandLock);
        command = m_pendingCommand;
        m_commandTaken = command != nullptr;
    }
    if (command)
        (*command)();
    {
        std::lock_guard<std::mutex> lock(m_commandLock);
        m_pendingCommand = nullptr;
    }
    m_commandDone.notify_all();
}

void RtmfpConnection::finishCommands()
{
    {
        std::lock_guard<std::mutex> lock(m_commandLock);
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
    if (state != kNew && state != kConnected)
        return;
    m_state = kClosing;
    // Without an instance nothing is left to close.
    if (!m_instance) {
        m_state = kClosed;
        return;
    }
    m_instance->close();
}

void RtmfpConnection::closed()
{
    if (m_state != kClosing)
        return;
    m_state = kClosed;
    m_owner->connectionClosed();
}

void RtmfpConnection::teardown()
{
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
    m_ipv4.reset();
    m_ipv6.reset();
}

} // namespace coreplayer::p2p
