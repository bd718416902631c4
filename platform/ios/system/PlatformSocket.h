#pragma once

// A stream (TCP) socket. It connects on the calling thread, which may be
// another than its owner's: the owner stops a connect by close or by the
// aborting mark, which the connect sees within a poll slice. A descriptor
// that a connect is using is closed by the connect itself, never under it.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/ios/system/PlatformSocketAddress.h"

namespace vyr {

class PlatformSocket {
public:
    static constexpr int kConnectSliceMs = 50;

    PlatformSocket() = default;
    // Closes before the lock goes.
    ~PlatformSocket();
    PlatformSocket(const PlatformSocket&) = delete;
    PlatformSocket& operator=(const PlatformSocket&) = delete;

    bool isOpen() const { return m_fd.load() != -1; }
    // Tries the resolved addresses in order; flags bit 0 leaves Nagle's
    // algorithm on.
    bool connectToHost(const char* host, int32_t port, int32_t flags);
    // Fills the local address only.
    bool connectToAddress(const PlatformSocketAddress& address);
    // Takes over a connected descriptor, from an accepting listener.
    void adoptDescriptor(int fd);
    bool close();
    // An orderly close by the peer reads as -1 while blocking, 0 after.
    int32_t read(void* buffer, int32_t size);
    int32_t write(const void* bytes, int32_t length);
    bool setNonBlocking();
    // The pending error, or -1 when it cannot be asked (a closed socket).
    int32_t socketError() const;
    // 1 readable, 0 not (or closed), -1 when the poll failed.
    int32_t waitReadable() const;
    bool localAddress(char* text, int32_t size, int32_t* family) const;
    bool remoteAddress(char* text, int32_t size, int32_t* family) const;
    int32_t localPort() const;
    int32_t remotePort() const;

    void setAborting(bool on) { m_aborting.store(on); }
    bool aborting() const { return m_aborting.load(); }
    bool blocking() const { return m_blocking; }
    int fd() const { return m_fd.load(); }
    const PlatformSocketAddress& peer() const { return m_peer; }
    const PlatformSocketAddress& local() const { return m_local; }

private:
    // Claims the new descriptor for a connect; false when the owner
    // stopped it first.
    bool beginConnect(int fd);
    // Keeps the connected descriptor, or closes it when the connect failed
    // or the owner closed meanwhile.
    bool endConnect(int fd, bool connected);
    bool connectDescriptor(int fd, const sockaddr* address, socklen_t length);
    bool connectStopped() const { return m_aborting.load() || m_closeRequested.load(); }
    void recordLocal(int fd);
    bool closeDescriptor(int fd);

    std::atomic<bool> m_aborting{false};
    std::atomic<int> m_fd{-1};
    bool m_blocking = true;
    PlatformSocketAddress m_peer;
    PlatformSocketAddress m_local;
    std::mutex m_closeLock;
    bool m_connecting = false;
    std::atomic<bool> m_closeRequested{false};
};

} // namespace vyr
