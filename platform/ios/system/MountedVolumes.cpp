/*
 * Checks whether a text starts with the name of a volume by reading the entries of a folder and
 * comparing each with the start of the text.
 */
#include "platform/ios/system/MountedVolumes.h"

#include <dirent.h>
#include <strings.h>

#include <cerrno>
#include <cstring>

namespace vyr {

namespace {

// The length test comes first because a string_view need not end in a null.
bool beginsWithIgnoringCase(std::string_view text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return length <= text.size() && strncasecmp(text.data(), prefix, length) == 0;
}

} // namespace

bool MountedVolumes::startsWithMountedVolume(std::string_view text, const std::string& folder)
{
    DIR* entries = opendir(folder.c_str());
    if (!entries)
        return false;
    bool found = false;
    bool readFailed = false;
    while (!found) {
        // readdir returns null both at the end and on failure; errno, cleared before each call,
        // tells them apart.
        errno = 0;
        const dirent* entry = readdir(entries);
        if (!entry) {
            readFailed = errno != 0;
            break;
        }
        found = entry->d_name[0] != '.' && beginsWithIgnoringCase(text, entry->d_name);
    }
    // A folder that could not be read to the end has no volumes to offer.
    const bool closed = closedir(entries) == 0;
    return found && closed && !readFailed;
}

} // namespace vyr
