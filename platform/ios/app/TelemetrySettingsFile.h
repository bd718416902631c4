#pragma once

#include <string>

namespace coreplayer {
class TelemetrySettings;
}

namespace vyr {

// The profiling settings an application is launched with: "key=value"
// lines of the file "telemetry.cfg" in the application's storage folder,
// each handed to the companion record of the telemetry settings, after
// what a companion application left. The application's own storage keeps
// them from other applications, which any shared place would not; a
// player still prefers the files of its bundle folder.
class TelemetrySettingsFile {
public:
    static constexpr const char* kFileName = "telemetry.cfg";

    // The storage folder of an application: the application-support
    // folder, the application id, then "Local Store"; empty without an
    // application-support folder.
    static std::string storageFolder(const std::string& applicationId);

    // Reads the folder's file into the settings. A missing file reads as
    // no settings; the system log names the address and never the password.
    static void read(const std::string& folder, coreplayer::TelemetrySettings& settings);
};

} // namespace vyr
