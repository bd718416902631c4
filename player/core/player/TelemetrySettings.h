#pragma once

// Where a player sends its telemetry and what it may capture. A player
// fills a record of its own while it is made: from ".telemetry.cfg", else
// "telemetry.cfg", in the application's bundle folder, else from the
// process-wide companion record that the shell fills at launch. A peer
// host switches telemetry on; without one every other setting is moot.
// Only the password's SHA-256 digest is kept, which is all the player
// compares; the text itself is never stored.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace coreplayer {

class FileManager;

class TelemetrySettings {
public:
    static constexpr int32_t kDefaultPort = 7934;
    static constexpr int32_t kDefaultAllocationTraceThreshold = 1024;
    using Digest = std::array<uint8_t, 32>;

    // The process-wide companion record, made on first use.
    static TelemetrySettings& companion();

    // One setting from its key, compared exactly; a null key or value, or
    // any other key, changes nothing. "TelemetryPasswordDigest" (the
    // digest in hex) is preferred to "TelemetryPassword".
    void set(const char* key, const char* value);
    // The lines of a settings file, keys matched by prefix without case;
    // "GCAllocationTracesThreshold" is not read from files.
    void applyFileText(const std::string& text);
    // The bundle folder's files, else the companion record.
    static TelemetrySettings readForPlayer(FileManager* files, const std::string& bundleFolder);

    bool hasPassword() const { return m_passwordDigest.has_value(); }
    const std::optional<Digest>& passwordDigest() const { return m_passwordDigest; }

    std::string host;
    int32_t port = kDefaultPort;
    bool samplerEnabled = false;
    bool gpuCapture = false;
    bool displayObjectCapture = false;
    bool cpuCapture = false;
    bool scriptObjectAllocationTraces = false;
    bool allGcAllocationTraces = false;
    int32_t gcAllocationTracesThreshold = kDefaultAllocationTraceThreshold;

private:
    void setAddress(const std::string& text);

    std::optional<Digest> m_passwordDigest;
    bool m_digestGiven = false;
};

// SHA-256 of the bytes.
TelemetrySettings::Digest telemetrySha256(const std::string& bytes);

} // namespace coreplayer
