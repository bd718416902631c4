#pragma once

// What the device and the script natives tell a telemetry session: metrics
// that are sent only when they change, named counts, and the typed records
// of 3D calls. The player's telemetry is the real session; without one
// nothing is sent.

#include <cstdint>

namespace coreplayer {

class TelemetryRecord;

// A record member naming a script object: it travels as the identity the
// session gives the object.
struct RecordedObject {
    const void* object;
};

class Context3DTelemetry {
public:
    virtual bool isActive() const = 0;
    // Whether 3D calls are captured as records.
    virtual bool captures3D() const = 0;
    // Sent only when the value differs from the one last sent under the id.
    virtual void sendMetric(int32_t id, const char* name, double value) = 0;
    virtual void sendUInt(const char* name, uint32_t value) = 0;
    virtual void sendText(const char* name, const char* text) = 0;
    // The identity records give the object, the same in every record about
    // it while it lives; 0 for none.
    virtual uint64_t recordId(const void* object) const = 0;
    // Writes the record under the name before returning; the name is one
    // of the fixed names of the calls.
    virtual void sendRecord(const char* name, TelemetryRecord& record) = 0;

protected:
    ~Context3DTelemetry() = default;
};

namespace context3d_records {

template <typename Member>
const Member& member(const Context3DTelemetry&, const Member& value)
{
    return value;
}

inline uint64_t member(const Context3DTelemetry& telemetry, RecordedObject value)
{
    return value.object ? telemetry.recordId(value.object) : 0;
}

} // namespace context3d_records

// Whether the session is active and captures 3D calls.
inline bool capturesCalls(const Context3DTelemetry* telemetry)
{
    return telemetry && telemetry->isActive() && telemetry->captures3D();
}

// The record of one 3D call, built on the stack and sent under its name
// only while the session captures 3D calls: otherwise nothing is built.
template <typename Record, typename... Members>
void recordCall(Context3DTelemetry* telemetry, const char* name, const Members&... members)
{
    if (!capturesCalls(telemetry))
        return;
    Record record(context3d_records::member(*telemetry, members)...);
    telemetry->sendRecord(name, record);
}

} // namespace coreplayer
