#pragma once

// The core's side of the player's telemetry session: named values recorded
// while a session runs.

namespace razuvez {

class Telemetry {
public:
    virtual bool isActive() const = 0;
    // text: UTF-8, valid only during the call.
    virtual void recordText(const char* name, const char* text) = 0;

protected:
    ~Telemetry() = default;
};

} // namespace razuvez
