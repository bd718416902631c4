// File's operations on its item: copy, move, delete and list, each at once
// or as a job of the player's background manager.

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/filesystem/FileAsyncJob.h"
#include "api/filesystem/FileReferenceObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/file/UploadBodyWriter.h"
#include "player/storage/FileError.h"
#include "player/storage/FileManager.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrInvalidCall = 2037;
constexpr int32_t kErrIsAFile = 3007;

// Copies the path into a string of its own, so the result does not depend on the temporary view.
// The file must have a path; callers run their checks first.
std::string pathOf(const FileReferenceObject* file)
{
    return razuvez::StringUtf8View(file->nativePath()).c_str();
}

// The file manager's error, or the plain I/O error when it named none.
[[noreturn]] void throwFileError(FileManager& files, razuvez::MethodEnv* env)
{
    // An error id of 0 means that the manager named none, and kFileIOError stands in for it.
    env->toplevel()->throwIOError(files.lastError() ? files.lastError() : kFileIOError);
}

using Job = FileAsyncJob::Kind;

} // namespace

razuvez::String* FileReferenceObject::name(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    self->requirePath(env);
    const std::string path = pathOf(self);
    // The view points into the local path, which must stay alive until the script string is made
    // from it. "/docs/a.txt" gives "a.txt".
    const std::string_view name = fileNameFromPath(path);
    return env->core()->newStringFromUtf8(name.data(), int32_t(name.size()));
}

// Common gate of copy and move, at once or as a job. It raises on the first failed test, in the
// order null argument, missing path, source privilege, destination privilege, conflict, so its
// callers need no result.
void FileReferenceObject::checkDestination(FileReferenceObject* destination, bool move, razuvez::MethodEnv* env) const
{
    if (!destination)
        env->toplevel()->throwArgumentErrorCString(kErrNullArgument, "destination");
    if (!destination->nativePath())
        env->toplevel()->throwIllegalOperationError(kErrInvalidCall);
    // A move takes the source away and so needs the right to change it; a copy only reads it.
    if (move)
        checkUpdate(env);
    else
        checkRead(env);
    destination->checkUpdate(env);
    // Copying "/a" to "/a/b" is refused here, before anything is written. The temporary strings of
    // the condition are destroyed before the raise, which would otherwise jump past their
    // destructors.
    if (FileAsyncJob::conflictsWithSource(filesOf(env), pathOf(destination), pathOf(this)))
        env->toplevel()->throwIOError(FileAsyncJob::kErrDestinationConflict);
}

void FileReferenceObject::copyTo(FileReferenceObject* self, FileReferenceObject* destination, bool overwrite,
                                 razuvez::MethodEnv* env)
{
    self->checkDestination(destination, false, env);
    FileManager& files = filesOf(env);
    // The path strings are temporaries of the condition and are gone when throwFileError leaves by
    // its jump. Keeping them in named locals would lose that.
    if (!files.copyItem(pathOf(self), pathOf(destination), overwrite))
        throwFileError(files, env);
}

void FileReferenceObject::moveTo(FileReferenceObject* self, FileReferenceObject* destination, bool overwrite,
                                 razuvez::MethodEnv* env)
{
    self->checkDestination(destination, true, env);
    FileManager& files = filesOf(env);
    if (!files.moveItem(pathOf(self), pathOf(destination), overwrite))
        throwFileError(files, env);
}

void FileReferenceObject::deleteFile(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    self->checkUpdate(env);
    FileManager& files = filesOf(env);
    if (!files.deleteFile(pathOf(self)))
        throwFileError(files, env);
}

namespace {

void pushEntryPaths(FileManager& files, const std::string& path, razuvez::ArrayObject* into)
{
    // Adds the separator only when it is missing: "/" with the entry "tmp" gives "/tmp", not
    // "//tmp", and "/a" gives "/a/tmp".
    const std::string folder = path.back() == '/' ? path : path + "/";
    razuvez::VmCore* core = into->toplevel()->core();
    FileEntry entry;
    if (const std::unique_ptr<FileListing> listing = files.openListing(path, entry)) {
        // Opening the listing already fills the first entry, so it is pushed before next() is
        // asked for another.
        do {
            const std::string child = folder + entry.name;
            const razuvez::Atom text = core->newStringFromUtf8(child.data(), int32_t(child.size()))->toAtom();
            into->push(&text, 1);
        } while (listing->next(entry));
    }
}

// Reports by its result rather than raising, because it holds a C++ string; deleteDirectory raises
// once that string is gone. Without deleteContents only an empty folder is removed.
bool removeFolder(FileManager& files, const FileReferenceObject* folder, bool deleteContents)
{
    const std::string path = pathOf(folder);
    return deleteContents ? files.deleteTree(path) : files.deleteEmptyFolder(path);
}

// The entries' paths as script texts, or the error of a listing that
// cannot be had. Errors leave by long jump past destructors: the C++ texts
// live only here, which never raises.
int32_t listedPaths(FileManager& files, const FileReferenceObject* folder, razuvez::ArrayObject* into)
{
    const std::string path = pathOf(folder);
    // Existence is tested before the kind, so that a missing path gives 3003 and is not mistaken
    // for a file, which gives 3007.
    if (!files.exists(path))
        return FileAsyncJob::kErrDoesNotExist;
    if (!files.isDirectory(path))
        return kErrIsAFile;
    pushEntryPaths(files, path, into);
    return 0;
}

} // namespace

