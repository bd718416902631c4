#pragma once

#include <string>
#include <string_view>

namespace vyr {

// The volumes the device has mounted, by the entries of its volumes folder.
class MountedVolumes {
public:
    static constexpr const char* kVolumesFolder = "/Volumes/";

    // Whether the text begins, without regard to ASCII case, with the name
    // of a mounted volume; hidden entries are no volumes. False when the
    // folder cannot be read.
    static bool startsWithMountedVolume(std::string_view text, const std::string& folder = kVolumesFolder);
};

} // namespace vyr
