#pragma once

#include <string>

namespace host {

// The folders the phone gives every application, as far as the runtime asks
// for them: the documents folder. This machine keeps it in the user's data
// folder, "$XDG_DATA_HOME/vyr/Documents" (when that is an absolute path) or
// "$HOME/.local/share/vyr/Documents"; it may not exist yet.
class UserFolders {
public:
    virtual ~UserFolders() = default;
    // False when there is no data folder to put it in.
    virtual bool documentsFolder(std::string& path) const;

    static const UserFolders& current();
    // Folders that outlive their use; null brings the process's own back.
    static void install(const UserFolders* folders);
};

} // namespace host
