/*
 * Stands between a script's file object, its owner, and the work done for it: downloads, uploads,
 * loads and saves. Results come back as kinds and codes, which dispatchEvent() turns into notices
 * for the owner after flushing progress and closing the operation where the kind calls for it.
 * Progress is only stored when published and told at a flush. While work is under way the owner is
 * kept by up to two separate holds, one for an upload and one shared by load and save. Once
 * forgetPlayer() has run, new loads, saves and events are refused.
 */
#include "player/net/file/FileReferenceCore.h"

#include <atomic>

#include "player/core/net/ActiveMovieScope.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/file/DownloadLoader.h"
#include "player/net/file/FileBytes.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/file/SaveTarget.h"
#include "player/net/file/UploadBodyWriter.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

namespace {

// Shared by all cores and atomic, so two transfers do not get the same number until it wraps; the
// first number handed out is 0.
std::atomic<int32_t> g_transferCounter{0};

// A failed upload with the IO code fills only the listener's name and leaves the script event
// empty, where a download gets "ioError" with the URL. A code that is neither IO nor security
// yields an empty notice.
FileReferenceNotice failureNotice(int32_t kind, int32_t code, const std::string& url, const std::string& requesterUrl)
{
    FileReferenceNotice notice;
    if (code == FileReferenceCore::kIOFailure) {
        notice.listener = "onIOError";
        if (kind == FileReferenceCore::kDownloadFailed) {
            notice.scriptEvent = "ioError";
            notice.errorId = FileReferenceCore::kFileIOErrorId;
            notice.firstText = url;
        }
    } else if (code == FileReferenceCore::kSecurityFailure) {
        notice.listener = "onSecurityError";
        notice.listenerText = "securitySandboxError";
        notice.scriptEvent = "securityError";
        notice.errorId = kind == FileReferenceCore::kDownloadFailed ? FileReferenceCore::kLoadRefusedId
                                                                    : FileReferenceCore::kUploadRefusedId;
        notice.firstText = requesterUrl;
        notice.secondText = url;
    }
    return notice;
}

} // namespace

FileReferenceNotice fileReferenceNotice(int32_t kind, int32_t code, const std::string& url,
                                        const std::string& requesterUrl)
{
    FileReferenceNotice notice;
    switch (kind) {
    case FileReferenceCore::kFilesSelected:
    case FileReferenceCore::kDestinationSelected:
        notice.listener = "onSelect";
        notice.scriptEvent = "select";
        break;
    case FileReferenceCore::kDialogCancelled:
        notice.listener = "onCancel";
        notice.scriptEvent = "cancel";
        break;
    case FileReferenceCore::kDownloadOpened:
    case FileReferenceCore::kUploadOpened:
        notice.listener = "onOpen";
        notice.scriptEvent = "open";
        break;
    case FileReferenceCore::kDownloadFailed:
    case FileReferenceCore::kUploadFailed:
        return failureNotice(kind, code, url, requesterUrl);
    case FileReferenceCore::kDownloadComplete:
        notice.listener = "onComplete";
        notice.scriptEvent = "complete";
        break;
    case FileReferenceCore::kUploadComplete:
        // The transfer sends the script's "complete" itself.
        notice.listener = "onComplete";
        break;
    // An unknown kind gives a notice with no names, which the owner still receives.
    default:
        break;
    }
    return notice;
}

// A chosen destination and an opened stream leave the operation running, since the transfer is
// still to come. A complete upload is absent here because uploadEnded() closes the operation
// itself.
bool closesOperation(int32_t kind, int32_t)
{
    switch (kind) {
    case FileReferenceCore::kFilesSelected:
    case FileReferenceCore::kDialogCancelled:
    case FileReferenceCore::kDownloadFailed:
    case FileReferenceCore::kDownloadComplete:
    case FileReferenceCore::kUploadFailed:
        return true;
    default:
        return false;
    }
}

FileReferenceCore::FileReferenceCore(CorePlayer* player, FileReferenceOwner* owner) : m_player(player), m_owner(owner)
{
}

FileReferenceCore::~FileReferenceCore()
{
    // The loader and the threads are dealt with before the holds on the owner are given back,
    // since their last steps can still report to it.
    closeDownload();
    cancelTransfer();
    m_load.reset();
    m_save.reset();
    releaseHeld();
    if (m_loadHeld && m_owner)
        m_owner->release();
}

void FileReferenceCore::forgetPlayer()
{
    // All of this still needs the player: the loader's failure event is dropped by dispatchEvent()
    // once m_player is null, and FileLoad and FileSave keep a reference to it. m_uploading is
    // cleared with m_transfer because pollTransfer() tests only the flag.
    closeDownload();
    m_transfer.reset();
    m_uploading = false;
    m_load.reset();
    m_save.reset();
    m_player = nullptr;
}

