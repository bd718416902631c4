// Telemetry settings files as the bundle holds them: decoded as settings
// files are, then read line by line into a record.

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/core/player/SettingsFiles.h"
#include "player/core/player/TelemetrySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    coreplayer::TelemetrySettings settings;
    settings.applyFileText(coreplayer::settings::decodeText(std::string(reinterpret_cast<const char*>(data), size)));
    // A port outside the range an address may give is a fault.
    if (settings.port < 1 || settings.port > 65535)
        __builtin_trap();
    return 0;
}
