#pragma once

// What the device and the script natives tell a telemetry session: metrics
// that are sent only when they change, named counts, and the typed records
// of 3D calls. The telemetry subsystem provides the real session; with none
// installed nothing is sent.

#include <cstdint>

namespace coreplayer {

class Context3DCallRecord;

class Context3DTelemetry {
public:
    virtual bool isActive() const = 0;
    // Whether 3D calls are captured as records.
    virtual bool captures3D() const = 0;
    // Sent only when the value differs from the one last sent under the id.
    virtual void sendMetric(int32_t id, const char* name, double value) = 0;
    virtual void sendUInt(const char* name, uint32_t value) = 0;
    virtual void sendText(const char* name, const char* text) = 0;
    virtual void sendRecord(const char* name, const Context3DCallRecord& record) = 0;

protected:
    ~Context3DTelemetry() = default;
};

// One 3D call as its record names it: the method and up to six numbers.
// The record classes of the capture fill it; while capture is off nobody
// builds one.
class Context3DCallRecord {
public:
    const char* method = "";
    int32_t count = 0;
    double values[6] = {};
};

} // namespace coreplayer
