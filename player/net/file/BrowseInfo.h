#pragma once

// One file dialog of the player's manager: it asks the system's pickers to
// show the dialog, waits for the answer (on a thread of its own or inside
// the player's modal section, as the pickers say), turns the answer into
// the file of its core and tells the object "select" or "cancel". The
// manager's idle step collects the answer and finishes the operation.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dialogs/FileDialogs.h"
#include "host/thread/TSafeThread.h"

namespace coreplayer {

class CorePlayer;
class FileListReceiver;
class FileReferenceCore;
class SaveTarget;
class SecurityContext;

class BrowseInfo {
public:
    enum State : int32_t {
        kCreated = 0,
        kRequested = 1,
        kAnswered = 2,
        kFilesChosen = 3,
        kOpenCancelled = 4,
        kDownloadChosen = 5,
        kDownloadCancelled = 6,
        kSaveChosen = 7,
        kSaveCancelled = 8,
    };
    static constexpr int32_t kThreadKind = 117;
    static constexpr uint32_t kStopWaitMs = 2000;

    BrowseInfo(CorePlayer& player, FileReferenceCore* core);
    // Stops the dialog's thread first.
    virtual ~BrowseInfo();
    BrowseInfo(const BrowseInfo&) = delete;
    BrowseInfo& operator=(const BrowseInfo&) = delete;

    // Shows the dialog and waits for its answer as the pickers say.
    void start();
    int32_t state() const { return m_state; }
    // On the player thread, once answered: the chosen files reach the core.
    virtual void collectResult() = 0;
    // The object hears the kind of event.
    virtual void finish(int32_t kind, int32_t code);

    // Null once the manager forgot the core.
    FileReferenceCore* core() const { return m_core; }
    void setCore(FileReferenceCore* core) { m_core = core; }
    void setInitialPath(std::string path) { m_initialPath = std::move(path); }
    void setTitle(std::string title) { m_title = std::move(title); }
    // The chosen destination of a save or download kind.
    virtual std::unique_ptr<SaveTarget> takeSaveTarget() { return nullptr; }
    // The cores of the chosen files, which then take part in the idle step.
    virtual std::vector<FileReferenceCore*> selectedCores() const;

protected:
    virtual void showDialog() = 0;
    // Sets the state to answered, or to the kind's cancel state.
    virtual void runDialog();
    void setState(int32_t state) { m_state = state; }
    host::FileDialogs& dialogs() const { return host::FileDialogs::current(); }

    CorePlayer& m_player;
    SecurityContext* m_securityContext;
    std::string m_initialPath;
    std::string m_title;

private:
    static void threadMain(host::TSafeThread& thread, void* self);

    FileReferenceCore* m_core;
    // Written by the dialog's thread.
    std::atomic<int32_t> m_state{kCreated};
    host::TSafeThread m_thread{kThreadKind};
};

// browse: one file to open; the first chosen path becomes the core's.
class OpenFileBrowse final : public BrowseInfo {
public:
    OpenFileBrowse(CorePlayer& player, FileReferenceCore* core, std::vector<host::DialogFilter> filters);
    void collectResult() override;

private:
    void showDialog() override;
    std::vector<host::DialogFilter> m_filters;
};

// Several files to open, for a list (no core) or a File's browse (its core):
// the receiver makes an object for each chosen path.
class FileListBrowse final : public BrowseInfo {
public:
    FileListBrowse(CorePlayer& player, FileReferenceCore* core, SecurityContext* context, FileListReceiver& receiver,
                   std::vector<host::DialogFilter> filters);
    // A dialog deleted before its end lets its receiver go.
    ~FileListBrowse() override;
    void collectResult() override;
    void finish(int32_t kind, int32_t code) override;
    std::vector<FileReferenceCore*> selectedCores() const override { return m_selected; }

private:
    void showDialog() override;
    FileListReceiver* m_receiver;
    std::vector<host::DialogFilter> m_filters;
    std::vector<FileReferenceCore*> m_selected;
};

// A folder: its path becomes the core's.
class DirectoryBrowse final : public BrowseInfo {
public:
    using BrowseInfo::BrowseInfo;
    void collectResult() override;

private:
    void showDialog() override {}
    void runDialog() override;
    std::string m_chosen;
};

// Where a download or a save goes.
class DestinationBrowse final : public BrowseInfo {
public:
    enum Purpose { kDownload, kSave };
    DestinationBrowse(CorePlayer& player, FileReferenceCore* core, Purpose purpose, std::string defaultName);
    ~DestinationBrowse() override;
    void collectResult() override;
    std::unique_ptr<SaveTarget> takeSaveTarget() override;

private:
    void showDialog() override;
    void runDialog() override;
    int32_t cancelState() const { return m_purpose == kDownload ? kDownloadCancelled : kSaveCancelled; }

    Purpose m_purpose;
    std::string m_defaultName;
    std::unique_ptr<SaveTarget> m_target;
};

} // namespace coreplayer
