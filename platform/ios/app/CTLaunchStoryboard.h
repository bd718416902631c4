#pragma once

// The launch storyboard the info dictionary names, when it loads: its
// compiled folder "<name>.storyboardc" in the bundle holds an Info.plist
// naming the designated entry point's controller.

#include <optional>
#include <string>

namespace host {
class Bundle;
}

namespace vyr {

struct CTLaunchStoryboard {
    static constexpr const char* kNameKey = "UILaunchStoryboardName";
    static constexpr const char* kEntryPointKey = "UIStoryboardDesignatedEntryPointIdentifier";

    std::string name;
    // Empty when the storyboard names none.
    std::string entryPoint;

    // None without a bundle, without the key, or when the storyboard's
    // Info.plist cannot be read.
    static std::optional<CTLaunchStoryboard> load(const host::Bundle* bundle);
};

} // namespace vyr
