/*
 * Serves the debugger's socket on one I/O thread. Other threads leave connect and close requests
 * and output bytes under m_lock, then write to an eventfd to wake that thread, which connects,
 * reads, writes and drops the connection. Bytes received pass through the framer to frameReceived
 * and on as events to the queue set at that moment. The queue pointer has its own lock, and start
 * has to run before a connect request is acted on, since it creates the thread.
 */
#include "player/core/debugger/RemoteDebugger.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"
#include "player/core/debugger/DebuggerSocketEventQueue.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

// The I/O thread looks at its stop request this often when nothing wakes it.
constexpr int kIdlePollMs = 50;

uint64_t steadyMs()
{
    // A steady clock keeps the connect deadline right when the system time is changed.
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count());
}

void closeSocket(int socket)
{
    if (socket >= 0 && ::close(socket) != 0)
        TVgc::logMessage("debugger connection: closing a socket failed: %s\n", std::strerror(errno));
}

bool makeNonBlocking(int socket)
{
    const int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

RemoteDebugger::RemoteDebugger() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_wakeFd < 0)
        TVgc::logMessage("debugger connection: no wake-up descriptor: %s\n", std::strerror(errno));
}

RemoteDebugger::~RemoteDebugger()
{
    close();
    // The stop request comes before the wake, so the woken thread sees it at its loop test instead
    // of waiting again.
    m_thread.requestStop();
    wake();
    if (!m_thread.stopAndWait(host::TSafeThread::kDestroyStopWaitMs))
        TVgc::logMessage("debugger connection: the I/O thread did not end in time\n");
    closeSocket(m_socket);
    closeSocket(m_wakeFd);
}

bool RemoteDebugger::start(DebuggerSocketEventQueue* queue, int acceptedSocket)
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // The queue is set before the result is posted below, so that event reaches the new queue.
        // A negative acceptedSocket skips the block and just gets the thread running, ready for
        // connect.
        setEventQueue(queue);
        if (acceptedSocket >= 0) {
            closeSocket(m_socket);
            m_socket = acceptedSocket;
            // A close still pending from the previous connection would otherwise drop this new
            // socket.
            m_closeRequested = false;
            m_framer.reset();
            if (!makeNonBlocking(acceptedSocket))
                TVgc::logMessage("debugger connection: the accepted socket stays blocking: %s\n", std::strerror(errno));
            m_state = kConnected;
            post({DebuggerSocketEvent::kConnectResult, 0, 0, {}});
        }
    }
    if (m_wakeFd < 0)
        return false;
    if (!m_thread.isRunning() && !m_thread.start(threadEntry, this, 0, "debugger connection", nullptr))
        return false;
    wake();
    return true;
}

void RemoteDebugger::connect(const std::string& host, uint16_t port)
{
    ++m_connectAttempts;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_connectHost = host;
        m_connectPort = port;
        m_connectRequested = true;
        // The later request wins: connect cancels a waiting close, and close cancels a waiting
        // connect.
        m_closeRequested = false;
        m_state = kConnecting;
    }
    wake();
}

void RemoteDebugger::send(uint32_t isolate, const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_state != kConnected)
        return;
    // A prefix frame goes out just when the isolate changes: messages from 1, 1, 2 get one before
    // the first and the third. Isolate 0 writes no prefix and leaves the remembered number alone.
    if (isolate != 0 && isolate != m_previousIsolate) {
        debugger::appendHeader(m_output, debugger::kIsolatePrefix, 4);
        m_output.appendU32(isolate);
        m_previousIsolate = isolate;
    }
    // This only buffers. The bytes leave when flush wakes the I/O thread, or on a later pass of
    // its loop.
    m_output.appendBytes(bytes, count);
}

void RemoteDebugger::flush() { wake(); }

RemoteDebugger::State RemoteDebugger::state() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_state;
}

void RemoteDebugger::close()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // A connect not yet picked up has the state kConnecting, so it gets past this test and is
        // cancelled below.
        if (m_state == kClosed && m_socket < 0)
            return;
        m_closeRequested = true;
        m_connectRequested = false;
        // Closed at once for callers, so send takes nothing more, while output already buffered
        // stays for the I/O thread to write before it drops the socket.
        m_state = kClosed;
    }
    wake();
}

