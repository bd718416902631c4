#pragma once

#include <cstdint>

namespace TVgc {

// What a timed span needs of a telemetry object; the telemetry subsystem
// provides the real one. The open-span count lives here because spans of
// several users nest on one object.
class TelemetryTarget {
public:
    virtual bool isActive() const = 0;
    virtual uint64_t clock() = 0;
    // flags: the span's flag byte, passed through to the session.
    virtual void reportSpan(const char* name, uint64_t startTime, uint8_t flags, uint64_t value) = 0;

    int32_t openSpans() const { return m_openSpans; }
    void spanOpened() { ++m_openSpans; }
    void spanClosed()
    {
        if (m_openSpans > 0)
            --m_openSpans;
    }

protected:
    ~TelemetryTarget() = default;

private:
    int32_t m_openSpans = 0;
};

} // namespace TVgc
