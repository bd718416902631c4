#pragma once

#include <cstdint>

namespace TVgc {

class TelemetryTarget;

// Times the scope it lives in and reports it under a dotted name when it ends.
// A null target makes the span do nothing. The flag byte travels with the
// report.
class TelemetrySpan {
public:
    TelemetrySpan(const char* name, TelemetryTarget* target, uint64_t value = 0, uint8_t flags = 0);
    ~TelemetrySpan();
    TelemetrySpan(const TelemetrySpan&) = delete;
    TelemetrySpan& operator=(const TelemetrySpan&) = delete;

private:
    uint8_t m_flags;
    uint64_t m_value;
    const char* m_name;
    uint64_t m_startTime;
    TelemetryTarget* m_target;
};

} // namespace TVgc