void RemoteDebugger::setEventQueue(DebuggerSocketEventQueue* queue)
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_queue = queue;
}

void RemoteDebugger::setIsolateSelector(IsolateSelector selector)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_selectIsolate = std::move(selector);
}

void RemoteDebugger::wake()
{
    const uint64_t one = 1;
    // EAGAIN means the counter is full, so a wake-up is already pending and nothing is lost.
    if (m_wakeFd >= 0 && ::write(m_wakeFd, &one, sizeof one) < 0 && errno != EAGAIN)
        TVgc::logMessage("debugger connection: waking the I/O thread failed: %s\n", std::strerror(errno));
}

void RemoteDebugger::post(DebuggerSocketEvent event)
{
    // The lock is held through the queue's post, so once setEventQueue returns, no event is still
    // on its way into the old queue and its session may go. Being apart from m_lock, it also lets
    // the agent switch queues under its session lock while the I/O thread holds m_lock and waits
    // for that session lock.
    std::lock_guard<std::mutex> hold(m_queueLock);
    if (m_queue)
        m_queue->post(std::move(event));
}

void RemoteDebugger::threadEntry(host::TSafeThread& thread, void* self) { static_cast<RemoteDebugger*>(self)->serve(thread); }

void RemoteDebugger::serve(host::TSafeThread& thread)
{
    while (!thread.isStopRequested()) {
        int socket;
        bool writing;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            if (m_connectRequested) {
                m_connectRequested = false;
                const std::string host = m_connectHost;
                connectNow(host, m_connectPort);
            }
            if (m_closeRequested) {
                m_closeRequested = false;
                // What the session sent last (its exit message) goes first.
                writeSocket();
                dropConnection(false);
            }
            // Copies for the wait, which runs without the lock so that callers can go on sending.
            socket = m_socket;
            writing = m_output.length() > 0;
        }
        // POLLOUT is asked for only with output waiting; an idle socket is nearly always writable
        // and would make the loop spin.
        pollfd waiting[2] = {{m_wakeFd, POLLIN, 0}, {socket, short(POLLIN | (writing ? POLLOUT : 0)), 0}};
        const int ready = ::poll(waiting, socket >= 0 ? 2 : 1, kIdlePollMs);
        if (ready < 0 && errno != EINTR) {
            TVgc::logMessage("debugger connection: waiting failed: %s\n", std::strerror(errno));
            break;
        }
        if (waiting[0].revents & POLLIN) {
            uint64_t count;
            // Reading sets the counter back to 0, so several wakes cost one pass and the next wait
            // can sleep.
            if (::read(m_wakeFd, &count, sizeof count) < 0 && errno != EAGAIN)
                TVgc::logMessage("debugger connection: reading the wake-up failed: %s\n", std::strerror(errno));
        }
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // start may have replaced the socket during the wait, and these results belong to the old
        // one.
        if (socket < 0 || socket != m_socket)
            continue;
        // Hang-ups and errors go to readSocket too, where recv tells which it is after any
        // remaining data is read.
        if (waiting[1].revents & (POLLIN | POLLHUP | POLLERR))
            readSocket();
        // Tested again because reading may have dropped the connection. Writing is tried without
        // looking at POLLOUT, as output may have arrived during the wait; a full socket just
        // leaves it buffered.
        if (m_socket >= 0 && m_output.length() > 0)
            writeSocket();
    }
}