void FileReferenceCore::closeDownload()
{
    // Kept in a local because fail() ends in the loader's detachCore(), which sets m_download to
    // null.
    DownloadLoader* loader = m_download;
    if (!loader)
        return;
    if (!loader->stream()->finished())
        loader->fail();
    loader->detachCore();
}

bool FileReferenceCore::startLoad(std::unique_ptr<FileBytes> target)
{
    if (!m_player)
        return false;
    // Made on first use and then reused, so a second load goes through FileLoad::start(), which
    // refuses while a reader is still at work.
    if (!m_load)
        m_load = std::make_unique<FileLoad>(*m_player);
    if (!m_load->start(m_path, std::move(target)))
        return false;
    // Taken only after a successful start: a refused one leaves nothing for pollLoadSave() to wait
    // for.
    holdForLoadSave();
    return true;
}

bool FileReferenceCore::startSave(std::unique_ptr<FileBytes> source)
{
    if (!m_player)
        return false;
    if (!m_save)
        m_save = std::make_unique<FileSave>(*m_player);
    if (!m_save->start(std::move(source)))
        return false;
    holdForLoadSave();
    return true;
}

// Load and save share one hold, so a save started during a load does not add a second.
void FileReferenceCore::holdForLoadSave()
{
    if (m_owner && !m_loadHeld) {
        m_owner->hold();
        m_loadHeld = true;
    }
}

void FileReferenceCore::answerSaveDestination(std::unique_ptr<SaveTarget> target)
{
    if (m_save)
        m_save->answer(std::move(target));
}

void FileReferenceCore::stopLoadThread()
{
    if (m_load)
        m_load->stop();
}

void FileReferenceCore::stopSaveThread()
{
    if (m_save)
        m_save->stop();
}

void FileReferenceCore::pollLoadSave()
{
    if (!m_owner)
        return;
    const FilePoll load = m_load ? m_load->poll(*m_owner, *this) : FilePoll::kIdle;
    const FilePoll save = m_save ? m_save->poll(*m_owner, *this) : FilePoll::kIdle;
    // kEnded and kIdle both count as over, so a save whose dialog was cancelled lets go of the
    // owner although it sent no event. The flag is cleared so that the destructor does not release
    // a second time.
    if (load != FilePoll::kBusy && save != FilePoll::kBusy && m_loadHeld) {
        m_loadHeld = false;
        m_owner->release();
    }
}

void FileReferenceCore::setPath(const std::string& path)
{
    m_path = path;
    m_name = fileNameFromPath(path);
}

// The cancel flag goes too: left set, it would keep a later download's failure from being told.
void FileReferenceCore::resetFileInfo()
{
    m_path.clear();
    m_name.clear();
    m_accessFlags = 0;
    m_cancelRequested = false;
}

// The dot is part of the result: "photo.tar.gz" gives ".gz", ".profile" gives itself, and a name
// without a dot gives an empty string.
std::string FileReferenceCore::fileType() const
{
    const size_t dot = m_name.rfind('.');
    return dot == std::string::npos ? std::string() : m_name.substr(dot);
}

void FileReferenceCore::cancel()
{
    // Set before the download is closed, because the loader's fail() reads it and then sends no
    // failure event. Pending progress is dropped so that none follows the cancel.
    m_cancelRequested = true;
    m_progressPending = false;
    cancelTransfer();
    closeDownload();
    stopLoadThread();
    stopSaveThread();
    endOperation();
}

// One operation at a time: false means another is still active, and the caller must not go on.
// endOperation() frees the place.
bool FileReferenceCore::tryBeginOperation(int32_t operation)
{
    if (m_activeOperation != kNoOperation)
        return false;
    m_activeOperation = operation;
    return true;
}

int32_t FileReferenceCore::nextTransferId()
{
    return g_transferCounter.fetch_add(1);
}

// At most one such hold exists, however often this is called; releaseHeld() gives it back and may
// be called without one.
void FileReferenceCore::holdScriptObject()
{
    if (m_owner && !m_held) {
        m_owner->hold();
        m_held = true;
    }
}

void FileReferenceCore::releaseHeld()
{
    if (m_owner && m_held)
        m_owner->release();
    m_held = false;
}

void FileReferenceCore::dispatchEvent(int32_t kind, int32_t code)
{
    if (!m_owner || !m_player)
        return;
    // Stays in force until the function returns, so the progress and the notice both reach
    // listeners under the core's own security context.
    ActiveMovieScope scope(*m_player, m_securityContext);
    // Progress told before the end, never after it.
    if (closesOperation(kind, code)) {
        flushProgress();
        // Ended before the notice, so a listener of "cancel" or "complete" can begin the next
        // operation right away.
        endOperation();
    }
    const char* requester = m_securityContext ? m_securityContext->url().url().text() : nullptr;
    const char* target = m_url.url().text();
    m_owner->notify(fileReferenceNotice(kind, code, target ? target : "", requester ? requester : ""));
}

