#include "api/filesystem/FileAsyncJob.h"

#include "api/events/EventRaising.h"
#include "api/filesystem/FileReferenceObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/storage/FileError.h"
#include "player/storage/FileManager.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

bool isInside(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
           && (folder.back() == '/' || path[folder.size()] == '/');
}

} // namespace

FileAsyncJob::FileAsyncJob(TVgc::GC* gc, FileReferenceObject* file, Kind kind, std::string path)
    : TVgc::GCRoot(gc), m_file(file), m_kind(kind), m_path(std::move(path))
{
}

void FileAsyncJob::setDestination(std::string destination, bool overwrite)
{
    m_destination = std::move(destination);
    m_overwrite = overwrite;
}

bool FileAsyncJob::conflictsWithSource(FileManager& files, std::string destination, std::string source)
{
    canonicalizeFully(files, destination);
    canonicalizeFully(files, source);
    return destination == source || isInside(source, destination) || isInside(destination, source);
}

void FileAsyncJob::run(BackgroundJobContext& context)
{
    FileManager* files = context.fileManager();
    if (!m_file.load())
        return;
    if (!files) {
        m_error = kFileIOError;
        return;
    }
    perform(*files);
}

void FileAsyncJob::perform(FileManager& files)
{
    bool done = true;
    switch (m_kind) {
    case Kind::kDeleteFile:
        done = files.deleteFile(m_path);
        break;
    case Kind::kDeleteDirectory:
        done = m_deleteContents ? files.deleteTree(m_path) : files.deleteEmptyFolder(m_path);
        break;
    case Kind::kCopy:
    case Kind::kMove:
        if (conflictsWithSource(files, m_destination, m_path)) {
            m_error = kErrDestinationConflict;
            return;
        }
        done = m_kind == Kind::kCopy ? files.copyItem(m_path, m_destination, m_overwrite)
                                     : files.moveItem(m_path, m_destination, m_overwrite);
        break;
    case Kind::kListing: {
        if (!files.exists(m_path)) {
            m_error = kErrDoesNotExist;
            return;
        }
        const std::string folder = m_path.back() == '/' ? m_path : m_path + "/";
        FileEntry entry;
        if (const std::unique_ptr<FileListing> listing = files.openListing(m_path, entry)) {
            do
                m_paths.push_back(folder + entry.name);
            while (listing->next(entry));
        }
        break;
    }
    }
    if (!done)
        m_error = files.lastError() ? files.lastError() : kFileIOError;
}

void FileAsyncJob::completed(CorePlayer*)
{
    FileReferenceObject* file = m_file.exchange(nullptr);
    if (!file)
        return;
    file->detachJob(this);
    razuvez::VmCore* core = file->toplevel()->core();
    // The listing's Files are made as the File's own code makes them.
    CodeContextScope scope(core, file->codeContext());
    if (m_error) {
        EventRaising::dispatchIOErrorEventWithUrl(file, core->internCString("ioError"), false, false, m_error,
                                                  file->nativePath());
        return;
    }
    if (m_kind != Kind::kListing) {
        EventRaising::dispatchSimpleEvent(file, core->internCString("complete"), false, false);
        return;
    }
    razuvez::ArrayObject* paths = razuvez::ArrayClass::of(file->toplevel())->newArray(uint32_t(m_paths.size()));
    for (const std::string& path : m_paths) {
        const razuvez::Atom text = core->newStringFromUtf8(path.data(), int32_t(path.size()))->toAtom();
        paths->push(&text, 1);
    }
    EventRaising::reported(file, [&] {
        EventRaising::dispatchFileListEvent(file, core->internCString("directoryListing"), filesOfPaths(paths, file));
    });
}

} // namespace coreplayer::api
