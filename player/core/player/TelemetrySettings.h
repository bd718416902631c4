#pragma once

#include <cstdint>
#include <string>

namespace coreplayer {

// Where a profiling session sends its telemetry and what it captures; the
// process has one record, which the shell fills at launch.
class TelemetrySettings {
public:
    static constexpr int32_t kDefaultPort = 7934;
    static constexpr int32_t kDefaultAllocationTraceThreshold = 1024;

    static TelemetrySettings& instance();

    // One setting by its name; a name that is no setting is ignored, and
    // so is a number that does not read as one.
    void set(const char* key, const char* value);

    std::string address;
    std::string password;
    int32_t port = kDefaultPort;
    bool samplerEnabled = false;
    bool gpuCapture = false;
    bool displayObjectCapture = false;
    bool cpuCapture = false;
    bool scriptObjectAllocationTraces = false;
    bool allGcAllocationTraces = false;
    int32_t gcAllocationTracesThreshold = kDefaultAllocationTraceThreshold;
};

} // namespace coreplayer
