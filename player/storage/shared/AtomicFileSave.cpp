/*
 * Saves a file by writing the bytes to a temporary file and renaming it over the target, so that a
 * failure before the rename leaves the old target in place. saveFileAtomically() writes, flushes
 * and closes, then replaceFile() renames and synchronises the folder that holds the new name. Both
 * paths must lie on one file system, as rename() does not cross between them.
 */
#include "player/storage/shared/AtomicFileSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "player/storage/FileManager.h"

namespace coreplayer {

namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a" gives "/", where substr(0, 0) would give an empty path; "/a/b" gives "/a".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool failWith(FileManager& files, int error)
{
    files.setLastError(fileErrorForErrno(error));
    return false;
}

} // namespace

bool replaceFile(FileManager& files, const std::string& temporary, const std::string& target)
{
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        return failWith(files, errno);
    const int folder = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return failWith(files, errno);
    // A file system that keeps no folder entries to synchronise has none to lose.
    const bool synced = fsync(folder) == 0 || errno == EINVAL;
    // Kept before close(), which may overwrite errno; when both calls fail, the error of fsync()
    // is the one reported.
    const int error = errno;
    if (close(folder) != 0 && synced)
        return failWith(files, errno);
    return synced || failWith(files, error);
}

bool saveFileAtomically(FileManager& files, const std::string& target, const std::string& temporary, const void* bytes,
    size_t length)
{
    std::unique_ptr<FileStream> stream =
        files.openFile(temporary, FileManager::kOpenWrite | FileManager::kOpenCreate | FileManager::kOpenTruncate);
    if (!stream)
        return false;
    bool saved = stream->writeIfSpace(bytes, length) && stream->flush();
    const int32_t streamError = stream->lastError();
    stream.reset();
    if (!saved)
        files.setLastError(streamError != kFileNoError ? streamError : kFileNoSpace);
    saved = saved && replaceFile(files, temporary, target);
    // This is also reached after a completed rename when only the folder step failed; the target
    // then already holds the new bytes.
    if (!saved) {
        const int32_t error = files.lastError();
        files.deleteFile(temporary);
        // Puts back the error of the save, whatever the deletion left there.
        files.setLastError(error);
    }
    return saved;
}

} // namespace coreplayer