void RemoteDebugger::connectNow(const std::string& host, uint16_t port)
{
    // The old connection goes without a closed event; the connect result is what the session
    // hears.
    dropConnection(false);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const std::string service = std::to_string(port);
    const int found = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
    if (found != 0) {
        TVgc::logMessage("debugger connection: %s cannot be resolved: %s\n", host.c_str(), gai_strerror(found));
        m_state = kClosed;
        post({DebuggerSocketEvent::kConnectResult, 1, 0, {}});
        return;
    }
    // One deadline covers all addresses, so a slow first address leaves less time for the next.
    const uint64_t deadline = steadyMs() + kConnectTimeoutMs;
    for (addrinfo* address = addresses; address && m_socket < 0; address = address->ai_next) {
        const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0)
            continue;
        // On a non-blocking socket EINPROGRESS is the normal start of a connect, which
        // waitConnected then follows to its end.
        const bool started = makeNonBlocking(socket)
                             && (::connect(socket, address->ai_addr, address->ai_addrlen) == 0 || errno == EINPROGRESS);
        if (started && waitConnected(socket, deadline))
            m_socket = socket;
        else
            closeSocket(socket);
    }
    freeaddrinfo(addresses);
    // Part of a frame left from the old connection must not run into the new stream.
    m_framer.reset();
    m_state = m_socket >= 0 ? kConnected : kClosed;
    post({DebuggerSocketEvent::kConnectResult, uint8_t(m_socket >= 0 ? 0 : 1), 0, {}});
}

bool RemoteDebugger::waitConnected(int socket, uint64_t deadlineMs)
{
    for (;;) {
        const uint64_t now = steadyMs();
        // This test also keeps the unsigned subtraction below from wrapping. With a deadline of
        // 5000 and now at 3200, poll waits 1800 ms, and after an interruption the rest is worked
        // out anew.
        if (now >= deadlineMs)
            return false;
        pollfd waiting{socket, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, int(deadlineMs - now));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        // A refused connect makes the socket writable too, so only SO_ERROR tells success from
        // failure.
        return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

void RemoteDebugger::readSocket()
{
    uint8_t buffer[16384];
    for (;;) {
        const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (count > 0) {
            // One read may hold several frames or part of one; the framer calls back for each
            // complete frame, with m_lock held by serve.
            const bool kept = m_framer.receive(buffer, size_t(count), [this](uint32_t type, const uint8_t* p, size_t n) {
                frameReceived(type, p, n);
            });
            if (!kept) {
                TVgc::logMessage("debugger connection: a frame longer than %u bytes closes the connection\n",
                                 debugger::kMaxPayloadLength);
                dropConnection(true);
                return;
            }
            continue;
        }
        // Everything available has been read, or a signal cut in; the next poll reports whatever
        // is left.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // Zero bytes means the debugger closed its end; any other error ends the connection in the
        // same way.
        dropConnection(true);
        return;
    }
}

void RemoteDebugger::writeSocket()
{
    while (m_socket >= 0 && m_output.length() > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // could end the process.
        const ssize_t count = ::send(m_socket, m_output.data(), m_output.length(), MSG_NOSIGNAL);
        if (count > 0) {
            // The socket may take less than offered: if it takes 60 of 100 bytes, the other 40 are
            // tried next.
            m_output.removeFront(size_t(count));
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // This sets m_socket to -1, which ends the loop.
        dropConnection(true);
    }
}

void RemoteDebugger::frameReceived(uint32_t type, const uint8_t* payload, size_t length)
{
    if (type == debugger::kSelectIsolate && length >= 4 && m_selectIsolate) {
        DebuggerPayloadReader reader(payload, length);
        // Selecting comes before the post, so the selection message itself lands in the queue of
        // the newly chosen session. An unknown number leaves the queue as it was.
        m_selectIsolate(reader.readU32());
    }
    post({DebuggerSocketEvent::kMessage, 0, type, std::vector<uint8_t>(payload, payload + length)});
}

void RemoteDebugger::dropConnection(bool tellClosed)
{
    if (m_socket < 0)
        return;
    closeSocket(m_socket);
    m_socket = -1;
    // Unsent bytes may begin in the middle of a frame, so they cannot go out on another
    // connection.
    m_output.reset();
    // The next connection starts with no isolate announced, so its first message from a numbered
    // isolate gets a prefix again.
    m_previousIsolate = 0;
    const bool wasConnected = m_state == kConnected || tellClosed;
    m_state = kClosed;
    if (tellClosed && wasConnected)
        post({DebuggerSocketEvent::kClosed, 0, 0, {}});
}

} // namespace coreplayer
