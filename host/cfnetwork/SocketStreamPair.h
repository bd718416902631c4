#pragma once

// The platform's pair of read and write streams to one host. Opening
// returns at once; the connection (and the TLS handshake when the pair was
// made secure) goes on while the status is asked, which says "opening"
// until it is done. Reads and writes block until they move at least one
// byte, the end or an error; one thread may read while another writes, and
// a third may interrupt both.

#include <cstdint>

namespace host {

enum class StreamStatus { NotOpen, Opening, Open, AtEnd, Closed, Error };

class SocketStreamPair {
public:
    virtual ~SocketStreamPair() = default;

    virtual bool open() = 0;
    // Before the connection is up: TLS with the chain and the host name
    // verified. False once it is too late.
    virtual bool setNegotiatedTls() = 0;
    virtual StreamStatus status() = 0;
    virtual bool hasBytesAvailable() = 0;
    virtual bool canAcceptBytes() = 0;
    // Bytes moved, 0 at the end, -1 on error.
    virtual int64_t read(uint8_t* buffer, int64_t size) = 0;
    virtual int64_t write(const uint8_t* bytes, int64_t length) = 0;
    // The error that put the pair in the error status, 0 for none: the
    // verifier's code for a refused chain, else the system's or the TLS
    // library's.
    virtual int32_t error() const = 0;
    // Whether the connection got as far as its TLS handshake.
    virtual bool reachedTls() const { return false; }
    // From any thread: ends the connection so that a read or write waiting
    // on it returns at once (as an error); close() still frees the pair.
    virtual void interrupt() = 0;
    virtual void close() = 0;
};

} // namespace host
