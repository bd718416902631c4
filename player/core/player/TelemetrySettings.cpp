#include "player/core/player/TelemetrySettings.h"

#include <charconv>
#include <cstring>

namespace coreplayer {

namespace {

bool readFlag(const char* value)
{
    return std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0;
}

void readNumber(const char* value, int32_t& out)
{
    const char* end = value + std::strlen(value);
    int32_t number = 0;
    const auto [at, error] = std::from_chars(value, end, number);
    if (error == std::errc() && at == end)
        out = number;
}

} // namespace

TelemetrySettings& TelemetrySettings::instance()
{
    static TelemetrySettings settings;
    return settings;
}

void TelemetrySettings::set(const char* key, const char* value)
{
    if (!key || !value)
        return;
    static constexpr struct {
        const char* key;
        bool TelemetrySettings::*flag;
    } kFlags[] = {
        {"SamplerEnabled", &TelemetrySettings::samplerEnabled},
        {"Dudud3ACapture", &TelemetrySettings::gpuCapture},
        {"DisplayObjectCapture", &TelemetrySettings::displayObjectCapture},
        {"CPUCapture", &TelemetrySettings::cpuCapture},
        {"ScriptObjectAllocationTraces", &TelemetrySettings::scriptObjectAllocationTraces},
        {"AllGCAllocationTraces", &TelemetrySettings::allGcAllocationTraces},
    };
    if (std::strcmp(key, "TelemetryAddress") == 0) {
        address = value;
    } else if (std::strcmp(key, "TelemetryPassword") == 0) {
        password = value;
    } else if (std::strcmp(key, "GCAllocationTracesThreshold") == 0) {
        readNumber(value, gcAllocationTracesThreshold);
    } else {
        for (const auto& flag : kFlags) {
            if (std::strcmp(key, flag.key) == 0)
                this->*flag.flag = readFlag(value);
        }
    }
}

} // namespace coreplayer
