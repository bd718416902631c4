#pragma once

// The settings a profiling companion application leaves for the runtime:
// on the phone, a keyed item on a pasteboard. No companion runs beside
// this platform's runtime, so the source gives nothing unless a test
// installs one that does.

#include <string>
#include <utility>
#include <vector>

namespace host {

class CompanionSettingsSource {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    virtual ~CompanionSettingsSource() = default;
    // The item's keys and values, as UTF-8.
    virtual Entries entries() const { return {}; }

    static const CompanionSettingsSource& current();
    // Installs a source that outlives its use; null brings the empty one back.
    static void install(const CompanionSettingsSource* source);
};

} // namespace host
