/*
 * Keeps the cores in two lists, the known ones and those polled at idle, and drives the single
 * file dialog from its opening to its outcome. The dialog requests refuse while m_browse is set;
 * otherwise they build the dialog they need and pass it to startBrowse. The answer comes later:
 * idle looks at the dialog first, and finishDialog turns its state into an event, an activated
 * core, a started download or an answered save. Idle then polls the active cores and deletes those
 * whose owner is gone.
 */
#include "player/net/file/FileReferenceManager.h"

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/net/file/BrowseInfo.h"
#include "player/net/file/DownloadLoader.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceOwner.h"
#include "player/net/file/SaveTarget.h"
#include "player/net/file/UploadBodyWriter.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

FileReferenceManager::FileReferenceManager(CorePlayer& player) : m_player(player) {}

FileReferenceManager::~FileReferenceManager()
{
    // The dialog goes before the cores, since it can still point to one of them.
    m_browse.reset();
    for (FileReferenceCore* core : m_references) {
        FileReferenceOwner* owner = core->owner();
        if (owner && !owner->leaveCoreToManager()) {
            core->forgetPlayer();
            continue;
        }
        // An owner that answered true is gone by now, so the core drops its pointer before it is
        // deleted.
        core->forgetOwner();
        delete core;
    }
}

FileReferenceCore* FileReferenceManager::create(FileReferenceOwner* owner)
{
    auto* core = new FileReferenceCore(&m_player, owner);
    m_references.push_front(core);
    return core;
}

// Changes m_references only; m_active has its own removal, which idle does before it calls this.
// Clearing the dialog's core is why finishDialog tests the core for null.
void FileReferenceManager::forget(FileReferenceCore* core)
{
    m_references.remove(core);
    if (m_browse && m_browse->core() == core)
        m_browse->setCore(nullptr);
}

void FileReferenceManager::activate(FileReferenceCore* core)
{
    // Removing first keeps a core in the list at most once; activating it again just moves it to
    // the front.
    m_active.remove(core);
    m_active.push_front(core);
}

void FileReferenceManager::deactivate(FileReferenceCore* core)
{
    m_active.remove(core);
}

// Compares pointers without reading through them, so idle can ask about a core from its copy that
// may be deleted already.
bool FileReferenceManager::isActive(const FileReferenceCore* core) const
{
    return std::find(m_active.begin(), m_active.end(), core) != m_active.end();
}

// The newest core is met first. A core that has taken no id still has 0, so a search for 0 finds
// such a core rather than nothing.
FileReferenceCore* FileReferenceManager::findByTransferId(int32_t id) const
{
    const auto found = std::find_if(m_references.begin(), m_references.end(),
                                    [id](const FileReferenceCore* core) { return core->transferId() == id; });
    return found == m_references.end() ? nullptr : *found;
}

FileReferenceCore* FileReferenceManager::findByStreamId(uint64_t id) const
{
    const auto found = std::find_if(m_references.begin(), m_references.end(),
                                    [id](const FileReferenceCore* core) { return core->streamId() == id; });
    return found == m_references.end() ? nullptr : *found;
}

bool FileReferenceManager::startBrowse(std::unique_ptr<BrowseInfo> dialog)
{
    if (m_browse)
        return false;
    // Stored before start, so whatever start reaches already finds a dialog open.
    m_browse = std::move(dialog);
    m_browse->start();
    return true;
}

bool FileReferenceManager::browse(FileReferenceCore& core, std::vector<host::DialogFilter> filters)
{
    core.holdScriptObject();
    if (m_browse)
        return false;
    auto dialog = std::make_unique<OpenFileBrowse>(m_player, &core, std::move(filters));
    dialog->setInitialPath(core.path());
    return startBrowse(std::move(dialog));
}

bool FileReferenceManager::browseList(FileListReceiver& list, SecurityContext* context,
                                      std::vector<host::DialogFilter> filters)
{
    if (m_browse)
        return false;
    return startBrowse(std::make_unique<FileListBrowse>(m_player, nullptr, context, list, std::move(filters)));
}

// A kind outside the four, or kBrowseOpenMultiple without a receiver, gives false with no dialog
// built. Unlike save, this leaves the core's file information as it is, and a save dialog is
// offered the core's present name.
bool FileReferenceManager::browseForFile(int32_t kind, FileReferenceCore& core, const std::string& title,
                                         std::vector<host::DialogFilter> filters, FileListReceiver* receiver)
{
    core.holdScriptObject();
    if (m_browse)
        return false;
    std::unique_ptr<BrowseInfo> dialog;
    if (kind == kBrowseDirectory)
        dialog = std::make_unique<DirectoryBrowse>(m_player, &core);
    else if (kind == kBrowseOpen)
        dialog = std::make_unique<OpenFileBrowse>(m_player, &core, std::move(filters));
    else if (kind == kBrowseSave)
        dialog = std::make_unique<DestinationBrowse>(m_player, &core, DestinationBrowse::kSave, core.name());
    else if (kind == kBrowseOpenMultiple && receiver)
        dialog = std::make_unique<FileListBrowse>(m_player, &core, nullptr, *receiver, std::move(filters));
    else
        return false;
    dialog->setInitialPath(core.path());
    dialog->setTitle(title);
    return startBrowse(std::move(dialog));
}

