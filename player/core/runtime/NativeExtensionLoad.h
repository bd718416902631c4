#pragma once

// One native extension as the packaged application chose it for this
// device: what the launch hands the shell's loader.

#include <optional>
#include <string>

namespace coreplayer {

struct NativeExtensionLoad {
    std::string extensionId;
    std::string folder;
    std::string folderUrl;
    std::string platformName;
    bool isAppDeployed = false;
    std::string nativeLibName;
    std::string initializerName;
    std::optional<std::string> finalizerName;

    bool operator==(const NativeExtensionLoad&) const = default;
};

} // namespace coreplayer
