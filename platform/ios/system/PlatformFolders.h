#pragma once

#include <optional>
#include <string>

namespace razuvez {
class String;
class Toplevel;
} // namespace razuvez

namespace vyr {

// The folders the runtime asks the device about: where the user's shared
// application data lives and which folder relative paths start from.
class PlatformFolders {
public:
    // The user's first application-support folder; none without one.
    static std::optional<std::string> applicationSupportPath();
    // The process's current folder, the user's home folder when that is the
    // root; none when the device cannot tell.
    static std::optional<std::string> currentDirectoryPath();

    // The same as script strings; null for none.
    static razuvez::String* applicationSupportDirectory(razuvez::Toplevel* toplevel);
    static razuvez::String* currentDirectoryString(razuvez::Toplevel* toplevel);
};

} // namespace vyr
