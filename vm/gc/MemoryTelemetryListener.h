#pragma once

#include <cstddef>

namespace TVgc {

// Where memory held outside the collector is reported while a telemetry
// session runs; the telemetry subsystem provides the real one and decides
// how to aggregate. Reports come from the thread that owns the collector.
class MemoryTelemetryListener {
public:
    // name: the dotted category name, empty for memory no category covers.
    virtual void allocationReported(const void* object, const char* name, size_t bytes) = 0;
    virtual void releaseReported(const void* object, size_t bytes) = 0;
    virtual void bitmapDataUpdated(const void* object) = 0;
    virtual void bitmapDataRemoved(const void* object) = 0;

protected:
    ~MemoryTelemetryListener() = default;
};

} // namespace TVgc
