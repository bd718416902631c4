#pragma once

// One native extension chosen for this device: the platform entry of its
// descriptor that the launch loads.

#include <optional>
#include <string>

namespace vyr {

struct ExtensionInfo {
    // Also the name of the extension's folder.
    std::string extensionId;
    std::string nativeLibName;
    std::string initializerName;
    std::optional<std::string> finalizerName;
    // "iPhone-ARM" or "default".
    std::string platformName;
    bool isAppDeployed = false;

    bool operator==(const ExtensionInfo&) const = default;
};

} // namespace vyr
