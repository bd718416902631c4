/*
 * Carries datagrams between a UDP descriptor and the owner set on the task. Binding publishes the
 * descriptor; a thread then polls it, wraps each datagram it accepts in a message and posts that
 * for the player, whose delivery calls the owner. The pending byte count is shared by the thread,
 * which adds, and the messages, which subtract when destroyed. Shutting down ends the thread
 * before the descriptor is closed, and clearing the owner silences messages still queued.
 */
#include "platform/ios/system/PlatformDatagramSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"

namespace vyr {

namespace {

// Address texts of IPv4 and IPv6 addresses; another family gives "" and 0.
void textOf(const sockaddr_storage& address, std::string& text, int32_t& port)
{
    // 64 bytes hold the longest IPv6 text, which needs 46 with its terminating null.
    char buffer[64] = {};
    text.clear();
    port = 0;
    const void* raw = nullptr;
    if (address.ss_family == AF_INET) {
        raw = &reinterpret_cast<const sockaddr_in&>(address).sin_addr;
        port = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    } else if (address.ss_family == AF_INET6) {
        raw = &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        port = ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    } else {
        return;
    }
    if (inet_ntop(address.ss_family, raw, buffer, sizeof buffer))
        text = buffer;
}

// The query is getsockname or getpeername, which share a signature; without a descriptor it fails
// before any call.
bool nameOf(int (*query)(int, sockaddr*, socklen_t*), int fd, sockaddr_storage& address)
{
    socklen_t length = sizeof address;
    return fd != -1 && query(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

} // namespace

// A datagram on its way to the player thread; its bytes count against the
// socket's limit until the message goes.
class PlatformDatagramSocket::Received final : public coreplayer::NetworkASyncMessageImpl {
public:
    Received(std::vector<uint8_t> bytes, coreplayer::DatagramEnds ends, std::shared_ptr<std::atomic<int64_t>> pending)
        : m_bytes(std::move(bytes)), m_ends(std::move(ends)), m_pending(std::move(pending))
    {
    }
    // Subtracting here rather than in deliver returns the bytes however the message ends,
    // delivered or not.
    ~Received() override { m_pending->fetch_sub(int64_t(m_bytes.size())); }

    void deliver(coreplayer::PlayerAsyncTask& task) override
    {
        // The cast holds because this private message type is posted only for tasks of this class.
        // The owner may have been cleared between posting and delivery, and the datagram is then
        // ignored.
        auto& socket = static_cast<PlatformDatagramSocket&>(task);
        if (socket.m_owner)
            socket.m_owner->deliverDatagram(m_bytes.data(), int32_t(m_bytes.size()), m_ends);
    }

private:
    std::vector<uint8_t> m_bytes;
    coreplayer::DatagramEnds m_ends;
    std::shared_ptr<std::atomic<int64_t>> m_pending;
};

// Brings an error number to the owner by the same queue as the datagrams, instead of calling the
// owner from within postError.
class PlatformDatagramSocket::Failed final : public coreplayer::NetworkASyncMessageImpl {
public:
    explicit Failed(int32_t errorId) : m_errorId(errorId) {}

    void deliver(coreplayer::PlayerAsyncTask& task) override
    {
        auto& socket = static_cast<PlatformDatagramSocket&>(task);
        if (socket.m_owner)
            socket.m_owner->deliverError(m_errorId);
    }

private:
    int32_t m_errorId;
};

PlatformDatagramSocket* PlatformDatagramSocket::create(coreplayer::CorePlayer& player, uint32_t pendingLimitBytes)
{
    return new PlatformDatagramSocket(player, pendingLimitBytes);
}

PlatformDatagramSocket::PlatformDatagramSocket(coreplayer::CorePlayer& player, uint32_t pendingLimitBytes)
    : PlayerAsyncTask(player.globals()->asyncTasks(), &player), m_tasks(player.globals()->asyncTasks()),
      m_pendingLimit(pendingLimitBytes)
{
}

// Clears the owner before telling it, so a call back into this task finds none and the owner is
// told once. It then waits as long as the thread needs, in rounds of kStopWaitMs.
PlatformDatagramSocket::~PlatformDatagramSocket()
{
    if (coreplayer::DatagramTransportOwner* owner = m_owner) {
        m_owner = nullptr;
        owner->transportGone();
    }
    // The thread reads the descriptor and posts for this task: it ends first.
    while (!stop()) {
    }
}

// With the owner cleared here, the destructor does not tell it a second time.
void PlatformDatagramSocket::onPlayerGone()
{
    if (coreplayer::DatagramTransportOwner* owner = m_owner) {
        m_owner = nullptr;
        owner->transportGone();
    }
}

// Takes the first address that can be opened and bound. A second call fails while a descriptor is
// held, and a null list fails at once.
bool PlatformDatagramSocket::bind(const addrinfo* list)
{
    if (m_descriptor.load() != -1 || !list)
        return false;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
            continue;
        const int fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd == -1)
            continue;
        const int on = 1;
        const bool v6Only = list->ai_family != AF_INET6
                            || setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) == 0;
        // Non-blocking mode keeps a receive from hanging when poll reported data that is gone by
        // the time it is read.
        const int flags = fcntl(fd, F_GETFL);
        if (v6Only && flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0
            && ::bind(fd, entry->ai_addr, entry->ai_addrlen) == 0) {
            // Stored only once fully set up, so the other methods see either -1 or a bound socket.
            m_descriptor.store(fd);
            return true;
        }
        ::close(fd);
    }
    return false;
}

