#pragma once

// What a telemetry session needs of the connection to its peer: the socket
// transport in a player, a recording one in tests.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

class TransportListener {
public:
    virtual ~TransportListener() = default;
    virtual void onConnected() = 0;
    // The connection failed or ended: the session stops for good.
    virtual void onDisconnected() = 0;
    virtual void onData(const uint8_t* bytes, size_t length) = 0;
};

class TelemetryTransport {
public:
    virtual ~TelemetryTransport() = default;
    virtual void setListener(TransportListener* listener) = 0;
    // Whether a connection attempt was started.
    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // Bytes written before the connection is up wait for it.
    virtual void write(const uint8_t* bytes, size_t length) = 0;
    virtual void flush() = 0;
    virtual size_t memorySize() const = 0;
    // Microseconds spent sending since the last call.
    virtual uint64_t takeTransmitTime() = 0;
    // Bytes written and not yet taken by the connection.
    virtual size_t queuedBytes() const { return 0; }
};

} // namespace coreplayer