// Later numbers replace earlier ones: 15 and then 4000 before a flush lead to a single report of
// 4000.
void FileReferenceCore::publishProgress(uint32_t done, uint32_t total)
{
    m_progressDone = done;
    m_progressTotal = total;
    m_progressPending = true;
}

void FileReferenceCore::flushProgress()
{
    if (!m_progressPending)
        return;
    // Cleared before the call, so a listener that leads back here does not hear the same numbers
    // twice.
    m_progressPending = false;
    if (m_owner)
        m_owner->progress(m_progressDone, m_progressTotal);
}

void FileReferenceCore::authorizeUpload()
{
    // The script object is held while the check waits and the upload runs; uploadAuthorized()
    // gives the hold back on a refusal or a failed start, and uploadEnded() at the end.
    holdScriptObject();
    SecurityContext* context = m_securityContext;
    const char* requester = context ? context->url().url().text() : "";
    const char* root = context ? context->rootUrlRecord().url().text() : "";
    const char* target = m_url.url().text();
    const int32_t mode = context && context->usesExactDomain() ? PolicyCheckRequest::kModeExactDomains
                                                               : PolicyCheckRequest::kModeSuperdomains;
    PolicyCheckRequest* check = PolicyCheckRequest::create(m_player, context, &FileReferenceCore::uploadChecked,
                                                           requester, target, root, target,
                                                           PolicyCheckRequest::flags(mode, true, true));
    // The new number is taken before the request goes out, since uploadChecked() finds the core by
    // nothing else.
    takeTransferId();
    check->setId(m_transferId);
    m_player->authorizeStreamRequest(check);
}

// The core may have gone while the check waited: it is found by its id.
void FileReferenceCore::uploadChecked(PolicyCheckRequest& request, bool allowed)
{
    FileReferenceManager* manager = request.player() ? request.player()->fileReferenceManager() : nullptr;
    FileReferenceCore* core = manager ? manager->findByTransferId(request.id()) : nullptr;
    if (!core)
        return;
    // The context is the one the request was made with, not the one the core has by now.
    ActiveMovieScope scope(*request.player(), const_cast<SecurityContext*>(request.context()));
    core->uploadAuthorized(allowed);
}

void FileReferenceCore::uploadAuthorized(bool allowed)
{
    if (!allowed) {
        releaseHeld();
        endOperation();
        dispatchEvent(kUploadFailed, kSecurityFailure);
        return;
    }
    FileManager* files = m_player->fileManager();
    if (!files) {
        releaseHeld();
        dispatchEvent(kUploadFailed, kIOFailure);
        return;
    }
    // Copied only after the check was passed; uploadEnded() later reports this same string to the
    // owner.
    m_upload.url = m_url.url().text() ? m_url.url().text() : "";
    m_transfer = std::make_unique<PlatformFileTransfer>(m_player, *files, &m_player->registries().threadList);
    m_uploading = m_transfer->start(m_upload);
    // m_uploading may be true only while m_transfer exists, as pollTransfer() uses the pointer on
    // the strength of the flag alone.
    if (!m_uploading) {
        m_transfer.reset();
        releaseHeld();
        dispatchEvent(kUploadFailed, kIOFailure);
        return;
    }
    m_player->fileReferenceManager()->activate(this);
}

void FileReferenceCore::pollTransfer()
{
    if (m_uploading && !m_transfer->poll(*this)) {
        // The transfer is destroyed only after its poll() has returned false, so not from inside a
        // callback it is making on this core.
        m_uploading = false;
        m_transfer.reset();
    }
}

// The object is kept, as the call may come from a listener while the transfer is being polled;
// pollTransfer() drops it once poll() returns false.
void FileReferenceCore::cancelTransfer()
{
    if (m_transfer)
        m_transfer->cancel();
}

void FileReferenceCore::uploadOpened()
{
    dispatchEvent(kUploadOpened, 0);
}

void FileReferenceCore::uploadProgress(uint32_t sent, uint32_t total)
{
    publishProgress(sent, total);
}

void FileReferenceCore::uploadEnded(const UploadResponse& response)
{
    // The end of an upload does not pass through dispatchEvent(), so the same order is kept by
    // hand: last progress, operation closed, then the owner told. The hold goes last, when the
    // owner is no longer needed.
    flushProgress();
    endOperation();
    if (m_owner && m_player) {
        ActiveMovieScope scope(*m_player, m_securityContext);
        m_owner->uploadEnded(response, m_upload.url);
    }
    releaseHeld();
}

} // namespace coreplayer
