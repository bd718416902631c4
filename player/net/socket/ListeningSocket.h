#pragma once

// The BSD socket helpers of listening sockets: a listening-socket record
// with bind, listen, accept and close, an owned address-info list, and the
// text and port of a socket's local or peer address. No state beyond the
// records; every call answers whether it worked.

#include <netdb.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace coreplayer {

class ListeningSocket {
public:
    static constexpr int kDefaultBacklog = 128;

    ListeningSocket() = default;
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    // Only while closed: a socket of the entry's family, type and protocol
    // (IPv6 ones restricted to IPv6), bound to its address.
    bool bindTo(const addrinfo* entry);
    // A backlog of 0 or less listens with 128.
    bool listen(int backlog);
    // The accepted descriptor, or -1.
    int accept();
    // Waits up to the time for a connection to accept; false on a time-out.
    bool waitForConnection(int milliseconds);
    bool close();

    bool isOpen() const { return m_fd != -1; }
    int descriptor() const { return m_fd; }
    // Takes over an open descriptor (the tests' fixtures).
    void adopt(int fd) { m_fd = fd; }
    bool localAddressText(std::string& out) const;
    int32_t localPort() const;

private:
    // Closed by the owner's thread while the accepting thread waits on it.
    std::atomic<int> m_fd{-1};
};

class AddressInfoHolder {
public:
    AddressInfoHolder() = default;
    ~AddressInfoHolder() { clear(); }
    AddressInfoHolder(const AddressInfoHolder&) = delete;
    AddressInfoHolder& operator=(const AddressInfoHolder&) = delete;

    // The first entry for the host and the port as a passive address (the
    // flags added to AI_PASSIVE); null, the holder empty, when none.
    const addrinfo* resolve(const char* host, int32_t port, int flags, int family, int socketType, int protocol);
    void clear();
    const addrinfo* first() const { return m_list; }

private:
    addrinfo* m_list = nullptr;
};

// The numeric address and port of the descriptor's own end or of its peer;
// empty and 0, false, for -1 or when the system cannot tell.
bool socketLocalAddress(int fd, std::string& text, int32_t& port);
bool socketPeerAddress(int fd, std::string& text, int32_t& port);

} // namespace coreplayer
