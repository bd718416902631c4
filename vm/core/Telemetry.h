#pragma once

// The core's side of the player's telemetry session: named values recorded
// while a session runs.

#include <cstdint>

namespace razuvez {

class Telemetry {
public:
    virtual bool isActive() const = 0;
    // text: UTF-8, valid only during the call.
    virtual void recordText(const char* name, const char* text) = 0;
    // A memory figure of the session, in KiB.
    virtual void recordMemoryMetric(const char* name, uint32_t kib) = 0;

protected:
    ~Telemetry() = default;
};

} // namespace razuvez
