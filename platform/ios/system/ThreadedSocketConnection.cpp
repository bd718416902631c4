/*
 * Runs a connect on a background thread and hands its outcome to the player thread through one
 * atomic, m_pendingState. connect or connectToAddress sets the mode and starts the thread; later
 * turns of service call pump, which applies the outcome and, once open, flushes queued output and
 * reads once. The host name, port and address are filled in before the thread starts and belong to
 * it while it runs, which is why another connect is refused until it has ended.
 */
#include "platform/ios/system/ThreadedSocketConnection.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/util/PlatformTimer.h"

namespace vyr {

namespace {

// Means that no outcome is waiting, so it must differ from kOpen and kClosed, the outcomes a
// connect can store.
constexpr int32_t kNoPendingState = -1;

} // namespace

ThreadedSocketConnection::ThreadedSocketConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player)
    : BufferedConnection(list, player)
{
}

ThreadedSocketConnection::ThreadedSocketConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player,
                                                   int connectedFd)
    : BufferedConnection(list, player, kOpen)
{
    m_socket.adoptDescriptor(connectedFd);
    m_socket.setNonBlocking();
}

ThreadedSocketConnection::~ThreadedSocketConnection()
{
    // Closing comes first because it makes a running connect give up; waiting first could last as
    // long as the connect itself.
    closeSocket();
    waitForConnectThread();
}

void ThreadedSocketConnection::waitForConnectThread()
{
    // The connect sees the close within a poll slice; only a name lookup
    // can hold the thread longer, and its state must outlive it.
    while (!m_ioThread.stopAndWait(kStopWaitMs)) {
    }
}

bool ThreadedSocketConnection::isFinished() const
{
    return PlayerAsyncTask::isFinished() && !connectRunning() && !m_inService;
}

void ThreadedSocketConnection::service()
{
    m_inService = true;
    pump();
    m_inService = false;
}

void ThreadedSocketConnection::closeSocket()
{
    // Stays raised until startConnect clears it for the next connect.
    m_socket.setAborting(true);
    m_socket.close();
}

bool ThreadedSocketConnection::connect(const char* host, int32_t port)
{
    if (mode() != kClosed || connectRunning())
        return false;
    m_hostName = host ? host : "";
    m_port = port;
    m_byAddress = false;
    return startConnect(kResolving);
}

bool ThreadedSocketConnection::connectToAddress(const PlatformSocketAddress& address, const char* host, int32_t port)
{
    if (mode() != kClosed || connectRunning())
        return false;
    m_hostName = host ? host : "";
    m_port = port;
    m_address = address;
    m_byAddress = true;
    return startConnect(kConnecting);
}

bool ThreadedSocketConnection::startConnect(int32_t mode)
{
    setMode(mode);
    // All of this is reset before the thread starts; done afterwards, it could wipe out an outcome
    // already stored or the mark that the connect began.
    m_socket.setAborting(false);
    m_connectStarted.store(false);
    m_pendingState.store(kNoPendingState);
    // The pump reports a thread that could not start like any failure.
    if (!m_ioThread.start(&ThreadedSocketConnection::connectStep, this, 0, nullptr, nullptr))
        m_pendingState.store(kClosed, std::memory_order_release);
    return true;
}

void ThreadedSocketConnection::connectStep(host::TSafeThread&, void* self)
{
    auto* connection = static_cast<ThreadedSocketConnection*>(self);
    // The time is stored before the flag is released, so whoever sees the flag set also reads this
    // connect's start and not an earlier one's.
    connection->m_connectStartMs.store(coreplayer::platformMonotonicMs());
    connection->m_connectStarted.store(true, std::memory_order_release);
    const bool connected = connection->connectOnThisThread();
    connection->m_pendingState.store(connected ? kOpen : kClosed, std::memory_order_release);
}

bool ThreadedSocketConnection::connectOnThisThread()
{
    if (m_byAddress) {
        if (!m_socket.connectToAddress(m_address))
            return false;
    } else {
        if (!m_socket.connectToHost(m_hostName.c_str(), m_port, 0))
            return false;
        m_address = m_socket.peer();
    }
    return finishConnect() && m_socket.setNonBlocking();
}

bool ThreadedSocketConnection::connectTookTooLong() const
{
    // Time counts from when the thread began to run, not from the call to connect. A connect begun
    // at 1000 ms is late from 16001 ms on.
    if (!connectRunning() || !m_connectStarted.load(std::memory_order_acquire))
        return false;
    return m_connectStartMs.load() + kConnectLimitMs < coreplayer::platformMonotonicMs();
}

void ThreadedSocketConnection::applyPendingState()
{
    // The exchange also empties the slot, so an outcome is applied at most once.
    const int32_t pending = m_pendingState.exchange(kNoPendingState, std::memory_order_acq_rel);
    // A result that arrives after the connection was closed or gave up
    // reports nothing: the owner has been told already.
    if (pending == kNoPendingState || (mode() != kResolving && mode() != kConnecting))
        return;
    // A successful connect by name passes through kConnecting here, so kOpen is reached from the
    // same mode as in a connect by address.
    if (pending == kOpen && mode() == kResolving)
        setMode(kConnecting);
    setMode(pending);
}

void ThreadedSocketConnection::pump()
{
    applyPendingState();
    if (mode() == kResolving || mode() == kConnecting) {
        if (connectTookTooLong())
            setMode(kClosed);
        return;
    }
    if (mode() != kOpen)
        return;
    if (m_socket.socketError() == -1) {
        closeSocket();
        setMode(kClosed);
        return;
    }
    flush();
    // A failed poll is passed on as kError and does not change the mode here.
    const int32_t readable = readableState();
    if (readable == 1)
        receive();
    else if (readable == -1)
        onIncomingData(kError, nullptr, 0);
}

int32_t ThreadedSocketConnection::readBytes() const
{
    coreplayer::CorePlayer* player = owner();
    if (player && player->currentSwfVersion() <= kLastSmallReadVersion)
        return kSmallReadBytes;
    return kLargeReadBytes;
}

void ThreadedSocketConnection::receive()
{
    const int32_t size = readBytes();
    m_readBuffer.resize(size_t(size));
    const int32_t received = receiveInto(m_readBuffer.data(), size);
    if (received >= 1) {
        onIncomingData(kData, m_readBuffer.data(), received);
        return;
    }
    // Only kNothingYet leaves the connection open; 0 or any other negative count closes it.
    if (received == kNothingYet)
        return;
    closeSocket();
    setMode(kClosed);
}

} // namespace vyr
