#pragma once

// The platform's stream connection: name resolution and the blocking
// connect run on an I/O thread of the connection's own, and everything the
// owner sees (mode changes, received bytes, progress) happens in pump, on
// the player thread. The I/O thread reports only its result.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "host/thread/TSafeThread.h"
#include "platform/ios/system/PlatformSocket.h"
#include "platform/ios/system/PlatformSocketAddress.h"
#include "player/core/player/BufferedConnection.h"

namespace vyr {

class ThreadedSocketConnection : public coreplayer::BufferedConnection {
public:
    static constexpr int32_t kIoThreadKind = 112;
    static constexpr uint64_t kConnectLimitMs = 15000;
    static constexpr uint32_t kStopWaitMs = 2000;
    static constexpr int32_t kSmallReadBytes = 1024;
    static constexpr int32_t kLargeReadBytes = 65536;
    // Content up to this SWF version reads in small pieces.
    static constexpr int32_t kLastSmallReadVersion = 8;

    ThreadedSocketConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player);
    // An accepted connection, open from the start.
    ThreadedSocketConnection(coreplayer::PlayerAsyncTaskList& list, coreplayer::CorePlayer* player, int connectedFd);
    // Stops a connect in progress and waits for the I/O thread to end.
    ~ThreadedSocketConnection() override;

    // Not deleted while the I/O thread still connects, nor while its turn
    // runs: the owner's script may close it and start a load that purges
    // finished tasks meanwhile.
    bool isFinished() const override;
    void onCancel() override { closeSocket(); }

    // Both refuse unless the connection is closed and no connect runs.
    bool connect(const char* host, int32_t port) override;
    bool connectToAddress(const PlatformSocketAddress& address, const char* host, int32_t port);
    // Applies the connect's result, ends a connect that took too long,
    // sends what is queued and delivers one read.
    virtual void pump();
    // The network timer's turn.
    void service() override;

    void onConnectResult(bool) override {}
    void onClosed() override {}
    void onOutputProgress(uint32_t, uint32_t) override {}
    void onIncomingData(int32_t, const uint8_t*, int32_t) override {}
    const char* requestedHost() const override { return m_hostName.c_str(); }
    int32_t requestedPort() const override { return m_port; }
    int32_t send(const uint8_t* data, int32_t count) override { return m_socket.write(data, count); }
    // Also stops a connect that is trying further addresses.
    void closeSocket() override;
    bool localAddress(char* text, int32_t size) override { return m_socket.localAddress(text, size, nullptr); }
    bool remoteAddress(char* text, int32_t size) override { return m_socket.remoteAddress(text, size, nullptr); }
    int32_t localPort() override { return m_socket.localPort(); }
    int32_t remotePort() override { return m_socket.remotePort(); }

    // After a connect by name, the peer's address once connected.
    const PlatformSocketAddress& address() const { return m_address; }
    bool connectRunning() const { return m_ioThread.isRunning(); }
    const PlatformSocket& socket() const { return m_socket; }

protected:
    // What receiveInto answers when nothing can be read yet and the
    // connection stays open.
    static constexpr int32_t kNothingYet = -2;

    // On the I/O thread once the socket connected, before it becomes
    // non-blocking: a subclass secures the connection here. False fails
    // the connect.
    virtual bool finishConnect() { return true; }
    // 1 when receiveInto has bytes to give, 0 when not, -1 when the poll failed.
    virtual int32_t readableState() const { return m_socket.waitReadable(); }
    // Bytes read, kNothingYet, or anything else below 1 for a connection
    // that ended.
    virtual int32_t receiveInto(uint8_t* buffer, int32_t size) { return m_socket.read(buffer, size); }
    PlatformSocket& ownSocket() { return m_socket; }
    // A subclass whose I/O thread reads its members stops the thread in
    // its own destructor, once it closed.
    void waitForConnectThread();

private:
    static void connectStep(host::TSafeThread& thread, void* self);
    bool startConnect(int32_t mode);
    bool connectOnThisThread();
    bool connectTookTooLong() const;
    void applyPendingState();
    void receive();
    int32_t readBytes() const;

    // First, so that it outlives every member its thread touches.
    host::TSafeThread m_ioThread{kIoThreadKind};
    bool m_byAddress = false;
    PlatformSocket m_socket;
    std::string m_hostName;
    PlatformSocketAddress m_address;
    int32_t m_port = -1;
    std::atomic<int32_t> m_pendingState{-1};
    std::atomic<bool> m_connectStarted{false};
    std::atomic<uint64_t> m_connectStartMs{0};
    std::vector<uint8_t> m_readBuffer;
    bool m_inService = false;
};

} // namespace vyr
