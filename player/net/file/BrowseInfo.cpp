/*
 * Runs a file dialog in three steps: start shows it and waits, collectResult turns the answer into
 * paths and flags, and finish sends the event. The steps are tied together by m_state, which the
 * waiting side sets to answered or cancelled and collectResult then moves to a chosen or cancelled
 * state. The subclasses differ in which dialog they show and in who receives the paths.
 */
#include "player/net/file/BrowseInfo.h"

#include "player/core/player/CorePlayer.h"
#include "player/net/file/FileListReceiver.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/SaveTarget.h"

namespace coreplayer {

// A null core is allowed, as a file list has none; the security context is then null too.
BrowseInfo::BrowseInfo(CorePlayer& player, FileReferenceCore* core)
    : m_player(player), m_securityContext(core ? core->securityContext() : nullptr), m_core(core)
{
}

BrowseInfo::~BrowseInfo()
{
    m_thread.stopAndWait(kStopWaitMs);
}

void BrowseInfo::start()
{
    // Set before the dialog is shown and the thread starts, so it can't overwrite the answer that
    // runDialog stores.
    m_state = kRequested;
    showDialog();
    // If the thread can't be started, the wait falls through to the modal section below.
    if (dialogs().dialogsOnThread()
        && m_thread.start(&threadMain, this, 0, "BrowseInfo", &m_player.registries().threadList))
        return;
    m_player.beginModal();
    runDialog();
    m_player.endModal();
}

void BrowseInfo::threadMain(host::TSafeThread& thread, void* self)
{
    thread.checkSuspend();
    static_cast<BrowseInfo*>(self)->runDialog();
}

void BrowseInfo::runDialog()
{
    m_state = dialogs().waitForOpenAnswer() ? kAnswered : kOpenCancelled;
}

void BrowseInfo::finish(int32_t kind, int32_t code)
{
    if (!m_core)
        return;
    // The hold ends before the event is sent, the reverse of FileListBrowse::finish.
    m_core->releaseHeld();
    m_core->dispatchEvent(kind, code);
}

std::vector<FileReferenceCore*> BrowseInfo::selectedCores() const
{
    if (!m_core)
        return {};
    return {m_core};
}

OpenFileBrowse::OpenFileBrowse(CorePlayer& player, FileReferenceCore* core, std::vector<host::DialogFilter> filters)
    : BrowseInfo(player, core), m_filters(std::move(filters))
{
}

void OpenFileBrowse::showDialog()
{
    dialogs().openDialog(false, m_filters, m_initialPath, m_title);
}

// Of several paths only the first is taken.
void OpenFileBrowse::collectResult()
{
    const std::optional<std::vector<std::string>> paths = dialogs().openAnswer();
    // An answered dialog still ends as cancelled when it brought no path or the core was taken
    // away meanwhile.
    if (!paths || paths->empty() || !core()) {
        setState(kOpenCancelled);
        return;
    }
    // Old file info is dropped before the new path and flags go in, and the state changes last,
    // when the core is complete.
    core()->resetFileInfo();
    core()->setPath(paths->front());
    core()->setAccessFlags(FileReferenceCore::kChosenToOpen | FileReferenceCore::kLoadable);
    setState(kFilesChosen);
}

FileListBrowse::FileListBrowse(CorePlayer& player, FileReferenceCore* core, SecurityContext* context,
                               FileListReceiver& receiver, std::vector<host::DialogFilter> filters)
    : BrowseInfo(player, core), m_receiver(&receiver), m_filters(std::move(filters))
{
    // A given context replaces the one the base class took from the core.
    if (context)
        m_securityContext = context;
    m_receiver->holdList();
}

FileListBrowse::~FileListBrowse()
{
    if (m_receiver)
        m_receiver->releaseList();
}

// The list itself has no title nor a place to begin; a File's browse has both.
void FileListBrowse::showDialog()
{
    dialogs().openDialog(true, m_filters, core() ? m_initialPath : std::string(), core() ? m_title : std::string());
}

void FileListBrowse::collectResult()
{
    const std::optional<std::vector<std::string>> paths = dialogs().openAnswer();
    if (!paths || paths->empty()) {
        setState(kOpenCancelled);
        return;
    }
    // Needs m_receiver, so this has to run before finish, which sets it to null.
    m_selected = m_receiver->receiveFiles(*paths);
    setState(kFilesChosen);
}

// A File's hold lasts until its event was sent.
void FileListBrowse::finish(int32_t kind, int32_t)
{
    // Clearing the member first keeps the destructor from releasing the list a second time. It
    // also means that finish may run only once.
    FileListReceiver* receiver = m_receiver;
    m_receiver = nullptr;
    receiver->listEnded(kind == FileReferenceCore::kFilesSelected);
    receiver->releaseList();
    if (core())
        core()->releaseHeld();
}

void DirectoryBrowse::runDialog()
{
    // This one call both shows the dialog and waits, which is why showDialog is empty here. It
    // fills m_chosen before the state says answered, and collectResult reads it afterwards.
    setState(dialogs().directoryDialog(m_title, m_initialPath, m_chosen) ? kAnswered : kOpenCancelled);
}

void DirectoryBrowse::collectResult()
{
    if (m_chosen.empty() || !core()) {
        setState(kOpenCancelled);
        return;
    }
    core()->resetFileInfo();
    core()->setPath(m_chosen);
    // Without kLoadable, unlike a file chosen to open.
    core()->setAccessFlags(FileReferenceCore::kChosenToOpen);
    setState(kFilesChosen);
}

DestinationBrowse::DestinationBrowse(CorePlayer& player, FileReferenceCore* core, Purpose purpose,
                                     std::string defaultName)
    : BrowseInfo(player, core), m_purpose(purpose), m_defaultName(std::move(defaultName))
{
}

// Defined here, where SaveTarget is a complete type, as the unique_ptr needs in order to delete
// it.
DestinationBrowse::~DestinationBrowse() = default;

void DestinationBrowse::showDialog()
{
    dialogs().saveDialog(m_defaultName, m_initialPath, m_title);
}

// Waits for the save answer instead of the open one. Cancelling gives kDownloadCancelled or
// kSaveCancelled, depending on the purpose.
void DestinationBrowse::runDialog()
{
    setState(dialogs().waitForSaveAnswer() ? kAnswered : cancelState());
}

void DestinationBrowse::collectResult()
{
    const std::optional<std::string> path = dialogs().saveAnswer();
    if (!path || path->empty() || !core()) {
        setState(cancelState());
        return;
    }
    m_target = std::make_unique<SaveTarget>(*path);
    core()->setPath(*path);
    core()->setAccessFlags(FileReferenceCore::kChosenAsDestination);
    setState(m_purpose == kDownload ? kDownloadChosen : kSaveChosen);
}

// Hands over ownership, so a second call returns null.
std::unique_ptr<SaveTarget> DestinationBrowse::takeSaveTarget()
{
    return std::move(m_target);
}

} // namespace coreplayer
