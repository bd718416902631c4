// The telemetry peer's bytes as they arrive: fed into a started session in
// reads cut by the first byte, parsed by its ring reader and handed to its
// command table, whose answers go to a transport that drops them.

#include <cstddef>
#include <cstdint>

#include "player/core/telemetry/Telemetry.h"

namespace {

class DroppingTransport : public coreplayer::TelemetryTransport {
public:
    void setListener(coreplayer::TransportListener* listener) override { this->listener = listener; }
    bool connect() override { return true; }
    void disconnect() override {}
    bool isConnected() const override { return true; }
    void write(const uint8_t*, size_t) override {}
    void flush() override {}
    size_t memorySize() const override { return 0; }
    uint64_t takeTransmitTime() override { return 0; }

    coreplayer::TransportListener* listener = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    DroppingTransport transport;
    coreplayer::Telemetry session(transport);
    session.start();
    const size_t read = size_t(data[0]) + 1;
    for (size_t at = 1; at < size && session.connected(); at += read) {
        const size_t count = at + read <= size ? read : size - at;
        transport.listener->onData(data + at, count);
        session.processCommands();
    }
    session.sendString(".after", "commands");
    session.flush();
    return 0;
}
