#pragma once

#include <map>
#include <optional>
#include <string>

namespace host {

// The device's power sources as IOKit describes them: each source a
// dictionary of values by key. This machine's sources are the batteries
// (and uninterruptible supplies) of a sysfs power-supply folder, in name
// order; a source's "Current Capacity" is its charge in percent (the
// kernel's capacity, else its charge or energy now against full) and its
// "Max Capacity" 100. A folder that cannot be read has none.
class PowerSources {
public:
    static constexpr const char* kSystemFolder = "/sys/class/power_supply";

    explicit PowerSources(std::string folder = kSystemFolder) : m_folder(std::move(folder)) {}
    virtual ~PowerSources() = default;

    // The description of the first source; none when there is no source.
    virtual std::optional<std::map<std::string, float>> firstSourceDescription() const;

    static const PowerSources& current();
    // Sources that outlive their use; null brings the process's own back.
    static void install(const PowerSources* sources);

private:
    std::optional<std::map<std::string, float>> describe(const std::string& source) const;

    std::string m_folder;
};

} // namespace host
