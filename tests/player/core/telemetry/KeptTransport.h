#pragma once

// A transport that is always up and keeps every byte the session sends.

#include <cstdint>
#include <functional>
#include <vector>

#include "player/core/telemetry/TelemetryTransport.h"

namespace coreplayer::telemetry_test {

class KeptTransport : public TelemetryTransport {
public:
    void setListener(TransportListener* listener) override { this->listener = listener; }
    bool connect() override { return true; }
    void disconnect() override {}
    bool isConnected() const override { return true; }
    void write(const uint8_t* bytes, size_t length) override
    {
        sent.insert(sent.end(), bytes, bytes + length);
        if (onWrite)
            onWrite();
    }
    void flush() override {}
    size_t memorySize() const override { return 0; }
    uint64_t takeTransmitTime() override { return 0; }
    std::vector<uint8_t> sent;
    TransportListener* listener = nullptr;
    // Run after each write, for tests of what happens meanwhile.
    std::function<void()> onWrite;
};

} // namespace coreplayer::telemetry_test
