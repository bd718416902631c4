#pragma once

// The one connection to the debugger program, driven by a thread of its
// own: it connects (or takes a socket the listen mode accepted), writes
// what the sessions send and frames what arrives into events for the
// current session's queue. Sessions of several players share it; each
// send names its isolate, and a send from another isolate than the
// previous one is preceded by the isolate prefix message.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "host/thread/TSafeThread.h"
#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerFrameReader.h"

namespace coreplayer {

class DebuggerSocketEventQueue;
struct DebuggerSocketEvent;

class RemoteDebugger {
public:
    enum State : int32_t { kClosed = 0, kConnecting = 1, kConnected = 3 };
    // A connect to a host that does not answer gives up after this long
    // rather than waiting as long as the system would.
    static constexpr uint32_t kConnectTimeoutMs = 5000;
    static constexpr int32_t kThreadKind = 31;

    // Told on the I/O thread of a request to select an isolate, before the
    // request is queued, so that it reaches the selected session.
    using IsolateSelector = std::function<void(uint32_t isolate)>;

    RemoteDebugger();
    ~RemoteDebugger();
    RemoteDebugger(const RemoteDebugger&) = delete;
    RemoteDebugger& operator=(const RemoteDebugger&) = delete;

    // Starts the I/O thread (when it does not run) posting to the queue;
    // over an accepted socket the connection counts as made at once.
    bool start(DebuggerSocketEventQueue* queue, int acceptedSocket = -1);
    // The I/O thread connects and posts the connect result.
    void connect(const std::string& host, uint16_t port);
    void send(uint32_t isolate, const uint8_t* bytes, size_t count);
    // Wakes the I/O thread to write what was sent.
    void flush();
    State state() const;
    void close();

    void setEventQueue(DebuggerSocketEventQueue* queue);
    void setIsolateSelector(IsolateSelector selector);
    // Connects asked for since construction.
    int32_t connectAttempts() const { return m_connectAttempts.load(); }

private:
    static void threadEntry(host::TSafeThread& thread, void* self);
    void serve(host::TSafeThread& thread);
    void connectNow(const std::string& host, uint16_t port);
    bool waitConnected(int socket, uint64_t deadlineMs);
    void readSocket();
    void writeSocket();
    void frameReceived(uint32_t type, const uint8_t* payload, size_t length);
    // On the I/O thread: the socket goes; the sessions hear of it when the
    // connection had been made.
    void dropConnection(bool tellClosed);
    void post(DebuggerSocketEvent event);
    void wake();

    host::TSafeThread m_thread{kThreadKind};
    mutable std::recursive_mutex m_lock;
    int m_wakeFd = -1;
    int m_socket = -1;
    State m_state = kClosed;
    bool m_closeRequested = false;
    bool m_connectRequested = false;
    std::string m_connectHost;
    uint16_t m_connectPort = 0;
    DataRecorder m_output;
    DebuggerFrameReader m_framer;
    // The queue has a lock of its own: the agent changes it from the I/O
    // thread while it holds its session table, and sessions while they
    // hold it too, so taking it never waits for the connection's lock.
    std::mutex m_queueLock;
    DebuggerSocketEventQueue* m_queue = nullptr;
    IsolateSelector m_selectIsolate;
    uint32_t m_previousIsolate = 0;
    std::atomic<int32_t> m_connectAttempts{0};
};

} // namespace coreplayer