// Connecting a datagram socket sends nothing; it fixes the peer for sends without a list and
// limits what is received to that peer. The first address accepted wins.
bool PlatformDatagramSocket::connect(const addrinfo* list)
{
    const int fd = m_descriptor.load();
    for (const addrinfo* entry = list; fd != -1 && entry; entry = entry->ai_next) {
        if (::connect(fd, entry->ai_addr, entry->ai_addrlen) == 0)
            return true;
    }
    return false;
}

// A null list sends to the connected peer; otherwise the addresses are tried in order until one
// takes the datagram. A datagram that is too long ends the attempt at once, while other errors
// move on to the next address.
int32_t PlatformDatagramSocket::send(const uint8_t* data, int32_t length, const addrinfo* list)
{
    const int fd = m_descriptor.load();
    if (fd == -1)
        return kSendFailed;
    if (!list) {
        if (::send(fd, data, size_t(length), MSG_NOSIGNAL) >= 0)
            return kSent;
        return errno == EMSGSIZE ? kTooLong : kSendFailed;
    }
    int lastError = 0;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (sendto(fd, data, size_t(length), MSG_NOSIGNAL, entry->ai_addr, entry->ai_addrlen) >= 0)
            return kSent;
        lastError = errno;
        if (lastError == EMSGSIZE)
            return kTooLong;
    }
    return lastError == EMSGSIZE ? kTooLong : kSendFailed;
}

// Calling it again while the thread runs changes nothing.
void PlatformDatagramSocket::startReceiving()
{
    if (!m_thread.isRunning())
        m_thread.start(&PlatformDatagramSocket::receiveLoop, this, host::TSafeThread::kRaisedPriority, "datagrams",
                       nullptr);
}

int32_t PlatformDatagramSocket::receiveFrom(uint8_t* buffer, int32_t size, coreplayer::DatagramEnds& ends) const
{
    const int fd = m_descriptor.load();
    pollfd wanted{fd, POLLIN, 0};
    // A wait that runs out returns -1 like a failure, which brings the loop back to its stop
    // checks.
    if (fd == -1 || poll(&wanted, 1, kReceiveWaitMs) <= 0)
        return -1;
    sockaddr_storage source{};
    socklen_t sourceLength = sizeof source;
    const ssize_t received = recvfrom(fd, buffer, size_t(size), 0, reinterpret_cast<sockaddr*>(&source), &sourceLength);
    if (received < 0)
        return -1;
    textOf(source, ends.sourceAddress, ends.sourcePort);
    sockaddr_storage local{};
    // The destination is the socket's own name; if it cannot be read, those fields stay as the
    // caller passed them.
    if (nameOf(getsockname, fd, local))
        textOf(local, ends.destinationAddress, ends.destinationPort);
    return int32_t(received);
}

void PlatformDatagramSocket::receiveLoop(host::TSafeThread& thread, void* self)
{
    auto* socket = static_cast<PlatformDatagramSocket*>(self);
    // One buffer serves all rounds. 65536 bytes exceed the largest UDP payload, so no datagram is
    // cut short.
    std::vector<uint8_t> buffer(kReceiveBytes);
    while (!thread.isStopRequested() && !socket->cancelled()) {
        coreplayer::DatagramEnds ends;
        const int32_t length = socket->receiveFrom(buffer.data(), kReceiveBytes, ends);
        // An empty datagram tells script nothing; one past the limit is dropped.
        if (length <= 0 || socket->m_pending->load() + length > int64_t(socket->m_pendingLimit))
            continue;
        // Only this thread adds to the count, so between the check and this line it can only fall
        // and the limit holds. With a limit of 65536 and 60000 pending, 5536 bytes still pass and
        // 5537 are dropped. The bytes are counted before the message exists, because its
        // destructor subtracts them.
        socket->m_pending->fetch_add(length);
        auto* message = new Received(std::vector<uint8_t>(buffer.begin(), buffer.begin() + length), std::move(ends),
                                     socket->m_pending);
        // A message that was not accepted still belongs to this thread, which must discard it.
        if (!socket->m_tasks.postIfAlive(message, socket->owner(), socket->id()))
            message->discard();
    }
}

void PlatformDatagramSocket::postError(int32_t errorId)
{
    post(new Failed(errorId));
}

// Can be called repeatedly: the exchange lets one call alone close the descriptor. Closing it
// under a running thread could hand its number to another file, which the thread would then read.
bool PlatformDatagramSocket::stop()
{
    m_thread.requestStop();
    if (!m_thread.stopAndWait(kStopWaitMs))
        return false;
    // A datagram descriptor holds nothing unsent that a failed close could
    // lose, and its number is given back either way.
    const int fd = m_descriptor.exchange(-1);
    if (fd != -1)
        ::close(fd);
    return true;
}

// The owner goes first, so queued messages reach nobody, and transportGone is not called. If the
// thread outlasts the wait, the descriptor stays open, isFinished stays false and the destructor
// finishes the stop.
void PlatformDatagramSocket::release()
{
    m_owner = nullptr;
    cancel();
    stop();
}

// On failure the text is empty and port and family are 0; otherwise family is the system's AF_
// value.
bool PlatformDatagramSocket::localAddress(std::string& text, int32_t& port, int32_t& family) const
{
    sockaddr_storage address{};
    family = 0;
    if (!nameOf(getsockname, m_descriptor.load(), address)) {
        text.clear();
        port = 0;
        return false;
    }
    textOf(address, text, port);
    family = address.ss_family;
    return true;
}

// Fails until connect has succeeded, since an unconnected socket has no peer name.
bool PlatformDatagramSocket::remoteAddress(std::string& text, int32_t& port) const
{
    sockaddr_storage address{};
    if (!nameOf(getpeername, m_descriptor.load(), address)) {
        text.clear();
        port = 0;
        return false;
    }
    textOf(address, text, port);
    return true;
}

} // namespace vyr
