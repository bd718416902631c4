#pragma once

#include <string>

namespace host {

// The folders the phone gives every application, in one container folder:
// "$XDG_DATA_HOME/vyr" (when that is an absolute path, else
// "$HOME/.local/share/vyr") holds Documents, Library/Application Support,
// Library/Caches and tmp. They may not exist yet. The runtime's temporary
// items live in the container's tmp, never in a folder other users share.
class ApplicationContainer {
public:
    virtual ~ApplicationContainer() = default;
    // False when there is no data folder.
    virtual bool rootFolder(std::string& path) const;

    bool documentsFolder(std::string& path) const;
    bool applicationSupportFolder(std::string& path) const;
    bool cachesFolder(std::string& path) const;
    bool temporaryFolder(std::string& path) const;
    // Application Support/<application id>/Local Store.
    bool storageFolder(const std::string& applicationId, std::string& path) const;

    static const ApplicationContainer& current();
    // A container that outlives its use; null brings the process's own back.
    static void install(const ApplicationContainer* container);

private:
    bool folderInRoot(const char* relative, std::string& path) const;
};

// The text in Unicode normalisation form C; invalid UTF-8 comes back unchanged.
std::string normalizedFormC(const std::string& text);

// The backup flag of an item: an extended attribute, or a sidecar file
// "<name>.exclude_from_backup" beside it where the file system refuses user
// attributes.
bool setExcludedFromBackup(const std::string& path, bool excluded);
bool isExcludedFromBackup(const std::string& path);

} // namespace host
