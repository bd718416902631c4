#pragma once

// A pair of platform socket streams to one host, plain or TLS, for the
// streaming connection layer. One thread reads while another writes; a
// close from a third never waits for either: it interrupts the streams,
// and whichever of them lets go last frees them. No lock is held while a
// call waits.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "host/cfnetwork/SocketStreamPair.h"

namespace vyr {

class CFStreamSocketPair {
public:
    // The streaming layer's code for a secure connection.
    static constexpr int32_t kSecureConnection = 10;
    static constexpr uint32_t kPollMs = 20;

    CFStreamSocketPair() = default;
    ~CFStreamSocketPair() { close(); }
    CFStreamSocketPair(const CFStreamSocketPair&) = delete;
    CFStreamSocketPair& operator=(const CFStreamSocketPair&) = delete;

    bool open(const char* host, int32_t port);
    // TLS with the peer's chain and host name verified: 10, or 0 when the
    // pair could not be opened or made secure. A peer that fails the
    // checks shows as a read or write error.
    int32_t openSecure(const char* host, int32_t port);
    // The same, waiting for the handshake: 10 once it succeeded, else the
    // streaming layer's code of what failed (0 the connection, 1 the TLS
    // set-up, 2 an expired certificate, 3 another fault of the chain, 4 a
    // name that does not match, 5 a revoked certificate, 6 an unknown
    // issuer, 7 the handshake itself, 9 no TLS here). The pair is closed
    // unless it succeeded. The handshake is given up (0) once stopped()
    // says so; it is asked every 20 ms.
    int32_t openSecureChecked(const char* host, int32_t port, const std::function<bool()>& stopped = {});
    // The code of a failed handshake's error as the streams report it.
    static int32_t tlsResultCode(int32_t streamError);
    // Waits while the streams open; the bytes read, 0 when none are there
    // (after a pause of 20 ms), -1 once closed, ended or failed.
    int32_t read(uint8_t* buffer, int32_t size);
    // The bytes written, 0 when the stream takes none now, -1 on error.
    int32_t write(const uint8_t* bytes, int32_t length);
    int32_t close();

private:
    std::shared_ptr<host::SocketStreamPair> streams();
    void adopt(std::shared_ptr<host::SocketStreamPair> streams);

    // Guards only the pointer: each call works on its own reference.
    std::mutex m_lock;
    std::shared_ptr<host::SocketStreamPair> m_streams;
    std::atomic<bool> m_closed{true};
};

} // namespace vyr