razuvez::ArrayObject* filesOfPaths(razuvez::ArrayObject* paths, const FileReferenceObject* folder)
{
    razuvez::ArrayObject* files = razuvez::ArrayClass::of(paths->toplevel())->newArray(paths->listLength());
    // Takes paths from the front until none is left, so the Files keep the listing's order and the
    // given array ends up empty. The result array is made before the loop, while the length is
    // still the full count.
    while (paths->listLength() > 0) {
        auto* path = razuvez::atomString(paths->removeAt(0));
        const razuvez::Atom file =
            FileReferenceObject::newFileFor(paths->toplevel(), path, folder->flags(), folder->redline())->toAtom();
        files->push(&file, 1);
    }
    return files;
}

void FileReferenceObject::deleteDirectory(FileReferenceObject* self, bool deleteContents, razuvez::MethodEnv* env)
{
    self->checkUpdate(env);
    FileManager& files = filesOf(env);
    if (!removeFolder(files, self, deleteContents))
        throwFileError(files, env);
}

// The entries keep this folder's flags: an entry of a place the sandbox
// bounds is bounded as its folder is.
razuvez::ArrayObject* FileReferenceObject::directoryListing(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    self->checkRead(env);
    // The listing is done in two steps: listedPaths collects plain script strings and returns an
    // error id, then filesOfPaths builds the Files. Constructing a File runs script code that may
    // raise, which must not happen while C++ strings or an open listing are alive.
    razuvez::ArrayObject* paths = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    if (const int32_t error = listedPaths(filesOf(env), self, paths))
        env->toplevel()->throwIOError(error);
    return filesOfPaths(paths, self);
}

FileReferenceObject* FileReferenceObject::newFileFor(razuvez::Toplevel* toplevel, razuvez::String* text,
                                                     uint32_t flags, uint32_t redline)
{
    razuvez::VmObject* fileClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_filesystem_File);
    // The first slot is the receiver and is not counted, so the argument count passed below is 1
    // for the path alone.
    razuvez::Atom argv[2] = {fileClass->toAtom(), text->toAtom()};
    auto* file = static_cast<FileReferenceObject*>(razuvez::atomObject(fileClass->construct(1, argv)));
    // Runs after the constructor, so the given path, flags and redline replace whatever it stored.
    file->setFileInfo(text, flags, redline);
    return file;
}

void FileReferenceObject::detachJob(FileAsyncJob* job)
{
    // Only the job that is still the pending one clears the slot; a notice from any other job
    // leaves the current one in place. Once cleared, a new job may start.
    if (m_pendingJob == job)
        m_pendingJob = nullptr;
}

void FileReferenceObject::submitJob(FileAsyncJob* job, razuvez::MethodEnv* env)
{
    // Recorded before the hand-over, so the file already knows its job when the manager receives
    // it. From then on the manager owns and deletes the job, and this pointer is only a link that
    // detachJob cuts.
    m_pendingJob = job;
    PlayerToplevel::from(env->toplevel())->playerCore()->player()->submitBackgroundJob(job);
}

namespace {

// The File may not start a second job while one is pending.
FileAsyncJob* newJob(FileReferenceObject* self, Job kind, bool pending, razuvez::MethodEnv* env)
{
    // Raised before the job is allocated, so a refused call leaves nothing to free and the pending
    // job runs on undisturbed.
    if (pending)
        env->toplevel()->throwIllegalOperationError(kErrInvalidCall);
    return new FileAsyncJob(TVgc::GC::collectorOf(self), self, kind, pathOf(self));
}

} // namespace

void FileReferenceObject::copyToAsync(FileReferenceObject* self, FileReferenceObject* destination, bool overwrite,
                                      razuvez::MethodEnv* env)
{
    // The checks run in the call itself, so a bad destination or a denied privilege is raised to
    // the caller and not told by an event. They also come before the test for a pending job: a
    // null destination gives 2007 even while one is running.
    self->checkDestination(destination, false, env);
    FileAsyncJob* job = newJob(self, Job::kCopy, self->m_pendingJob, env);
    // The destination must be set before submitJob, after which the job is in the manager's hands.
    job->setDestination(pathOf(destination), overwrite);
    self->submitJob(job, env);
}

void FileReferenceObject::moveToAsync(FileReferenceObject* self, FileReferenceObject* destination, bool overwrite,
                                      razuvez::MethodEnv* env)
{
    self->checkDestination(destination, true, env);
    FileAsyncJob* job = newJob(self, Job::kMove, self->m_pendingJob, env);
    job->setDestination(pathOf(destination), overwrite);
    self->submitJob(job, env);
}

void FileReferenceObject::deleteFileAsync(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    self->checkUpdate(env);
    self->submitJob(newJob(self, Job::kDeleteFile, self->m_pendingJob, env), env);
}

void FileReferenceObject::deleteDirectoryAsync(FileReferenceObject* self, bool deleteContents, razuvez::MethodEnv* env)
{
    // The privilege is checked here, while the calling script is still running, since the sandbox
    // check concerns the calling code.
    self->checkUpdate(env);
    FileAsyncJob* job = newJob(self, Job::kDeleteDirectory, self->m_pendingJob, env);
    // Set before submission, as this choice decides whether a folder that still has entries may be
    // removed.
    job->setDeleteContents(deleteContents);
    self->submitJob(job, env);
}

void FileReferenceObject::directoryListingAsync(FileReferenceObject* self, razuvez::MethodEnv* env)
{
    // Listing changes nothing, so the read privilege is enough, as in directoryListing.
    self->checkRead(env);
    self->submitJob(newJob(self, Job::kListing, self->m_pendingJob, env), env);
}

} // namespace coreplayer::api
