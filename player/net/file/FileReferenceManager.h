#pragma once

// The player's file references: every core it made and has not forgotten,
// the ones that take part in its idle step, and the one file dialog that
// may be open at a time. Player thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "host/dialogs/FileDialogs.h"

namespace coreplayer {

class BrowseInfo;
class CorePlayer;
class FileListReceiver;
class FileReferenceCore;
class FileReferenceOwner;
class SecurityContext;

class FileReferenceManager {
public:
    explicit FileReferenceManager(CorePlayer& player);
    // Deletes the dialog in progress, the cores whose objects are gone and
    // those whose owners let them go; a core another object still has is
    // left to it, its player forgotten.
    virtual ~FileReferenceManager();
    FileReferenceManager(const FileReferenceManager&) = delete;
    FileReferenceManager& operator=(const FileReferenceManager&) = delete;

    CorePlayer& player() const { return m_player; }

    // A new core for the object, listed until the object forgets it.
    FileReferenceCore* create(FileReferenceOwner* owner);
    // Unlisted (and out of a dialog that works for it); the caller deletes it.
    void forget(FileReferenceCore* core);
    // Takes part in the idle step, at its front.
    void activate(FileReferenceCore* core);
    void deactivate(FileReferenceCore* core);
    bool isActive(const FileReferenceCore* core) const;
    FileReferenceCore* findByTransferId(int32_t id) const;
    // The core whose download stream has the id.
    FileReferenceCore* findByStreamId(uint64_t id) const;

    // The one dialog; null while none is open.
    BrowseInfo* browse() const { return m_browse.get(); }
    // False while a dialog is open; else the dialog starts.
    bool startBrowse(std::unique_ptr<BrowseInfo> dialog);

    // The dialogs' starts: false (or -1) while a dialog is open. The core's
    // object is held until the dialog's event, and its path is where the
    // dialog begins.
    bool browse(FileReferenceCore& core, std::vector<host::DialogFilter> filters);
    // Several files for a list, in the sandbox that asked; the list is held
    // until the dialog's event.
    bool browseList(FileListReceiver& list, SecurityContext* context, std::vector<host::DialogFilter> filters);
    enum BrowseKind : int32_t { kBrowseDirectory = 0, kBrowseOpen = 1, kBrowseSave = 3, kBrowseOpenMultiple = 4 };
    // File's browses; the files of kBrowseOpenMultiple go to the receiver.
    bool browseForFile(int32_t kind, FileReferenceCore& core, const std::string& title,
                       std::vector<host::DialogFilter> filters, FileListReceiver* receiver = nullptr);
    int32_t save(FileReferenceCore& core, const std::string& defaultName);
    // Codes of download.
    enum DownloadCode : int32_t {
        kDownloadStarted = 1,
        kDialogOpen = -1,
        kNotHttp = -2,
        kNoFileName = -3,
        kBadFileName = -4,
    };
    // The URL resolved against the root of the core's sandbox; without a
    // default name the URL's last segment, before its query, is offered.
    int32_t download(FileReferenceCore& core, const std::string& url, const std::string& defaultName);

    // Once a tick: the dialog's answer, then every active core's transfer,
    // progress, load and save. A core whose object went is deleted.
    void idle();

private:
    void finishDialog();

    CorePlayer& m_player;
    std::unique_ptr<BrowseInfo> m_browse;
    std::list<FileReferenceCore*> m_references;
    std::list<FileReferenceCore*> m_active;
};

} // namespace coreplayer
