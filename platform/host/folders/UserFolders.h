#pragma once

#include <string>

namespace host {

// The folders the phone gives every application, as far as the runtime asks
// for them: the application-support folder and the documents folder. This
// machine's application-support folder is the user's data folder,
// "$XDG_DATA_HOME" (when that is an absolute path) or "$HOME/.local/share",
// and it keeps the documents in "vyr/Documents" there; they may not exist
// yet.
class UserFolders {
public:
    virtual ~UserFolders() = default;
    // False when there is no data folder.
    virtual bool applicationSupportFolder(std::string& path) const;
    // False when there is no data folder to put it in.
    virtual bool documentsFolder(std::string& path) const;

    static const UserFolders& current();
    // Folders that outlive their use; null brings the process's own back.
    static void install(const UserFolders* folders);
};

} // namespace host