int32_t FileReferenceManager::save(FileReferenceCore& core, const std::string& defaultName)
{
    if (m_browse)
        return kDialogOpen;
    // Copied, because path() returns a reference to the string that resetFileInfo empties on the
    // next line.
    const std::string initialPath = core.path();
    core.resetFileInfo();
    core.holdScriptObject();
    auto dialog = std::make_unique<DestinationBrowse>(m_player, &core, DestinationBrowse::kSave, defaultName);
    dialog->setInitialPath(initialPath);
    // The result can be ignored: m_browse was tested at the top.
    startBrowse(std::move(dialog));
    return 1;
}

int32_t FileReferenceManager::download(FileReferenceCore& core, const std::string& url, const std::string& defaultName)
{
    core.holdScriptObject();
    if (m_browse)
        return kDialogOpen;
    const std::string initialPath = core.path();
    core.resetFileInfo();
    const SecurityContext* context = core.securityContext();
    const UrlResolution resolved =
        UrlResolution::fromString(url.c_str(), context ? &context->rootUrlRecord() : nullptr, context != nullptr);
    // Stored before the kind is tested, so after kNotHttp the core's url() is the refused target.
    core.setUrl(resolved);
    if (resolved.kind() != kUrlHttp)
        return kNotHttp;
    std::string name = defaultName;
    if (name.empty()) {
        const std::string_view text = resolved.url().text() ? resolved.url().text() : "";
        // A resolved text ending in "files/report.pdf?v=2" is cut after its last '/' to
        // "report.pdf?v=2", then before the '?' to "report.pdf". Text that ends in '/' leaves
        // nothing and gives kNoFileName. Only a name taken from the URL passes isValidFileName
        // here; a given default name goes to the dialog unchecked.
        const size_t separator = text.find_last_of("/:");
        std::string_view last = separator == std::string_view::npos ? text : text.substr(separator + 1);
        last = last.substr(0, last.find('?'));
        if (last.empty())
            return kNoFileName;
        if (!isValidFileName(last))
            return kBadFileName;
        name = last;
    }
    auto dialog = std::make_unique<DestinationBrowse>(m_player, &core, DestinationBrowse::kDownload, name);
    dialog->setInitialPath(initialPath);
    startBrowse(std::move(dialog));
    return kDownloadStarted;
}

void FileReferenceManager::idle()
{
    if (m_browse)
        finishDialog();
    // A core may leave the list while it is polled: the walk takes a copy.
    const std::vector<FileReferenceCore*> active(m_active.begin(), m_active.end());
    for (FileReferenceCore* core : active) {
        // An earlier core's events may have removed this one since the copy was made, so it is
        // looked up before it is touched.
        if (!isActive(core))
            continue;
        if (!core->owner()) {
            m_active.remove(core);
            forget(core);
            delete core;
            continue;
        }
        core->pollTransfer();
        core->flushProgress();
        core->pollLoadSave();
    }
}

void FileReferenceManager::finishDialog()
{
    // Read once, before collectResult: the idle step that sees kAnswered only collects, and the
    // outcome is handled by a later step that reads a state above kAnswered. Lower states mean the
    // dialog is still waiting.
    const int32_t answered = m_browse->state();
    if (answered == BrowseInfo::kAnswered)
        m_browse->collectResult();
    if (answered <= BrowseInfo::kAnswered)
        return;
    // Moved out before any event is sent, so a listener can open another dialog at once:
    // startBrowse finds m_browse null. The old dialog lives until this function returns.
    const std::unique_ptr<BrowseInfo> dialog = std::move(m_browse);
    FileReferenceCore* core = dialog->core();
    switch (answered) {
    case BrowseInfo::kFilesChosen:
        // Before the event: a listener may let the chosen objects go.
        for (FileReferenceCore* selected : dialog->selectedCores())
            activate(selected);
        dialog->finish(FileReferenceCore::kFilesSelected, 0);
        break;
    case BrowseInfo::kDownloadChosen:
        // The selection is told before the loader starts, so its event comes ahead of those of the
        // download.
        dialog->finish(FileReferenceCore::kDestinationSelected, 0);
        if (core)
            DownloadLoader::start(m_player, *core, dialog->takeSaveTarget());
        break;
    case BrowseInfo::kSaveChosen:
        if (core) {
            // The writer gets its target and the core joins the idle list before the event;
            // pollLoadSave runs for active cores only.
            core->answerSaveDestination(dialog->takeSaveTarget());
            activate(core);
        }
        dialog->finish(FileReferenceCore::kDestinationSelected, 0);
        break;
    case BrowseInfo::kSaveCancelled:
        // The null target tells the waiting save that no destination will come.
        if (core)
            core->answerSaveDestination(nullptr);
        dialog->finish(FileReferenceCore::kDialogCancelled, 0);
        break;
    default:
        dialog->finish(FileReferenceCore::kDialogCancelled, 0);
        break;
    }
}

} // namespace coreplayer
