#pragma once

// The native peer of every object that stands for a user's file: the
// file's identity, what an upload sends, the sandbox that asked for the
// current operation, the guard that lets one operation run at a time, and
// the events that report an operation's progress and end to the object
// (FileReferenceOwner). Created and polled by the player's
// FileReferenceManager, on the player thread.

#include <cstdint>
#include <memory>
#include <string>

#include "player/net/UrlResolution.h"
#include "player/net/file/FileLoadSave.h"
#include "player/net/file/FileReferenceOwner.h"
#include "player/net/file/PlatformFileTransfer.h"

namespace coreplayer {

class CorePlayer;
class DownloadLoader;
class FileBytes;
class PolicyCheckRequest;
class SaveTarget;
class SecurityContext;

class FileReferenceCore : private UploadListener {
public:
    // The operation in progress.
    enum Operation : int32_t {
        kNoOperation = 0,
        kDownloadOperation = 1,
        kBrowseOrUploadOperation = 2,
        kLoadOperation = 3,
        kSaveOperation = 4,
    };
    // The events an operation raises (dispatchEvent's kind).
    enum EventKind : int32_t {
        kFilesSelected = 0,
        kDialogCancelled = 1,
        kDestinationSelected = 2,
        kDownloadOpened = 3,
        kDownloadFailed = 4,
        kDownloadComplete = 5,
        kUploadOpened = 6,
        kUploadFailed = 7,
        kUploadComplete = 8,
    };
    // Failure codes of kinds 4 and 7.
    static constexpr int32_t kSecurityFailure = -6;
    static constexpr int32_t kIOFailure = -7;
    // How the file was obtained.
    enum AccessFlag : uint8_t {
        kChosenToOpen = 0x01,
        kLoadable = 0x02,
        kChosenAsDestination = 0x04,
        kFileSystemItem = 0x08,
    };
    static constexpr int32_t kFileIOErrorId = 2038;
    static constexpr int32_t kLoadRefusedId = 2048;
    static constexpr int32_t kUploadRefusedId = 2049;

    FileReferenceCore(CorePlayer* player, FileReferenceOwner* owner);
    virtual ~FileReferenceCore();
    FileReferenceCore(const FileReferenceCore&) = delete;
    FileReferenceCore& operator=(const FileReferenceCore&) = delete;

    CorePlayer* player() const { return m_player; }
    // The player goes first: what works for it stops.
    void forgetPlayer();
    // Null once the object went.
    FileReferenceOwner* owner() const { return m_owner; }
    void forgetOwner() { m_owner = nullptr; }

    // ---- The file ----
    // Empty when no file is known.
    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }
    // The name from the path's last '/' or ':'.
    void setPath(const std::string& path);
    void setName(const std::string& name) { m_name = name; }
    // Forgets the file, its flags and a cancel request.
    void resetFileInfo();
    // The name's text from its last '.', the dot included; empty when the
    // name has none.
    std::string fileType() const;
    uint8_t accessFlags() const { return m_accessFlags; }
    void setAccessFlags(uint8_t flags) { m_accessFlags = flags; }

    // ---- The operation ----
    int32_t activeOperation() const { return m_activeOperation; }
    // False while another operation runs.
    bool tryBeginOperation(int32_t operation);
    void endOperation() { m_activeOperation = kNoOperation; }
    bool cancelRequested() const { return m_cancelRequested; }
    // The script's cancel: the transfer, the download, the load and the
    // save stop, and nothing more is told of them.
    void cancel();
    SecurityContext* securityContext() const { return m_securityContext; }
    void setSecurityContext(SecurityContext* context) { m_securityContext = context; }
    // The target of the current upload or download.
    const UrlResolution& url() const { return m_url; }
    void setUrl(const UrlResolution& url) { m_url = url; }
    int32_t transferId() const { return m_transferId; }
    uint64_t streamId() const { return m_streamId; }
    void setStreamId(uint64_t id) { m_streamId = id; }
    // The process's one counter of upload and download checks.
    static int32_t nextTransferId();
    void takeTransferId() { m_transferId = nextTransferId(); }

    // ---- Events ----
    void holdScriptObject();
    void releaseHeld();
    // The event of the kind, in the sandbox of the operation; a closing
    // event clears the operation.
    void dispatchEvent(int32_t kind, int32_t code);
    // Kept for the next idle step's progress event.
    void publishProgress(uint32_t done, uint32_t total);
    void flushProgress();

    // ---- Uploads ----
    // What the upload sends; the natives fill it before authorizeUpload.
    UploadRequest& upload() { return m_upload; }
    // The policy check of the target; its answer starts the transfer.
    void authorizeUpload();
    // The idle step's look at the transfer.
    void pollTransfer();
    void cancelTransfer();
    bool uploading() const { return m_uploading; }

    // ---- Downloads ----
    // The loader of the download in progress, null without one.
    DownloadLoader* download() const { return m_download; }
    void setDownload(DownloadLoader* loader) { m_download = loader; }
    // Fails the open download stream, when there is one.
    void closeDownload();

    // ---- Load and save ----
    // False while a reader runs.
    bool startLoad(std::unique_ptr<FileBytes> target);
    int32_t loadState() const { return m_load ? m_load->state() : FileLoad::kIdle; }
    // The array once the whole file arrived, else null.
    FileBytes* loadedData() const { return m_load ? m_load->loadedData() : nullptr; }
    // The writer waits for the save dialog's answer.
    bool startSave(std::unique_ptr<FileBytes> source);
    void answerSaveDestination(std::unique_ptr<SaveTarget> target);
    void stopLoadThread();
    void stopSaveThread();
    // The idle step's hand-over of one buffer each way.
    void pollLoadSave();

protected:
    // The upload's answer: allowed starts the transfer.
    void uploadAuthorized(bool allowed);

private:
    static void uploadChecked(PolicyCheckRequest& request, bool allowed);
    void holdForLoadSave();
    void uploadOpened() override;
    void uploadProgress(uint32_t sent, uint32_t total) override;
    void uploadEnded(const UploadResponse& response) override;

    CorePlayer* m_player;
    FileReferenceOwner* m_owner;
    bool m_held = false;
    bool m_progressPending = false;
    uint32_t m_progressDone = 0;
    uint32_t m_progressTotal = 0;
    SecurityContext* m_securityContext = nullptr;
    UrlResolution m_url;
    int32_t m_transferId = 0;
    uint64_t m_streamId = 0;
    std::string m_path;
    std::string m_name;
    uint8_t m_accessFlags = 0;
    int32_t m_activeOperation = kNoOperation;
    bool m_cancelRequested = false;
    UploadRequest m_upload;
    std::unique_ptr<PlatformFileTransfer> m_transfer;
    bool m_uploading = false;
    DownloadLoader* m_download = nullptr;
    std::unique_ptr<FileLoad> m_load;
    std::unique_ptr<FileSave> m_save;
    // The object is held from a load's or save's start to its last event.
    bool m_loadHeld = false;
};

// The event table: what the kind with the code tells each engine; the
// I/O error's URL and the security error's two URLs are given.
FileReferenceNotice fileReferenceNotice(int32_t kind, int32_t code, const std::string& url,
                                        const std::string& requesterUrl);
// Whether the kind ends the script object's operation.
bool closesOperation(int32_t kind, int32_t code);

} // namespace coreplayer
